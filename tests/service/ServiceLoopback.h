#pragma once

#include "CentralDatabase.h"
#include "GetDataService.h"
#include "HttpServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// velmora-service on loopback over a fresh database, and requests to it
// written by hand, below the program's own client.
namespace servicetest {

struct Loopback {
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
    std::unique_ptr<service::GetDataService> service;
    std::unique_ptr<service::HttpServer> server;

    explicit Loopback(service::HttpLimits limits = {}, qint64 maxAnswerBytes = service::GetDataService::kMaxAnswerBytes,
                      const QHostAddress& listening = QHostAddress::LocalHost, service::Stamping stamping = {})
    {
        start(dir.filePath(QStringLiteral("central.db")), limits, maxAnswerBytes, listening, std::move(stamping));
    }
    // The same over the database file `database`: a service started again
    // on a file it had before, or on a backup put in its place.
    Loopback(const QString& database, service::Stamping stamping)
    {
        start(database, {}, service::GetDataService::kMaxAnswerBytes, QHostAddress::LocalHost, std::move(stamping));
    }
    bool ok() const { return server != nullptr; }
    quint16 port() const { return server->port(); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server->port()); }

private:
    void start(const QString& database, service::HttpLimits limits, qint64 maxAnswerBytes,
               const QHostAddress& listening, service::Stamping stamping)
    {
        db = service::CentralDatabase::open(database);
        if (!db)
            return;
        service = std::make_unique<service::GetDataService>(*db, maxAnswerBytes, std::move(stamping));
        server = std::make_unique<service::HttpServer>(*service, limits);
        if (!server->listen(listening, 0))
            server.reset();
    }
};

// A time as the service stamps it: its local time.
inline QString localText(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The service's clock, under the test's hand.
class TestClock {
public:
    void set(const QDateTime& t) { *m_msecs = t.toMSecsSinceEpoch(); }
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(*m_msecs, Qt::UTC); }
    service::Stamping stamping(qint64 animationBytes = webservice::served::kMostAnimationBytesInASecond) const
    {
        service::Stamping s;
        s.clock = [msecs = m_msecs] { return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC); };
        s.animationBytesInASecond = animationBytes;
        return s;
    }

private:
    std::shared_ptr<std::atomic<qint64>> m_msecs =
        std::make_shared<std::atomic<qint64>>(QDateTime::currentMSecsSinceEpoch());
};

// The service program of the build, or of the program folder the tests are
// told of.
inline QString serviceProgram()
{
    const QString given = qEnvironmentVariable("VELMORA_PROGRAM_DIR");
    return (given.isEmpty() ? QStringLiteral(VELMORA_BUILD_TREE "/bin") : given) + QStringLiteral("/velmora-service");
}

// Starts the service program `executable` over `database` on a free loopback
// port, with further `options`: the host it listens on ("127.0.0.1:port"),
// or empty, with what it said in `said`, when it did not come up.
inline QString startServiceProgram(QProcess& program, const QString& executable, const QString& database,
                                   QString* said = nullptr, const QStringList& options = {})
{
    program.start(executable,
                  QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"), database}
                      + options);
    if (!program.waitForStarted(5000) || !program.waitForReadyRead(10000))
        return {};
    const QString line = QString::fromUtf8(program.readAllStandardOutput()).trimmed();
    if (said)
        *said = line;
    return line.startsWith(QLatin1String("velmora-service listening on 127.0.0.1:"))
               ? line.section(QLatin1Char(' '), -1)
               : QString();
}

// What the sqlite3 shell prints when run with `arguments` (the database file
// among them), reading `script` when one is named, as an admin runs it beside
// the service; nothing, with what it said, when it fails or writes an error.
inline std::optional<QString> sqliteShell(const QStringList& arguments, const QString& script, QString* said)
{
    QProcess sqlite;
    if (!script.isEmpty())
        sqlite.setStandardInputFile(script);
    sqlite.start(QStringLiteral("sqlite3"), arguments);
    const bool ran = sqlite.waitForFinished(60000) && sqlite.exitStatus() == QProcess::NormalExit;
    const QString out = QString::fromUtf8(sqlite.readAllStandardOutput());
    const QString err = QString::fromUtf8(sqlite.readAllStandardError());
    if (!ran || sqlite.exitCode() != 0 || !err.isEmpty()) {
        *said = QStringLiteral("sqlite3 %1%2: %3 %4")
                    .arg(arguments.join(QLatin1Char(' ')),
                         script.isEmpty() ? QString() : QStringLiteral(" < ") + script, sqlite.errorString(), err);
        return std::nullopt;
    }
    return out;
}

// A SOAP envelope with one GetData part per statement.
inline QByteArray envelope(const QStringList& statements)
{
    QByteArray body = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
    for (const QString& s : statements)
        body += "<GetData xmlns=\"http://tempuri.org/\"><select_sql>" + s.toHtmlEscaped().toUtf8()
                + "</select_sql></GetData>";
    return body + "</soap:Body></soap:Envelope>";
}

