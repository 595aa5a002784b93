// "Download stroke order animations" over a slow link: the program's own
// listing and download code (AnimationDownload::list and ::download, run
// alone in a process of its own, slow_link_client) against the
// velmora-service program through a proxy that passes 256 KB/s, as a student
// on a 2 Mbit/s share of a school's link would get, or 9 KB/s, a class of 54
// sharing a 4 Mbit/s link. The service holds one animation (a traced stroke
// page of about 1.3 KB) for each of the first 5,000 or 28,000 characters of
// the shipped character database, uploaded one second apart; the program
// folder holds the shipped character database (28,133 characters) and a
// settings record whose last download was before them all. A last case
// takes the full download straight from the service on loopback, as fast as
// it comes.
//
// Reports whether the listing ("Connect to server") or the download
// completed with every animation listed or stored (and "lastpost2" at the
// newest upload), its time and answer size, and for a download the client's
// memory: resident when idle just before the download, its peak during the
// download above that idle figure, and the process's peak in all.
//
// BM_EightOnOneCore runs eight clients at once on one core (the last the
// bench may use, or VELMORA_CLIENT_CORE), each with a program folder of its
// own, as on a busy school computer: the full download straight from the
// service, or the listing from a peer that answers with the opening of the
// service's own listing (envelope, schema, "<rs:data>") and then a row and
// text after it, 64 KiB at a time, for as long as the client takes it; or
// the missing-words window's list of new words from a peer that answers with
// the opening of the service's own list of new words and then small valid
// rows without end (its own 1,000 rows, 1,000 words of two characters with
// ids 1 to 1,000, again and again), which the program reads as rows, not as
// text. The shapes of rows that cost a reading most: the statistics' ranking
// (ContributionStats::fetch) from rows of the longest names a row may have
// (262,144 characters in all) without end; a reading in pieces keeping none
// of its rows (RemoteQuery) from rows of the longest length without end; the
// list and the download of new words from rows of the longest pinyin without
// end; and a download of the service's own 1,000 new words, each answered
// with 32,768 empty translations; and the missing-words window's "Download"
// of new words, again while more wait, from the service holding what a
// vandal could put there (long rows, huge words, empty translations by the
// thousand) before honest words. With `clients` 1 it runs one client alone.
// It reports each client's peak (the label lists them) and how many
// completed, read to their end or their own bound ("read"), were refused as
// too large, or gave up on silence.
//
// The service and the client are build/bin/velmora-service and
// build/bench/slow_link_client (VELMORA_PROGRAM_DIR names another folder of
// velmora-service). The link's rate is the second argument of each case;
// pick cases with --benchmark_filter, for example
//
//   build/bench/bench_slow_link_download --benchmark_filter='bytes_per_second:9000'
#include "CentralDatabase.h"
#include "ThrottlingProxy.h"
#include "service/ServiceLoopback.h"
#include "webservice/EndlessPeer.h"
#include "webservice/RowForms.h"

#include "exchange/Bookkeeping.h"
#include "exchange/ExchangeTimes.h"
#include "platform/Database.h"
#include "shell/MainSettings.h"
#include "strokes/AnimationPage.h"
#include "webservice/ServiceProtocol.h"
#include "webservice/ServiceStatements.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <optional>

#include <sched.h>

