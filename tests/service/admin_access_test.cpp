// velmora-service writing while its admin works on the database file with
// the sqlite3 shell, as her guide says she may: a read, a backup and a
// change see every change the service answered before they began, and lose
// none, also when the service is then killed. That holds only while the
// service keeps SQLite's lock on the file, whichever way it opens a
// connection: a program that finds no other user of the file takes its
// write-ahead log for its own and deletes it. While the file is moved away,
// the changes it loses are counted in its log. An index or a trigger she adds
// while contributors upload holds for every upload after it.
#include "NewWordTallies.h"
#include "ServiceLoopback.h"
#include "strokes/AnimationPage.h"
#include "support/QtTestMain.h"
#include "webservice/ServiceStatements.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

const QByteArray kReading =
    servicetest::post(servicetest::envelope({QStringLiteral("SELECT count(*) from chinese where madeby <> ''")}),
                      "Connection: close\r\n");

bool isAnswered(const QByteArray& answer)
{
    return answer.startsWith("HTTP/1.1 200 ");
}

// What the sqlite3 shell prints for `commands` on `database`, each waiting up
// to 5 s for the service's write as an admin's would; nothing, with what it
// said, when it fails.
std::optional<QString> shell(const QString& database, const QStringList& commands, QString* said)
{
    return servicetest::sqliteShell(
        QStringList{QStringLiteral("-bail"), QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"), database}
            + commands,
        {}, said);
}

// The missing words the shell finds in `database`.
std::optional<QSet<QString>> wordsIn(const QString& database, QString* said)
{
    const std::optional<QString> out = shell(database, {QStringLiteral("SELECT word FROM missingwords")}, said);
    if (!out)
        return std::nullopt;
    const QStringList lines = out->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return QSet<QString>(lines.begin(), lines.end());
}

// The process holding a lock on the bytes of the database file that another
// program must lock to write it, or to take its write-ahead log for its own
// (SQLite's shared bytes: each connection of the service holds a read lock
// there while it is open); 0 when none does.
qint64 holderOf(const QString& database)
{
    const int fd = ::open(QFile::encodeName(database).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000002; // past SQLite's pending and reserved bytes at 1 GiB
    lock.l_len = 510;
    const int asked = ::fcntl(fd, F_GETLK, &lock);
    ::close(fd); // this process holds no lock on the file
    return asked == 0 && lock.l_type != F_UNLCK ? lock.l_pid : 0;
}

// Contributors posting changes as fast as they are answered, until they are
// stopped: contributor `c`'s `n`th is the change `made(c, n)` names and
// posts, missing words by default, each word once.
class Contributors {
public:
    struct Change {
        QString name;
        QByteArray request;
    };
    using Maker = std::function<Change(int c, int n)>;

    Contributors(quint16 port, int count, Maker made = missingWord)
    {
        for (int c = 0; c < count; ++c)
            m_threads.emplace_back([this, port, c, made] {
                for (int n = 0; !m_stop; ++n) {
                    const Change change = made(c, n);
                    const QByteArray answer = servicetest::exchange(port, change.request, 20);
                    {
                        const std::lock_guard lock(m_mutex);
                        if (isAnswered(answer))
                            m_answered.insert(change.name);
                        else
                            m_failed.append(QString::fromUtf8(answer.left(600)));
                    }
                    m_changed.notify_all();
                }
            });
    }
    ~Contributors() { stop(); }
    Contributors(const Contributors&) = delete;
    Contributors& operator=(const Contributors&) = delete;

    void stop()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            if (t.joinable())
                t.join();
    }
    // Waits for `more` words to be answered besides those answered now.
    bool answerMore(qsizetype more)
    {
        std::unique_lock lock(m_mutex);
        const qsizetype until = m_answered.size() + more;
        return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_answered.size() >= until; });
    }
    QSet<QString> answered() const
    {
        const std::lock_guard lock(m_mutex);
        return m_answered;
    }
    QStringList failed() const
    {
        const std::lock_guard lock(m_mutex);
        return m_failed;
    }