// A whole POST of the service path carrying `body`.
inline QByteArray post(const QByteArray& body, const QByteArray& extraHeaders = {})
{
    return "POST /chatt/proceed.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nSOAPAction: \"http://tempuri.org/GetData\"\r\n"
           "Content-Length: "
           + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

// The missing-words window's post of one word, on a connection closed after
// its answer.
inline QByteArray missingWordPost(const QString& word)
{
    return post(envelope({QStringLiteral("insert into missingwords(word) values('%1')").arg(word)}),
                "Connection: close\r\n");
}

// The loopback addresses of other machines: on Linux every 127.x.y.z is
// this machine, and the service tells them apart as it would schools.
constexpr quint32 kLoopback = INADDR_LOOPBACK; // 127.0.0.1
constexpr quint32 loopback(int n)
{
    return kLoopback + quint32(n - 1); // loopback(2) is 127.0.0.2
}

// A blocking loopback connection to the service, from the loopback address
// `from`; -1 when it fails.
inline int connectRaw(quint16 port, quint32 from = kLoopback)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(from);
    if (from != kLoopback && ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
        ::close(fd);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// `count` characters with an animation of `pageBytes` each, in the shape of
// a stroke page (full of single quotes), uploaded a second apart from
// 2025-05-01 10:00:00 on, the first with the number 20000.
inline bool addAnimations(const platform::Database& db, int count, int pageBytes)
{
    const QString page = QStringLiteral("'x1'y1'").repeated(pageBytes / 7);
    const QDateTime first(QDate(2025, 5, 1), QTime(10, 0));
    if (!db.handle().transaction())
        return false;
    for (int i = 0; i < count; ++i) {
        if (!db.run(QStringLiteral("INSERT INTO chinese (chineseid, nummer, madeby, uploaded, strokes) "
                                   "VALUES (?, ?, 'pen', ?, ?)"),
                    {i + 1, 20000 + i, first.addSecs(i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), page})
                 .isActive())
            return false;
    }
    return db.handle().commit();
}

// A client on a slow link that has sent `request` from the loopback address
// `from` (one per school): a small receive buffer and the segments of a real
// network, so that what the service sends waits in the service, not in this
// side's buffers. -1 when it fails.
inline int slowClient(quint16 port, quint32 from, const QByteArray& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int buffer = 16 * 1024;
    const int segment = 1400;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(from);
    sockaddr_in service{};
    service.sin_family = AF_INET;
    service.sin_port = htons(port);
    service.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer) != 0
        || ::setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment) != 0
        || ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0
        || ::connect(fd, reinterpret_cast<sockaddr*>(&service), sizeof service) != 0
        || ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size()) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Waits up to `ms` for the service to end the connection, without reading
// what it sent.
inline bool closedByPeer(int fd, int ms)
{
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, ms) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

// What the service sends on `fd` until it closes the connection; gives up
// after `silentSeconds` of silence.
inline QByteArray readToEnd(int fd, int silentSeconds = 20)
{
    timeval timeout{silentSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    QByteArray all;
    char buffer[16384];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        all.append(buffer, n);
    return all;
}

// Sends a request that asks to close the connection after its answer, and
// reads until the service closes it. Blocking, for worker threads; gives up
// after `silentSeconds` of silence.
inline QByteArray exchange(quint16 port, const QByteArray& request, int silentSeconds = 10, quint32 from = kLoopback)
{
    const int fd = connectRaw(port, from);
    if (fd < 0)
        return {};
    QByteArray answer;
    if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size())
        answer = readToEnd(fd, silentSeconds);
    ::close(fd);
    return answer;
}

// The body of a raw HTTP answer: as its Content-Length gives it, or its
// chunks joined. Nothing, with `whole` false, when the answer is not all
// there (its connection closed before its end).
inline QByteArray bodyOf(const QByteArray& answer, bool* whole = nullptr)
{
    if (whole)
        *whole = false;
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return {};
    const QByteArray head = answer.left(headEnd + 2).toLower();
    qsizetype at = headEnd + 4;
    const qsizetype lengthAt = head.indexOf("\r\ncontent-length:");
    if (lengthAt >= 0) {
        const qint64 length =
            head.mid(lengthAt + 17, head.indexOf("\r\n", lengthAt + 2) - lengthAt - 17).trimmed().toLongLong();
        if (whole)
            *whole = answer.size() - at == length;
        return answer.mid(at, length);
    }
    if (!head.contains("\r\ntransfer-encoding: chunked\r\n"))
        return {};
    QByteArray body;
    for (;;) {
        const qsizetype lineEnd = answer.indexOf("\r\n", at);
        if (lineEnd < 0)
            return {};
        bool ok = false;
        const qsizetype size = answer.mid(at, lineEnd - at).toLongLong(&ok, 16);
        if (!ok || answer.size() < lineEnd + 2 + size + 2)
            return {};
        if (size == 0) {
            if (whole)
                *whole = true;
            return body;
        }
        body += answer.mid(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
}

// Each client on a thread of its own, with its own event loop, as each
// program has: `meanwhile` runs here once they have started; returns when
// all are done.
inline void runClients(int count, const std::function<void(int)>& client, const std::function<void()>& meanwhile = {})
{
    std::vector<std::unique_ptr<QThread>> threads;
    for (int c = 0; c < count; ++c) {
        threads.emplace_back(QThread::create(client, c));
        threads.back()->start();
    }
    if (meanwhile)
        meanwhile();
    for (const std::unique_ptr<QThread>& t : threads)
        t->wait();
}

// The messages logged while it lives, from any thread.
class CapturedLog {
public:
    CapturedLog()
    {
        {
            const std::lock_guard lock(mutex());
            captured().clear();
        }
        m_previous = qInstallMessageHandler(&CapturedLog::capture);
    }
    ~CapturedLog() { qInstallMessageHandler(m_previous); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    QStringList lines() const
    {
        const std::lock_guard lock(mutex());
        return captured();
    }
    bool contains(const QString& text) const { return lines().join(QLatin1Char('\n')).contains(text); }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& captured()
    {
        static QStringList lines;
        return lines;
    }
    static void capture(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        const std::lock_guard lock(mutex());
        captured().append(message);
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace servicetest