namespace {

// A traced character's stroke page: strokes of twelve points each, about
// 1.3 KB of stroke data in all, as the stroke editor writes them.
QString strokePage(int i)
{
    static const char directions[] = "123468";
    QString data;
    for (int s = 0; data.size() < 1120; ++s) {
        data += QStringLiteral("#%1%2%3:")
                    .arg(QLatin1Char(directions[(i + s) % 6]))
                    .arg(QLatin1Char(s % 3 ? 'P' : 'N'))
                    .arg(QLatin1Char(s % 2 ? 'R' : 'O'));
        for (int k = 0; k < 12; ++k)
            data += QStringLiteral("%1,%2;")
                        .arg((i * 7 + s * 31 + k * 13) % 300 + 10)
                        .arg((i * 3 + s * 17 + k * 29) % 300 + 10);
    }
    return strokes::AnimationPage::wrap(data);
}

// The service's characters are the program folder's; the first `animated`
// of them carry an animation, uploaded a second apart.
bool fillService(const QString& centralPath, const platform::Database& local, int animated)
{
    const std::unique_ptr<platform::Database> db = service::CentralDatabase::open(centralPath);
    if (!db || !db->handle().transaction())
        return false;
    QSqlQuery characters =
        local.run(QStringLiteral("SELECT ChineseID, nummer, teckenkod FROM chinese ORDER BY ChineseID"));
    const QDateTime first(QDate(2025, 5, 1), QTime(10, 0));
    QString error;
    for (int i = 0; characters.next(); ++i) {
        const bool withAnimation = i < animated;
        if (!db->run(QStringLiteral("INSERT INTO chinese (chineseid, nummer, teckenkod, madeby, uploaded, strokes) "
                                    "VALUES (?, ?, ?, coalesce(?, ''), ?, ?)"),
                     {characters.value(0), characters.value(1), characters.value(2),
                      withAnimation ? QVariant(QStringLiteral("pen")) : QVariant(),
                      withAnimation ? QVariant(first.addSecs(i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                                    : QVariant(),
                      withAnimation ? QVariant(strokePage(i)) : QVariant()},
                     &error)
                 .isActive()) {
            qWarning("the service's database could not be filled: %s", qPrintable(error));
            return false;
        }
    }
    return db->handle().commit();
}

QString serviceProgram()
{
    const QString folder = qEnvironmentVariable("VELMORA_PROGRAM_DIR");
    return (folder.isEmpty() ? QStringLiteral(VELMORA_BUILD_TREE "/bin") : folder) + QStringLiteral("/velmora-service");
}

// "name=value" fields of the client's line.
QHash<QString, QString> fields(const QString& line)
{
    QHash<QString, QString> out;
    for (const QString& field : line.trimmed().split(QLatin1Char(' ')))
        out.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
    return out;
}

// Program folders whose last download was before every animation, and the
// service filled for them, reached through a proxy at `bytesPerSecond` (0:
// none).
struct SlowLink {
    QTemporaryDir dir;
    QStringList programs;
    QString central;
    QProcess service;
    std::unique_ptr<ThrottlingProxy> proxy;
    QString host;
    QString error;

    SlowLink(int animated, qint64 bytesPerSecond, int programCount = 1)
        : central(dir.filePath(QStringLiteral("central.db")))
    {
        for (int i = 0; i < programCount; ++i) {
            const QString program = dir.filePath(QStringLiteral("program%1").arg(i));
            if (!QDir().mkpath(program)
                || !QFile::copy(QStringLiteral(VELMORA_BUILD_TREE "/bin/Zozazad.era"),
                                program + QStringLiteral("/Zozazad.era"))
                || !shell::MainSettings::load(program)
                || !exchange::Bookkeeping::writeText(program, QStringLiteral("lastpost2"),
                                                     QStringLiteral("2000-01-01 00:00:00"))) {
                error = QStringLiteral("could not make the program folder (run velmora_setup first)");
                return;
            }
            programs << program;
        }
        {
            const auto local = platform::Database::open(localPath(), nullptr);
            if (!local || !fillService(central, *local, animated)) {
                error = QStringLiteral("could not fill the service's database");
                return;
            }
        }
        const QString serviceHost = servicetest::startServiceProgram(service, serviceProgram(), central);
        if (serviceHost.isEmpty()) {
            error = QStringLiteral("velmora-service did not start");
            return;
        }
        host = serviceHost;
        if (bytesPerSecond > 0) {
            proxy = std::make_unique<ThrottlingProxy>(quint16(serviceHost.section(QLatin1Char(':'), -1).toUInt()),
                                                      bytesPerSecond);
            host = QStringLiteral("127.0.0.1:%1").arg(proxy->port());
        }
    }
    ~SlowLink()
    {
        service.terminate();
        service.waitForFinished(5000);
    }
    SlowLink(const SlowLink&) = delete;
    SlowLink& operator=(const SlowLink&) = delete;

    QString localPath(int program = 0) const { return programs.at(program) + QStringLiteral("/Zozazad.era"); }

    // Starts slow_link_client on program folder `program` against `at` with
    // `extra` arguments, on `core` alone (-1: wherever it is put).
    std::unique_ptr<QProcess> startClient(int program, const QString& at, const QStringList& extra, int core = -1)
    {
        auto client = std::make_unique<QProcess>();
        client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (core >= 0)
            client->setChildProcessModifier([core] {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(core, &one);
                ::sched_setaffinity(0, sizeof one, &one);
            });
        client->start(QStringLiteral(VELMORA_BUILD_TREE "/bench/slow_link_client"),
                      QStringList{at, programs.at(program)} + extra);
        return client;
    }

    // Runs slow_link_client with `extra` arguments; its fields, or none.
    std::optional<QHash<QString, QString>> runClient(const QStringList& extra = {})
    {
        const std::unique_ptr<QProcess> client = startClient(0, host, extra);
        if (!client->waitForFinished(-1))
            return std::nullopt;
        return fields(QString::fromUtf8(client->readAllStandardOutput()));
    }
};

// The measured run of slow_link_client over `link`: its fields, or none
// (and the case skipped, saying why).
std::optional<QHash<QString, QString>> measure(benchmark::State& state, SlowLink& link, const QStringList& extra)
{
    if (!link.error.isEmpty()) {
        state.SkipWithError(qPrintable(link.error));
        return std::nullopt;
    }
    QHash<QString, QString> got;
    for (auto _ : state) {
        const std::optional<QHash<QString, QString>> ran = link.runClient(extra);
        if (!ran) {
            state.SkipWithError("slow_link_client did not run");
            return std::nullopt;
        }
        got = *ran;
    }
    return got;
}

void BM_SlowLinkDownload(benchmark::State& state)
{
    const int animated = int(state.range(0));
    SlowLink link(animated, state.range(1));
    const std::optional<QHash<QString, QString>> measured = measure(state, link, {});
    if (!measured)
        return;
    const QHash<QString, QString>& got = *measured;
    link.service.terminate();
    link.service.waitForFinished(5000);

    const auto local = platform::Database::open(link.localPath(), nullptr);
    QSqlQuery stored = local->run(QStringLiteral("SELECT count(*) FROM chinese WHERE strokeanimation IS NOT NULL"));
    const int inDatabase = stored.next() ? stored.value(0).toInt() : -1;
    const QString newest = QDateTime(QDate(2025, 5, 1), QTime(10, 0))
                               .addSecs(animated - 1)
                               .toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    const bool complete = got.value(QStringLiteral("ok")) == QLatin1String("1")
                          && got.value(QStringLiteral("stored")).toInt() == animated && inDatabase == animated
                          && got.value(QStringLiteral("lastpost2")) == newest;
    if (!complete)
        state.SkipWithError(
            qPrintable(QStringLiteral("the download did not complete: stored %1 of %2, %3 in the "
                                      "database, lastpost2 %4, %5")
                           .arg(got.value(QStringLiteral("stored")))
                           .arg(animated)
                           .arg(inDatabase)
                           .arg(got.value(QStringLiteral("lastpost2")), got.value(QStringLiteral("error")))));
    const auto mib = [&got](const char* name) { return got.value(QString::fromLatin1(name)).toDouble() / 1024; };
    state.counters["completed"] = complete ? 1 : 0;
    state.counters["stored"] = got.value(QStringLiteral("stored")).toDouble();
    state.counters["answer_MB"] = got.value(QStringLiteral("answer_bytes")).toDouble() / 1e6;
    state.counters["seconds"] = got.value(QStringLiteral("seconds")).toDouble();
    state.counters["idle_MiB"] = mib("idle_kib");
    state.counters["peak_above_idle_MiB"] = mib("peak_kib") - mib("idle_kib");
    state.counters["process_peak_MiB"] = mib("process_peak_kib");
}

// "Connect to server": the list of the characters with a new animation.
void BM_SlowLinkListing(benchmark::State& state)
{
    const int animated = int(state.range(0));
    SlowLink link(animated, state.range(1));
    const std::optional<QHash<QString, QString>> measured = measure(state, link, {QStringLiteral("list")});
    if (!measured)
        return;
    const QHash<QString, QString>& got = *measured;
    const bool complete = got.value(QStringLiteral("ok")) == QLatin1String("1")
                          && got.value(QStringLiteral("listed")).toInt() == animated;
    if (!complete)
        state.SkipWithError(qPrintable(QStringLiteral("the listing did not complete: %1 of %2 listed, %3")
                                           .arg(got.value(QStringLiteral("listed")))
                                           .arg(animated)
                                           .arg(got.value(QStringLiteral("error")))));
    state.counters["completed"] = complete ? 1 : 0;
    state.counters["listed"] = got.value(QStringLiteral("listed")).toDouble();
    state.counters["answer_MB"] = got.value(QStringLiteral("answer_bytes")).toDouble() / 1e6;
    state.counters["seconds"] = got.value(QStringLiteral("seconds")).toDouble();
}

// The core the eight clients share: VELMORA_CLIENT_CORE, or the last one
// the bench may use.
int clientCore()
{
    bool chosen = false;
    const int core = qEnvironmentVariableIntValue("VELMORA_CLIENT_CORE", &chosen);
    if (chosen)
        return core;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
            if (CPU_ISSET(cpu, &allowed))
                return cpu;
        }
    }
    return 0;
}

// The service's own listing of every animation as it goes on the wire,
// made into an answer that never ends: its opening up to and with
// "<rs:data>", then a piece of 64 KiB again and again, its first row and text
// after it, so the text between rows never passes the row bound. Empty when
// the listing has no rows.
struct EndlessListing {
    QByteArray opening;
    QByteArray piece;
};

EndlessListing endlessListing(const QString& central)
{
    const std::unique_ptr<platform::Database> db = service::CentralDatabase::open(central);
    const std::optional<webservice::ServiceStatement> statement =
        webservice::serviceStatement(webservice::Shape::NewAnimationList,
                                     {exchange::ExchangeTimes::askedFrom(QStringLiteral("2000-01-01 00:00:00"))});
    if (!db || !statement)
        return {};
    const QByteArray body = service::GetDataService(*db)
                                .handle(servicetest::envelope({statement->text()}), webservice::protocol::kSoapAction)
                                .body;
    const QByteArray data = "&lt;rs:data&gt;";
    const qsizetype at = body.indexOf(data) + data.size();
    const qsizetype rowEnd = body.indexOf("/&gt;", at) + 5;
    if (at < data.size() || rowEnd < 5)
        return {};
    const QByteArray row = body.mid(at, rowEnd - at).trimmed();
    return {"HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n\r\n" + body.left(at),
            row + QByteArray(64 * 1024 - row.size(), 'x')};
}

const QByteArray kHttp200 = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n\r\n";

// The service's own answer to a statement as it goes on the wire: whole (with
// its length, so that its end is never left to the close), and split into
// its opening up to its first row and that row (none when it has no rows).
struct ServiceListing {
    QByteArray whole;
    QByteArray opening;
    QByteArray row;
};

ServiceListing serviceListing(const platform::Database& db, webservice::Shape shape,
                              const QList<webservice::ServiceSql::Value>& values = {})
{
    const std::optional<webservice::ServiceStatement> statement = webservice::serviceStatement(shape, values);
    if (!statement)
        return {};
    const QByteArray body = service::GetDataService(db)
                                .handle(servicetest::envelope({statement->text()}), webservice::protocol::kSoapAction)
                                .body;
    const QByteArray whole = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    const qsizetype first = body.indexOf("&lt;z:row ");
    const qsizetype end = body.indexOf("/&gt;", first) + 5;
    if (first < 0 || end < first)
        return {whole, {}, {}};
    return {whole, kHttp200 + body.left(first), body.mid(first, end - first)};
}

// A database of the service's in `folder`, with 1,000 new words (ids 1 to
// 1,000, two characters each), the last with 32,768 empty translations, a
// missing word and a contributor; null when it cannot be made.
std::unique_ptr<platform::Database> shapesDatabase(const QString& folder)
{
    std::unique_ptr<platform::Database> db = service::CentralDatabase::open(folder + QStringLiteral("/shapes.db"));
    const QStringList fill{
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                       "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT i, "
                       "printf('&H%04X&H%04X', 19968 + i, 20968 + i), 'pin' || i || ' yin', "
                       "'2030-01-01 00:00:00' FROM n"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32768) "
                       "INSERT INTO newtransl (transls, chinaid) SELECT '', 1000 FROM n"),
        QStringLiteral("INSERT INTO missingwords (id, word) VALUES (1, 'apple')"),
        QStringLiteral("INSERT INTO chinese (chineseid, nummer, madeby) VALUES (1, 19968, 'pen')"),
    };
    if (!db || !db->handle().transaction())
        return nullptr;
    for (const QString& sql : fill) {
        if (!db->run(sql).isActive())
            return nullptr;
    }
    return db->handle().commit() ? std::move(db) : nullptr;
}

