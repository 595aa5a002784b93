// A class of 54 students behind one school router opens "Download stroke
// order animations" at the same moment: 54 downloads of every animation from
// the velmora-service program, all from one address. In the first case every
// student downloads for the first time (the same request); in the second each
// student's last download was at another time, before any animation, so the
// 54 requests all differ and each answer is read on its own. Reports how many
// were answered whole with every row, how often the service asked a client
// to come back later, how long they waited (first byte and whole answer), the
// answer's size, the service process's peak resident memory, its resident
// memory before the class and once idle afterwards, and the CPU time it spent
// per answer.
//
// The clients behave as the program does: a "503 Service Unavailable" is
// tried again after the seconds its Retry-After gives, nothing else is; an
// answer that has not begun within 30 s is a failure.
//
// The service program is build/bin/velmora-service, or the one in the folder
// VELMORA_PROGRAM_DIR names (to measure another build).
//
//   build/bench/bench_service_class
#include "CentralDatabase.h"
#include "service/ServiceLoopback.h"

#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStudents = 54;
constexpr auto kFirstByteDeadline = std::chrono::seconds(30);
constexpr int kMaxAttempts = 20;

// A field of /proc/<pid>/status in KiB ("VmRSS", "VmHWM").
double statusKiB(qint64 pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// The CPU time a process has used so far, user and system, in seconds.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the name in parentheses; utime and stime are the 14th
    // and 15th of the line.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

// One character's animation in the shape of a stroke page, about 1.3 KB, so
// that every character of a full set makes an answer of some 39 MB (without
// the character's code and forms that the program's own download carries).
QString page(int i)
{
    QString p = QStringLiteral("'page'%1'").arg(i);
    for (int s = 0; p.size() < 1250; ++s)
        p += QStringLiteral("%1,%2'").arg((i * 7 + s * 13) % 997).arg((i * 3 + s * 29) % 991);
    return p;
}

bool fillDatabase(const QString& path, int characters)
{
    const std::unique_ptr<platform::Database> db = service::CentralDatabase::open(path);
    if (!db || !db->handle().transaction())
        return false;
    const QDateTime first(QDate(2025, 5, 1), QTime(10, 0));
    for (int i = 0; i < characters; ++i) {
        if (!db->run(QStringLiteral("INSERT INTO chinese (chineseid, nummer, madeby, uploaded, strokes) "
                                    "VALUES (?, ?, 'pen', ?, ?)"),
                     {i + 1, qint16(0x4E00 + i), first.addSecs(i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                      page(i)})
                 .isActive())
            return false;
    }
    return db->handle().commit();
}

// Reads an answer's body as it comes, whether it carries a Content-Length or
// comes in chunks: counts its bytes and its rows, and knows when it is whole.
class BodyReader {
public:
    explicit BodyReader(const QByteArray& head)
    {
        const QByteArray h = head.toLower();
        const qsizetype at = h.indexOf("\r\ncontent-length:");
        if (at >= 0)
            m_length = h.mid(at + 17, h.indexOf("\r\n", at + 2) - at - 17).trimmed().toLongLong();
        m_chunked = at < 0 && h.contains("\r\ntransfer-encoding: chunked\r\n");
    }
    void feed(const char* data, qsizetype size)
    {
        if (!m_chunked)
            return take(data, size);
        m_framing.append(data, size);
        for (;;) {
            if (m_chunkLeft == 0) {
                const qsizetype lineEnd = m_framing.indexOf("\r\n", m_skipCrLf ? 2 : 0);
                if (lineEnd < 0)
                    return;
                const qsizetype from = m_skipCrLf ? 2 : 0;
                m_chunkLeft = m_framing.mid(from, lineEnd - from).toLongLong(nullptr, 16);
                m_framing.remove(0, lineEnd + 2);
                m_skipCrLf = true;
                if (m_chunkLeft == 0) {
                    m_whole = true;
                    return;
                }
            }
            const qsizetype n = std::min<qsizetype>(m_chunkLeft, m_framing.size());
            if (n == 0)
                return;
            take(m_framing.constData(), n);
            m_framing.remove(0, n);
            m_chunkLeft -= n;
        }
    }
    bool whole() const { return m_chunked ? m_whole : m_length >= 0 && m_bytes == m_length; }
    qint64 bytes() const { return m_bytes; }
    int rows() const { return m_rows; }

private:
    void take(const char* data, qsizetype size)
    {
        static const QByteArray kRow = "&lt;z:row ";
        // A row's mark may lie across two reads.
        QByteArray window = m_carry + QByteArray::fromRawData(data, size);
        for (qsizetype at = 0; (at = window.indexOf(kRow, at)) >= 0; at += kRow.size())
            ++m_rows;
        m_carry = window.right(kRow.size() - 1);
        m_bytes += size;
    }

    qint64 m_length = -1;
    bool m_chunked = false;
    QByteArray m_framing;
    qint64 m_chunkLeft = 0;
    bool m_skipCrLf = false;
    bool m_whole = false;
    qint64 m_bytes = 0;
    int m_rows = 0;
    QByteArray m_carry;
};

struct Outcome {
    bool ok = false;
    int busyAnswers = 0; // 503s honoured
    double firstByteS = 0;
    double wholeS = 0;
    qint64 bytes = 0;
    // Why it failed: no first byte within the deadline, closed without an
    // answer, or an answer cut short (or short of rows).
    bool late = false;
    bool closed = false;
    bool cut = false;
};

// One student's download: the request, tried again after a 503 as told.
Outcome download(quint16 port, const QByteArray& request, int rows)
{
    Outcome out;
    const Clock::time_point start = Clock::now();
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const int fd = servicetest::connectRaw(port);
        if (fd < 0)
            return out;
        QByteArray head;
        std::unique_ptr<BodyReader> body;
        bool first = true;
        const Clock::time_point sent = Clock::now();
        if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
            char buffer[65536];
            for (;;) {
                const auto left = first ? kFirstByteDeadline - (Clock::now() - sent) : std::chrono::seconds(120);
                pollfd p{fd, POLLIN, 0};
                if (left <= Clock::duration::zero()
                    || ::poll(&p, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count())) != 1) {
                    out.late = first;
                    break;
                }
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                if (first)
                    out.firstByteS = std::chrono::duration<double>(Clock::now() - start).count();
                first = false;
                if (body) {
                    body->feed(buffer, n);
                    continue;
                }
                head.append(buffer, n);
                const qsizetype end = head.indexOf("\r\n\r\n");
                if (end >= 0) {
                    body = std::make_unique<BodyReader>(head.left(end + 2));
                    body->feed(head.constData() + end + 4, head.size() - end - 4);
                    head.truncate(end + 2);
                }
            }
        }
        ::close(fd);
        if (head.startsWith("HTTP/1.1 503 ")) {
            ++out.busyAnswers;
            const qsizetype at = head.toLower().indexOf("\r\nretry-after:");
            const int seconds = at < 0 ? 1 : head.mid(at + 14, 8).trimmed().split('\r').value(0).toInt();
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            continue;
        }
        if (!head.startsWith("HTTP/1.1 200 ") || !body) {
            out.closed = !out.late && head.isEmpty();
            out.cut = !out.late && !head.isEmpty();
            return out;
        }
        out.bytes = body->bytes();
        out.ok = body->whole() && body->rows() == rows;
        out.cut = !out.ok;
        out.wholeS = std::chrono::duration<double>(Clock::now() - start).count();
        return out;
    }
    return out;
}

