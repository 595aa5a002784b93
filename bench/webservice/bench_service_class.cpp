// A class of 54 students behind one school router opens "Download stroke
// order animations" at the same moment: 54 first downloads of every animation
// from the velmora-service program, all from one address. Reports how many
// were answered, how often the service asked a client to come back later and
// how long they waited (first byte and whole answer), the answer's size, the
// service process's peak resident memory, and its resident memory before the
// class and once it has been idle for a while afterwards.
//
// The clients behave as the program does: a "503 Service Unavailable" is
// tried again after the seconds its Retry-After gives, nothing else is; an
// answer that has not begun within 30 s is a failure.
#include "CentralDatabase.h"
#include "service/ServiceLoopback.h"

#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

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

// One character's animation in the shape of a stroke page, about 1.3 KB, so
// that every character of a full set makes an answer of some 45 MB.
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
    for (int i = 0; i < characters; ++i) {
        if (!db->run(QStringLiteral("INSERT INTO chinese (chineseid, nummer, madeby, uploaded, strokes) "
                                    "VALUES (?, ?, 'pen', ?, ?)"),
                     {i + 1, qint16(0x4E00 + i),
                      QStringLiteral("2025-05-01 10:%1:%2")
                          .arg((i / 60) % 60, 2, 10, QLatin1Char('0'))
                          .arg(i % 60, 2, 10, QLatin1Char('0')),
                      page(i)})
                 .isActive())
            return false;
    }
    return db->handle().commit();
}

struct Outcome {
    bool ok = false;
    int busyAnswers = 0; // 503s honoured
    double firstByteS = 0;
    double wholeS = 0;
    qint64 bytes = 0;
    // Why it failed: no first byte within the deadline, closed without an
    // answer, or an answer cut short.
    bool late = false;
    bool closed = false;
    bool cut = false;
};

// One student's download: the request, tried again after a 503 as told.
Outcome download(quint16 port, const QByteArray& request)
{
    Outcome out;
    const Clock::time_point start = Clock::now();
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const int fd = servicetest::connectRaw(port);
        if (fd < 0)
            return out;
        QByteArray answer;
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
                answer.append(buffer, n);
            }
        }
        ::close(fd);
        if (answer.startsWith("HTTP/1.1 503 ")) {
            ++out.busyAnswers;
            const qsizetype at = answer.toLower().indexOf("\r\nretry-after:");
            const int seconds = at < 0 ? 1 : answer.mid(at + 14, 8).trimmed().split('\r').value(0).toInt();
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            continue;
        }
        const qsizetype headerEnd = answer.indexOf("\r\n\r\n");
        const qsizetype lengthAt = answer.toLower().indexOf("\r\ncontent-length:");
        if (!answer.startsWith("HTTP/1.1 200 ") || headerEnd < 0 || lengthAt < 0) {
            out.closed = !out.late && answer.isEmpty();
            out.cut = !out.late && !answer.isEmpty();
            return out;
        }
        out.bytes = answer.size() - headerEnd - 4;
        out.ok = out.bytes == answer.mid(lengthAt + 17, 20).split('\r').value(0).trimmed().toLongLong();
        out.cut = !out.ok;
        out.wholeS = std::chrono::duration<double>(Clock::now() - start).count();
        return out;
    }
    return out;
}

void BM_ClassDownloadsEveryAnimation(benchmark::State& state)
{
    const int characters = int(state.range(0));
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("central.db"));
    if (!fillDatabase(database, characters)) {
        state.SkipWithError("could not fill the database");
        return;
    }
    QProcess program;
    const QString host =
        servicetest::startServiceProgram(program, QStringLiteral(VELMORA_BUILD_TREE "/bin/velmora-service"), database);
    if (host.isEmpty()) {
        state.SkipWithError("velmora-service did not start");
        return;
    }
    const quint16 port = quint16(host.section(QLatin1Char(':'), -1).toUInt());
    const qint64 pid = program.processId();
    const QByteArray request = servicetest::post(
        servicetest::envelope({QStringLiteral("SELECT * from chinese where uploaded >'' order by uploaded")}),
        "Connection: close\r\n");
    const double startKiB = statusKiB(pid, "VmRSS");

    std::vector<Outcome> outcomes(kStudents);
    for (auto _ : state) {
        std::vector<std::thread> students;
        for (Outcome& o : outcomes)
            students.emplace_back([&] { o = download(port, request); });
        for (std::thread& t : students)
            t.join();
    }
    const double peakKiB = statusKiB(pid, "VmHWM");
    // The service keeps a shared answer some seconds for late askers.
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
}

} // namespace

BENCHMARK(BM_ClassDownloadsEveryAnimation)
    ->Arg(5000)
    ->Arg(28133)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