// The service's own list of 1,000 new words made into an answer of rows
// without end: its opening up to its first row, then its rows again and
// again.
EndlessListing endlessNewWords(const platform::Database& db)
{
    const ServiceListing listing = serviceListing(
        db, webservice::Shape::NewWords, {exchange::ExchangeTimes::askedFrom(QStringLiteral("2000-01-01 00:00:00"))});
    const QByteArray body = listing.whole.mid(listing.whole.indexOf("\r\n\r\n") + 4);
    const qsizetype first = body.indexOf("&lt;z:row ");
    const qsizetype end = body.indexOf("&lt;/rs:data&gt;");
    if (first < 0 || end < first)
        return {};
    return {kHttp200 + body.left(first), body.mid(first, end - first)};
}

// The service's listing of `shape` with its row in `form`, without end.
EndlessListing endlessInForm(const platform::Database& db, webservice::Shape shape,
                             const QList<webservice::ServiceSql::Value>& values, const QByteArray& column,
                             testsupport::RowForm form)
{
    ServiceListing listing = serviceListing(db, shape, values);
    if (listing.row.isEmpty())
        return {};
    testsupport::putInForm(listing.opening, listing.row, column, form);
    return {listing.opening, listing.row};
}

// What the clients of one shape are answered and run: `firstAnswers` whole,
// one a request, then `endless` (its opening, then its piece without end).
struct PeerShape {
    EndlessListing endless;
    QList<QByteArray> firstAnswers;
    QString clientMode;
};