QString serviceProgram()
{
    const QString folder = qEnvironmentVariable("VELMORA_PROGRAM_DIR");
    return (folder.isEmpty() ? QStringLiteral(VELMORA_BUILD_TREE "/bin") : folder) + QStringLiteral("/velmora-service");
}

void BM_ClassDownloadsEveryAnimation(benchmark::State& state)
{
    const int characters = int(state.range(0));
    const bool stampsDiffer = state.range(1) != 0;
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("central.db"));
    if (!fillDatabase(database, characters)) {
        state.SkipWithError("could not fill the database");
        return;
    }
    QProcess program;
    const QString host = servicetest::startServiceProgram(program, serviceProgram(), database);
    if (host.isEmpty()) {
        state.SkipWithError("velmora-service did not start");
        return;
    }
    const quint16 port = quint16(host.section(QLatin1Char(':'), -1).toUInt());
    const qint64 pid = program.processId();
    // Every student's last download: none yet, or each at its own time
    // before the first animation.
    std::vector<QByteArray> requests;
    for (int s = 0; s < kStudents; ++s) {
        const QString stamp = stampsDiffer ? QStringLiteral("2025-04-30 09:%1:%2")
                                                 .arg(s / 60, 2, 10, QLatin1Char('0'))
                                                 .arg(s % 60, 2, 10, QLatin1Char('0'))
                                           : QString();
        requests.push_back(servicetest::post(
            servicetest::envelope(
                {QStringLiteral("SELECT * from chinese where uploaded >'%1' order by uploaded").arg(stamp)}),
            "Connection: close\r\n"));
    }
    const double startKiB = statusKiB(pid, "VmRSS");
    const double cpuBefore = cpuSeconds(pid);

    std::vector<Outcome> outcomes(kStudents);
    for (auto _ : state) {
        std::vector<std::thread> students;
        for (int s = 0; s < kStudents; ++s)
            students.emplace_back([&, s] { outcomes[size_t(s)] = download(port, requests[size_t(s)], characters); });
        for (std::thread& t : students)
            t.join();
    }
    const double cpu = cpuSeconds(pid) - cpuBefore;
    const double peakKiB = statusKiB(pid, "VmHWM");
    // What the service keeps once the class is done.
    std::this_thread::sleep_for(std::chrono::seconds(15));
    const double idleKiB = statusKiB(pid, "VmRSS");
    program.terminate();
    program.waitForFinished(5000);
    qWarning("%s", program.readAllStandardError().right(3000).constData());

    int answered = 0;
    int busy = 0;
    int late = 0;
    int closed = 0;
    int cut = 0;
    qint64 bytes = 0;
    std::vector<double> first;
    std::vector<double> whole;
    for (const Outcome& o : outcomes) {
        answered += o.ok ? 1 : 0;
        busy += o.busyAnswers;
        late += o.late ? 1 : 0;
        closed += o.closed ? 1 : 0;
        cut += o.cut ? 1 : 0;
        if (o.ok) {
            bytes = o.bytes;
            first.push_back(o.firstByteS);
            whole.push_back(o.wholeS);
        }
    }
    std::sort(first.begin(), first.end());
    std::sort(whole.begin(), whole.end());
    const auto median = [](const std::vector<double>& v) { return v.empty() ? 0.0 : v[v.size() / 2]; };
    const auto last = [](const std::vector<double>& v) { return v.empty() ? 0.0 : v.back(); };
    state.counters["answered"] = answered;
    state.counters["failed"] = kStudents - answered;
    state.counters["told_to_wait"] = busy;
    state.counters["failed_no_first_byte"] = late;
    state.counters["failed_closed"] = closed;
    state.counters["failed_cut_short"] = cut;
    state.counters["answer_MB"] = double(bytes) / 1e6;
    state.counters["first_byte_median_s"] = median(first);
    state.counters["first_byte_max_s"] = last(first);
    state.counters["whole_median_s"] = median(whole);
    state.counters["whole_max_s"] = last(whole);
    state.counters["service_start_MB"] = startKiB / 1024;
    state.counters["service_peak_MB"] = peakKiB / 1024;
    state.counters["service_idle_after_MB"] = idleKiB / 1024;
    state.counters["service_cpu_s"] = cpu;
    state.counters["service_cpu_per_answer_s"] = answered > 0 ? cpu / answered : 0;
}

} // namespace

BENCHMARK(BM_ClassDownloadsEveryAnimation)
    ->ArgNames({"characters", "stamps_differ"})
    ->Args({5000, 0})
    ->Args({28000, 0})
    ->Args({28000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
