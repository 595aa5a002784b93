// velmora-service: the exchange service the program's web-service windows
// talk to, over a SQLite database of its own.
#include "CentralDatabase.h"
#include "GetDataService.h"
#include "HttpServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves the Velmora word and animation exchange."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("TCP port to listen on (0 picks a free one)."), QStringLiteral("port"));
    const QCommandLineOption listenOption(
        QStringLiteral("listen"),
        QStringLiteral("Address to listen on (default 127.0.0.1; 0.0.0.0 for every network)."),
        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("The central database file; created when missing (default central.db)."), QStringLiteral("file"),
        QStringLiteral("central.db"));
    parser.addOption(portOption);
    parser.addOption(listenOption);
    parser.addOption(databaseOption);
    parser.process(app);

    QTextStream err(stderr);
    if (!parser.isSet(portOption)) {
        err << "velmora-service: give the port to listen on, for example --port 8080\n";
        return 2;
    }
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        err << "velmora-service: the port must be a number from 0 to 65535\n";
        return 2;
    }
    const QHostAddress address(parser.value(listenOption));
    if (address.isNull()) {
        err << "velmora-service: " << parser.value(listenOption) << " is not an IP address\n";
        return 2;
    }

    QString error;
    const std::unique_ptr<platform::Database> database =
        service::CentralDatabase::open(parser.value(databaseOption), &error);
    if (!database) {
        err << "velmora-service: cannot open the database: " << error << "\n";
        return 1;
    }
    service::GetDataService getData(*database);
    service::HttpServer server(getData);
    if (!server.listen(address, quint16(port), &error)) {
        err << "velmora-service: cannot listen on " << address.toString() << ":" << port << ": " << error << "\n";
        return 1;
    }
    QTextStream out(stdout);
    out << "velmora-service listening on " << address.toString() << ":" << server.port() << Qt::endl;
    return app.exec();
}