// The shapes 2 to 7 of BM_EightOnOneCore (0 and 1 are the animations').
std::optional<PeerShape> peerShape(int shape, const QString& folder)
{
    const std::unique_ptr<platform::Database> db = shapesDatabase(folder);
    if (!db)
        return std::nullopt;
    using testsupport::RowForm;
    using webservice::Shape;
    const QString since = exchange::ExchangeTimes::askedFrom(QStringLiteral("2000-01-01 00:00:00"));
    PeerShape out;
    switch (shape) {
    case 2: out = {endlessNewWords(*db), {}, QStringLiteral("words")}; break;
    case 3:
        out = {endlessInForm(*db, Shape::AnimationRanking, {}, "madeby", RowForm::Longest),
               {serviceListing(*db, Shape::AnimationTotal).whole},
               QStringLiteral("ranking")};
        break;
    case 4:
        out = {endlessInForm(*db, Shape::MissingWords, {}, "word", RowForm::Longest), {}, QStringLiteral("pieces")};
        break;
    case 5:
    case 6:
        out = {endlessInForm(*db, Shape::NewWords, {since}, "pinyin", RowForm::Longest),
               {},
               shape == 5 ? QStringLiteral("words") : QStringLiteral("download")};
        break;
    case 7: {
        // The list whole, then every word's translations: the same answer each
        // time, shared, not copied.
        const QByteArray translations = serviceListing(*db, Shape::NewWordTranslations, {qint64(1000)}).whole;
        out = {endlessInForm(*db, Shape::NewWordTranslations, {qint64(1000)}, "transls", RowForm::Empty),
               QList<QByteArray>{serviceListing(*db, Shape::NewWords, {since}).whole}
                   + QList<QByteArray>(1000, translations),
               QStringLiteral("download")};
        break;
    }
    default: return std::nullopt;
    }
    if (out.endless.opening.isEmpty())
        return std::nullopt;
    return out;
}

