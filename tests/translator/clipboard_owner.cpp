// Another program on the same display: it puts the text it is given on the
// clipboard (plain, unless it is empty, and rich text when a second argument
// is given), says
// "ready" and keeps the clipboard until its standard input closes or a line
// arrives on it.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TEXT [RTF]\n", argv[0]);
        return 2;
    }
    auto* data = new QMimeData;
    if (*argv[1])
        data->setText(QString::fromUtf8(argv[1]));
    if (argc > 2)
        data->setData(QStringLiteral("text/rtf"), QByteArray(argv[2]));
    QGuiApplication::clipboard()->setMimeData(data);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::printf("ready\n");
    std::fflush(stdout);
    return QGuiApplication::exec();
}