private:
    static Change missingWord(int c, int n)
    {
        const QString word = QStringLiteral("c%1w%2").arg(c).arg(n);
        return {word, servicetest::missingWordPost(word)};
    }

    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QSet<QString> m_answered;
    QStringList m_failed;
    std::vector<std::thread> m_threads;
};

// `count` posts at once, each on a connection and, mostly, a worker of its
// own: whether all were answered.
bool postAtOnce(quint16 port, int count, const QString& prefix)
{
    std::atomic<int> done{0};
    std::vector<std::thread> posts;
    for (int i = 0; i < count; ++i)
        posts.emplace_back([&, i] {
            if (isAnswered(servicetest::exchange(port, servicetest::missingWordPost(prefix + QString::number(i)))))
                ++done;
        });
    for (std::thread& t : posts)
        t.join();
    return done == count;
}

// The database file of a service program the test starts, with the words
// `startWith` waiting in it and `characters` characters without an
// animation, numbered from kFirstCharacter on.
struct RunningService {
    static constexpr int kFirstCharacter = 1000;
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("central.db"));
    QProcess program;
    quint16 port = 0;
    QString said;

    explicit RunningService(const QStringList& startWith = {}, int characters = 0)
    {
        {
            const std::unique_ptr<platform::Database> db = service::CentralDatabase::open(path, &said);
            if (!db)
                return;
            for (const QString& word : startWith)
                db->run(QStringLiteral("INSERT INTO missingwords (word) VALUES (?)"), {word});
            db->handle().transaction();
            for (int i = 0; i < characters; ++i)
                db->run(QStringLiteral("INSERT INTO chinese (chineseid, nummer) VALUES (?, ?)"),
                        {i + 1, kFirstCharacter + i});
            db->handle().commit();
        } // this process keeps no connection, and with it no lock, on the file
        const QString host = servicetest::startServiceProgram(program, servicetest::serviceProgram(), path, &said);
        if (!host.isEmpty())
            port = quint16(host.section(QLatin1Char(':'), -1).toUInt());
    }
    ~RunningService()
    {
        program.kill();
        program.waitForFinished();
    }
    bool ok() const { return port != 0; }
    qint64 pid() const { return program.processId(); }
};

} // namespace

class TestServiceAdminAccess : public QObject {
    Q_OBJECT
private slots:
    // At its start, while the file is moved away and junk stands in its
    // place (before anything was read or changed: each request needs a new
    // connection), and after its first readings and changes once the file
    // is back, the service holds its lock on the file; and the shell,
    // closing, leaves its write-ahead log in place.
    void theServiceKeepsItsLockWhicheverWayItOpensAConnection()
    {
        RunningService running;
        QVERIFY2(running.ok(), qPrintable(running.said));
        const QString& path = running.path;
        const quint16 port = running.port;
        QCOMPARE(holderOf(path), running.pid());

        const QString aside = path + QStringLiteral(".aside");
        QVERIFY(QFile::rename(path, aside));
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        QCOMPARE(junk.write(QByteArray(8192, '\x5a')), qint64(8192));
        junk.close();
        for (const QByteArray& request : {kReading, servicetest::missingWordPost(QStringLiteral("junk"))}) {
            const QByteArray refused = servicetest::exchange(port, request);
            QVERIFY2(refused.startsWith("HTTP/1.1 500 ") && refused.contains("central.db"), refused.constData());
        }
        QCOMPARE(holderOf(path), 0);
        QCOMPARE(holderOf(aside), running.pid());
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(aside, path));

        QVERIFY(isAnswered(servicetest::exchange(port, kReading)));
        QCOMPARE(holderOf(path), running.pid());
        QVERIFY(postAtOnce(port, 8, QStringLiteral("first")));
        QCOMPARE(holderOf(path), running.pid());
        // Readings and changes at once, many needing a connection of their own.
        std::thread readings([port] {
            for (int i = 0; i < 8; ++i)
                servicetest::exchange(port, kReading);
        });
        QVERIFY(postAtOnce(port, 16, QStringLiteral("more")));
        readings.join();
        QCOMPARE(holderOf(path), running.pid());