// The words of addHostileWords below a download adds: all but the first two kinds.
constexpr int kHonestOfHostile = 40 + 100 + 1000;

// What a vandal could put on the service: through its own statements
// before it refused words past the new-word window, 260 words of 200,000
// letters of pinyin and 160 of 10,000 character codes with 150,000-letter
// pinyin; and still now, 40 words of 32,768 empty translations each and 100
// words at the window's bounds with 1,000 translations of 1,000 characters
// each; each kind a second later than the one before, then 1,000 honest
// words.
bool addHostileWords(const QString& central)
{
    const std::unique_ptr<platform::Database> db = platform::Database::open(central, nullptr);
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    const auto run = [&db](const QString& sql) { return db->run(sql).isActive(); };
    return db && db->handle().transaction()
           && run(numbers.arg(260)
                  + "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT i, '&H4E00', "
                    "replace(hex(zeroblob(100000)), '0', 'a'), '2030-01-01 00:00:00' FROM n")
           && run(numbers.arg(160)
                  + "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT 1000 + i, "
                    "replace(hex(zeroblob(10000)), '00', '&H4E00'), replace(hex(zeroblob(75000)), '0', 'a'), "
                    "'2030-01-01 00:00:01' FROM n")
           && run(numbers.arg(40)
                  + "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT 2000 + i, '&H4E00', 'yi1', "
                    "'2030-01-01 00:00:02' FROM n")
           && run(numbers.arg(32768)
                  + "INSERT INTO newtransl (transls, chinaid) SELECT '', newchinese.id FROM n, newchinese "
                    "WHERE newchinese.id > 2000")
           && run(numbers.arg(100)
                  + "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT 2500 + i, "
                    "replace(hex(zeroblob(5461)), '00', '&H4E00'), replace(hex(zeroblob(16383)), '0', 'a') || 'a', "
                    "'2030-01-01 00:00:03' FROM n")
           && run(numbers.arg(1000)
                  + "INSERT INTO newtransl (transls, chinaid) SELECT replace(hex(zeroblob(500)), '0', 'm'), "
                    "newchinese.id FROM n, newchinese WHERE newchinese.id BETWEEN 2501 AND 2600")
           && run(numbers.arg(1000)
                  + "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT 3000 + i, "
                    "printf('&H%04X&H%04X', 19968 + i, 20968 + i), 'pin' || i || ' yin', '2030-01-01 00:00:04' FROM n")
           && run("INSERT INTO newtransl (transls, chinaid) SELECT 'a meaning of ' || id, id FROM newchinese "
                  "WHERE id > 3000")
           && db->handle().commit();
}

// Programs at once on one core: the full download from the service, or a
// reading from a peer whose answer never ends or is shaped to cost it most
// (the shapes: BENCHMARK below).
void BM_EightOnOneCore(benchmark::State& state)
{
    const int clientCount = int(state.range(1));
    constexpr int kAnimations = 28000;
    const int shape = int(state.range(0));
    SlowLink link(kAnimations, 0, clientCount);
    if (!link.error.isEmpty()) {
        state.SkipWithError(qPrintable(link.error));
        return;
    }
    // One peer for all, or one a client when the first answers are its own.
    std::vector<std::unique_ptr<EndlessPeer>> peers;
    QString mode;
    const bool hostileWords = shape == 8;
    if (hostileWords) {
        if (!addHostileWords(link.central)) {
            state.SkipWithError("the service's words could not be made");
            return;
        }
        mode = QStringLiteral("download-words");
    } else if (shape == 1) {
        const EndlessListing listing = endlessListing(link.central);
        if (listing.opening.isEmpty()) {
            state.SkipWithError("the service's listing has no rows");
            return;
        }
        peers.push_back(std::make_unique<EndlessPeer>(listing.opening, listing.piece));
        mode = QStringLiteral("list");
    } else if (shape > 1) {
        const std::optional<PeerShape> shaped = peerShape(shape, link.dir.path());
        if (!shaped) {
            state.SkipWithError("the service's listing for the shape could not be made");
            return;
        }
        for (int i = 0; i < (shaped->firstAnswers.isEmpty() ? 1 : clientCount); ++i) {
            peers.push_back(std::make_unique<EndlessPeer>(shaped->endless.opening, shaped->endless.piece));
            peers.back()->setFirstAnswers(shaped->firstAnswers);
        }
        mode = shaped->clientMode;
    }
    const int core = clientCore();
    QList<QHash<QString, QString>> got;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> clients;
        for (int i = 0; i < clientCount; ++i)
            clients.push_back(link.startClient(i, peers.empty() ? link.host : peers[size_t(i) % peers.size()]->host(),
                                               mode.isEmpty() ? QStringList{} : QStringList{mode}, core));
        for (const std::unique_ptr<QProcess>& client : clients) {
            client->waitForFinished(-1);
            got << fields(QString::fromUtf8(client->readAllStandardOutput()));
        }
    }
    const QString newest = QDateTime(QDate(2025, 5, 1), QTime(10, 0))
                               .addSecs(kAnimations - 1)
                               .toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    int completed = 0;
    int read = 0;
    int tooLarge = 0;
    int silence = 0;
    QList<double> peaks;
    for (const QHash<QString, QString>& client : got) {
        const QString error = client.value(QStringLiteral("error"));
        completed += client.value(QStringLiteral("ok")) == QLatin1String("1")
                             && (hostileWords ? client.value(QStringLiteral("added")).toInt() == kHonestOfHostile
                                              : client.value(QStringLiteral("stored")).toInt() == kAnimations
                                                    && client.value(QStringLiteral("lastpost2")) == newest)
                         ? 1
                         : 0;
        read += client.value(QStringLiteral("ok")) == QLatin1String("1") ? 1 : 0;
        tooLarge += error.contains(QLatin1String("too_large")) || error.contains(QLatin1String("is_longer_than"));
        silence += error.contains(QLatin1String("nothing_more_arrived"));
        peaks << client.value(QStringLiteral("process_peak_kib")).toDouble() / 1024;
    }
    std::sort(peaks.begin(), peaks.end());
    QStringList shown;
    for (const double peak : peaks)
        shown << QString::number(peak, 'f', 1);
    const QHash<QString, QString> first = got.isEmpty() ? QHash<QString, QString>() : got.first();
    state.SetLabel(
        qPrintable(QStringLiteral("core %1, peaks MiB %2; first error: %3%4")
                       .arg(core)
                       .arg(shown.join(QLatin1Char(' ')), first.value(QStringLiteral("error")).simplified(),
                            hostileWords ? QStringLiteral("; first: added %1, passed over %2, in %3 downloads")
                                               .arg(first.value(QStringLiteral("added")),
                                                    first.value(QStringLiteral("passed_over")),
                                                    first.value(QStringLiteral("downloads")))
                                         : QString())));
    state.counters["completed"] = completed;
    state.counters["read"] = read;
    state.counters["refused_too_large"] = tooLarge;
    state.counters["gave_up_on_silence"] = silence;
    state.counters["peak_min_MiB"] = peaks.isEmpty() ? 0 : peaks.first();
    state.counters["peak_max_MiB"] = peaks.isEmpty() ? 0 : peaks.last();
}

} // namespace