        QString said;
        const std::optional<QString> count = shell(path, {QStringLiteral("SELECT count(*) FROM missingwords")}, &said);
        QVERIFY2(count, qPrintable(said));
        QCOMPARE(count->trimmed(), QStringLiteral("24"));
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
        QCOMPARE(holderOf(path), running.pid());
    }

    // While the file is moved away (before any change had a connection),
    // each change is answered with a Server fault and lost: the log says so
    // at once, counts the rest, and writes the count as the service stops,
    // as it does for readings. What a request is refused for (a statement
    // of no known shape, a value the window never sends, a bound, no row it
    // may change) is its sender's doing and writes nothing, the file away or
    // back.
    void changesTheDatabaseFailsUnderAreCountedRefusalsAreNot()
    {
        using webservice::Shape;
        RunningService running;
        QVERIFY2(running.ok(), qPrintable(running.said));
        const auto answer = [&running](const QString& statement) {
            return servicetest::exchange(
                running.port, servicetest::post(servicetest::envelope({statement}), "Connection: close\r\n"));
        };
        const auto statement = [](Shape shape, const QList<webservice::ServiceSql::Value>& values) {
            return webservice::serviceStatement(shape, values)->text();
        };
        const auto isFault = [](const QByteArray& answered, const char* code) {
            return answered.startsWith("HTTP/1.1 500 ") && answered.contains(QByteArray("soap:") + code);
        };
        QString log;
        const QString lost = QStringLiteral("a change could not be made: The database could not be opened");

        const QString aside = running.path + QStringLiteral(".aside");
        QVERIFY(QFile::rename(running.path, aside));
        constexpr int kLost = 20;
        for (int i = 0; i < kLost; ++i) {
            const QByteArray answered =
                answer(i % 2 == 0 ? statement(Shape::MissingWordInsert, {QStringLiteral("away %1").arg(i)})
                                  : statement(Shape::NewWordInsert, {QStringLiteral("&H4E00"), QStringLiteral("yi1")}));
            QVERIFY2(isFault(answered, "Server") && answered.contains("could not be opened"), answered.constData());
            if (i == 0)
                QTRY_VERIFY2((log += QString::fromUtf8(running.program.readAllStandardError())).contains(lost),
                             qPrintable(log));
        }
        const QStringList refusedAway{QStringLiteral("DELETE FROM missingwords"),
                                      statement(Shape::NewWordInsert, {QStringLiteral("yi"), QStringLiteral("yi1")})};
        QVERIFY(QFile::rename(aside, running.path));
        const QStringList refusedBack{statement(Shape::NewTranslationInsert, {QStringLiteral("one"), qint64(99)}),
                                      statement(Shape::CharacterReserve, {QStringLiteral("2030-01-01"), qint64(99)})};
        for (const QString& refused : refusedAway + refusedBack) {
            const QByteArray answered = answer(refused);
            QVERIFY2(isFault(answered, "Client"), answered.constData());
        }
        QVERIFY(isAnswered(answer(statement(Shape::MissingWordInsert, {QStringLiteral("back")}))));

        running.program.terminate();
        QVERIFY(running.program.waitForFinished(30000));
        log += QString::fromUtf8(running.program.readAllStandardError());
        const QStringList counted = log.split(QLatin1Char('\n')).filter(QStringLiteral("a change could not"));
        QVERIFY2(counted.size() == 2 && counted[0].contains(lost)
                     && counted[1].contains(QStringLiteral("(%1 such lines in the last").arg(kLost - 1)),
                 qPrintable(log));
        for (const char* refusal : {"not one this service runs", "nothing was stored", "has no new word", "no row"})
            QVERIFY2(!log.contains(QLatin1String(refusal)), qPrintable(log));
    }

    // While contributors upload animations, the admin adds an index, then a
    // trigger that records each upload, with the sqlite3 shell. The service
    // keeps each upload's statement prepared on every worker's connection
    // from one request to the next: every upload is still answered, each
    // sent after the trigger was made is recorded by it, whichever worker
    // ran it, and the uploads' tally still counts every uploaded row.
    void anAdminChangesTheSchemaWhileUploadsGoOn()
    {
        constexpr int kUploaders = 4;
        constexpr int kEach = 500; // characters for each, far more than it uploads
        RunningService running({}, kUploaders * kEach);
        QVERIFY2(running.ok(), qPrintable(running.said));
        const QString page = strokes::AnimationPage::wrap(QStringLiteral("#1PR:10,20;"));
        std::atomic<bool> triggerMade{false};
        std::mutex sentMutex;
        QSet<QString> sentAfter;
        Contributors uploaders(running.port, kUploaders, [&](int c, int n) {
            const qint64 nummer = RunningService::kFirstCharacter + qint64{c} * kEach + n;
            const QString name = QString::number(nummer);
            if (triggerMade) {
                const std::lock_guard lock(sentMutex);
                sentAfter.insert(name);
            }
            const QString upload = webservice::serviceStatement(webservice::Shape::AnimationUpload,
                                                                {QStringLiteral("2026-01-01"), QStringLiteral("Ann"),
                                                                 QStringLiteral("2026-01-01 10:00:00"), page, nummer})
                                       ->text();
            return Contributors::Change{name,
                                        servicetest::post(servicetest::envelope({upload}), "Connection: close\r\n")};
        });
        QString said;
        QVERIFY(uploaders.answerMore(100));
        QVERIFY2(shell(running.path, {QStringLiteral("CREATE INDEX admin_madeby ON chinese (madeby)")}, &said),
                 qPrintable(said));
        QVERIFY(uploaders.answerMore(100));
        QVERIFY2(shell(running.path,
                       {QStringLiteral("CREATE TABLE admin_record (nummer INTEGER)"),
                        QStringLiteral("CREATE TRIGGER admin_recorded AFTER UPDATE OF strokes ON chinese BEGIN "
                                       "INSERT INTO admin_record VALUES (NEW.nummer); END")},
                       &said),
                 qPrintable(said));
        triggerMade = true;
        QVERIFY(uploaders.answerMore(200));
        uploaders.stop();
        QVERIFY2(uploaders.failed().isEmpty(), qPrintable(uploaders.failed().join(QLatin1Char('\n'))));

        const std::optional<QString> out =
            shell(running.path, {QStringLiteral("SELECT nummer FROM admin_record")}, &said);
        QVERIFY2(out, qPrintable(said));
        const QStringList lines = out->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QSet<QString> recorded(lines.begin(), lines.end());
        const QSet<QString> answeredAfter = sentAfter & uploaders.answered();
        QVERIFY2(answeredAfter.size() >= 150, qPrintable(QString::number(answeredAfter.size())));
        QVERIFY2(recorded.contains(answeredAfter) && uploaders.answered().contains(recorded),
                 qPrintable(QStringLiteral("%1 of the %2 uploads sent after the trigger are recorded, %3 in all")
                                .arg((answeredAfter & recorded).size())
                                .arg(answeredAfter.size())
                                .arg(recorded.size())));

        const std::optional<QString> tallied =
            shell(running.path,
                  {QString::fromStdString(
                      "SELECT (SELECT sum(bytes) FROM chinese_uploaded_seconds) = (SELECT sum("
                      + service::sql::animationBytes("teckenkod", "forenklaform", "traditionellform",
                                                     "kinesisktradikal", "taken", "madeby", "strokes")
                      + ") FROM chinese WHERE uploaded IS NOT NULL), (SELECT count(*) FROM chinese WHERE uploaded IS "
                        "NOT NULL)")},
                  &said);
        QVERIFY2(tallied, qPrintable(said));
        QCOMPARE(tallied->trimmed(), QStringLiteral("1|%1").arg(uploaders.answered().size()));
    }

    // While contributors post words: reads, a backup and a change made with
    // the sqlite3 shell, then the service killed.
    void anAdminReadsBacksUpAndChangesTheFileWhileTheServiceWrites()
    {
        const QString unwanted = QStringLiteral("deleted by the admin");
        const QString added = QStringLiteral("added by the admin");
        RunningService running({unwanted});
        QVERIFY2(running.ok(), qPrintable(running.said));
        const QString& path = running.path;
        QVERIFY(isAnswered(servicetest::exchange(running.port, kReading)));
        Contributors contributors(running.port, 4);
        QString said;

        for (int read = 0; read < 3; ++read) {
            QVERIFY(contributors.answerMore(40));
            const QSet<QString> before = contributors.answered();
            const std::optional<QSet<QString>> words = wordsIn(path, &said);
            QVERIFY2(words, qPrintable(said));
            QVERIFY2(words->contains(before), qPrintable(QStringLiteral("read %1: %2 of %3 answered words")
                                                             .arg(read)
                                                             .arg((before & *words).size())
                                                             .arg(before.size())));
        }

        // Both ways of her guide: the shell's backup, and a copy made in one
        // reading.
        const QString copy = running.dir.filePath(QStringLiteral("copy.db"));
        for (const QString& backup : {QStringLiteral(".backup '%1'"), QStringLiteral("VACUUM INTO '%1'")}) {
            QVERIFY(contributors.answerMore(40));
            const QSet<QString> before = contributors.answered();
            QFile::remove(copy);
            QVERIFY2(shell(path, {backup.arg(copy)}, &said), qPrintable(said));
            const std::optional<QString> copyChecked = shell(copy, {QStringLiteral("PRAGMA integrity_check")}, &said);
            QVERIFY2(copyChecked, qPrintable(said));
            QCOMPARE(copyChecked->trimmed(), QStringLiteral("ok"));
            const std::optional<QSet<QString>> copied = wordsIn(copy, &said);
            QVERIFY2(copied, qPrintable(said));
            QVERIFY2(copied->contains(before),
                     qPrintable(QStringLiteral("%1: the copy holds %2 of %3 answered words")
                                    .arg(backup.section(QLatin1Char(' '), 0, 0),
                                         QString::number((before & *copied).size()), QString::number(before.size()))));
        }

        QVERIFY(contributors.answerMore(40));
        QVERIFY2(shell(path,
                       {QStringLiteral("DELETE FROM missingwords WHERE word = '%1'").arg(unwanted),
                        QStringLiteral("INSERT INTO missingwords (word) VALUES ('%1')").arg(added)},
                       &said),
                 qPrintable(said));
        QVERIFY(contributors.answerMore(40));
        contributors.stop();
        QVERIFY2(contributors.failed().isEmpty(), qPrintable(contributors.failed().join(QLatin1Char('\n'))));

        running.program.kill();
        QVERIFY(running.program.waitForFinished());
        const std::optional<QString> checked = shell(path, {QStringLiteral("PRAGMA integrity_check")}, &said);
        QVERIFY2(checked, qPrintable(said));
        QCOMPARE(checked->trimmed(), QStringLiteral("ok"));
        const std::optional<QSet<QString>> words = wordsIn(path, &said);
        QVERIFY2(words, qPrintable(said));
        QSet<QString> expected = contributors.answered();
        expected.insert(added);
        QVERIFY2(*words == expected, qPrintable(QStringLiteral("the file holds %1 of %2 answered words, %3 in all")
                                                    .arg((expected & *words).size())
                                                    .arg(expected.size())
                                                    .arg(words->size())));
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestServiceAdminAccess>(argc, argv);
}
#include "admin_access_test.moc"