// bytes_per_second: 256000 is a 2 Mbit/s share of a school's link, 9000 a
// class of 54 sharing 4 Mbit/s; 0 is loopback at full speed.
BENCHMARK(BM_SlowLinkListing)
    ->ArgNames({"animations", "bytes_per_second"})
    ->Args({5000, 9000})
    ->Args({28000, 9000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_SlowLinkDownload)
    ->ArgNames({"animations", "bytes_per_second"})
    ->Args({5000, 256000})
    ->Args({28000, 256000})
    ->Args({28000, 0})
    ->Args({5000, 9000})
    ->Args({28000, 9000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
// endless: 0 the full download of 28,000 animations from the service on
// loopback, 1 the listing from a peer whose answer never ends, 2 the list of
// new words from a peer whose rows never end, 3 the ranking from rows of the
// longest names without end, 4 a reading in pieces from rows of the longest
// length without end, 5 the list and 6 the download of new words from rows
// of the longest pinyin without end, 7 the download of 1,000 new words with
// 32,768 empty translations each, 8 the downloads of new words, again while
// more wait, from the service holding a vandal's words (addHostileWords);
// clients: 8 at once, or 1 alone.
BENCHMARK(BM_EightOnOneCore)
    ->ArgNames({"endless", "clients"})
    ->Args({1, 8})
    ->Args({0, 8})
    ->Args({2, 8})
    ->Args({2, 1})
    ->Args({3, 8})
    ->Args({3, 1})
    ->Args({4, 8})
    ->Args({4, 1})
    ->Args({5, 8})
    ->Args({5, 1})
    ->Args({6, 8})
    ->Args({6, 1})
    ->Args({7, 8})
    ->Args({7, 1})
    ->Args({8, 8})
    ->Args({8, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
