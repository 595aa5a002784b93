// The students store on a scratch database: registration and log-in over a
// recording transport, results rows and the records viewer's report queries.
#include "ClassroomTestSupport.h"

#include "chat/classroom/LoginService.h"
#include "chat/classroom/StudentStore.h"
#include "chat/classroom/TestPanel.h"
#include "chat/protocol/Limits.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace chat::classroom;
using classroomtest::FakeRoster;
using classroomtest::FakeTransport;
using classroomtest::RecordingTestView;

namespace {

// Turns a C string into bytes, so replies compare as QByteArray with no text conversion.
QByteArray b(const char* s)
{
    return QByteArray(s);
}

// An STX goes before each of name, country and class, the marks the login service splits on.
QString registration(const QString& name, const QString& country, const QString& className)
{
    return QStringLiteral("\x02") + name + QStringLiteral("\x02") + country + QStringLiteral("\x02") + className;
}

// Each test gets its own scratch folder and students database. The login service is built over the
// store, the panel, the fake transport, the fake roster and the recording view, and the tests read
// their state back from them.
class StudentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        m_store = StudentStore::open(m_dir.filePath("students.mdb"), &error);
        ASSERT_TRUE(m_store) << error.toStdString();
        // The tests keep count above every socket number they use. The roster gives each socket a
        // nickname: socket 1's holds an apostrophe, and socket 2's only starts like socket 0's.
        m_transport.count = 4;
        m_roster.nicks = {{0, "Anna"}, {1, "O'Brien"}, {2, "anna2"}, {3, "Bo"}};
        m_login = std::make_unique<LoginService>(*m_store, m_panel, m_transport, m_roster, m_view);
    }

    // Registers through the login service and reads the id back: the reply begins with the eight
    // bytes of \x01yourid; and the rest is read as the number, 0 if it is none.
    qint64 registerOn(int socket, const QString& name = "Li Ming")
    {
        m_login->newStudentId(socket, registration(name, "China", "N/A"));
        const QByteArray reply = m_transport.take(socket);
        EXPECT_TRUE(reply.startsWith("\x01yourid;")) << reply.toStdString();
        return reply.mid(8).toLongLong();
    }

    // Declaration order matters. The view comes before the panel built on it, and the login
    // service comes last, so it is destroyed first, before everything it was given.
    QTemporaryDir m_dir;
    std::unique_ptr<StudentStore> m_store;
    FakeTransport m_transport;
    FakeRoster m_roster;
    RecordingTestView m_view;
    TestPanel m_panel{m_view};
    std::unique_ptr<LoginService> m_login;
};

TEST_F(StudentsTest, RegistrationStoresTheConnectionsNicknameAndSendsTheSavedId)
{
    // The id box text before the first STX is never taken for anything.
    m_login->newStudentId(0, QStringLiteral("999") + registration("Wang Fang", "Sweden", "3B"));
    const QByteArray reply = m_transport.take(0);
    ASSERT_TRUE(reply.startsWith("\x01yourid;"));
    const qint64 id = reply.mid(8).toLongLong();
    const auto row = m_store->findById(id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, "Wang Fang");
    // The nickname comes from the roster's entry for socket 0, not from the registration text.
    EXPECT_EQ(row->nickname, "Anna");
    EXPECT_EQ(row->country, "Sweden");
    EXPECT_EQ(row->className, "3B");

    // Two connections, two ids; the apostrophe is only text.
    const qint64 other = registerOn(1);
    EXPECT_NE(other, id);
    EXPECT_EQ(m_store->findById(other)->nickname, "O'Brien");
}

// With no STX the whole text is the class. The pieces after the first, second and third STX are
// name, country and class; a missing piece stays empty, and the class keeps the rest of the text,
// later STX marks included.
TEST_F(StudentsTest, RegistrationPiecesFollowTheSTXMarks)
{
    struct Case {
        QString argument;
        QString name, country, className;
    } cases[] = {
        {"3A", "", "", "3A"},
        {"x\x02"
         "3A",
         "", "", "3A"},
        {"x\x02Li\x02"
         "3A",
         "Li", "", "3A"},
        {"x\x02Li\x02"
         "China\x02"
         "3A\x02"
         "more",
         "Li", "China",
         "3A\x02"
         "more"},
    };
    int socket = 0;
    for (const Case& c : cases) {
        // Each case registers on its own socket under its own nickname, so neither the
        // one-registration-per-connection rule nor the known-nickname rule refuses it.
        m_roster.nicks[socket] = QStringLiteral("pieces%1").arg(socket);
        m_transport.count = socket + 1;
        m_login->newStudentId(socket, c.argument);
        const QByteArray reply = m_transport.take(socket);
        ASSERT_TRUE(reply.startsWith("\x01yourid;")) << c.argument.toStdString();
        const auto row = m_store->findById(reply.mid(8).toLongLong());
        EXPECT_EQ(row->name, c.name);
        EXPECT_EQ(row->country, c.country);
        EXPECT_EQ(row->className, c.className);
        ++socket;
    }
}

TEST_F(StudentsTest, RegistrationIsRefusedForAKnownNicknameAndOnASecondTry)
{
    registerOn(0);
    m_login->newStudentId(0, registration("Again", "China", "N/A"));
    // A nickname already registered is refused with wrongid2.
    EXPECT_EQ(m_transport.take(0), b("\x01wrongid2;\r"));

    // The same connection under a new nickname still registered once.
    m_roster.nicks[0] = "Anna-new";
    m_login->newStudentId(0, registration("Again", "China", "N/A"));
    EXPECT_EQ(m_transport.take(0), b("\x01wrongid2;\r"));

    // A new connection on that socket may.
    m_login->forget(0);
    m_login->newStudentId(0, registration("Again", "China", "N/A"));
    EXPECT_TRUE(m_transport.take(0).startsWith("\x01yourid;"));
}

TEST_F(StudentsTest, AnOverlongRegistrationSendsNoIdAndTellsTheTeacher)
{
    // The name is one character over kMaxStudentName: no reply goes out, the teacher gets one note
    // naming the connection's nickname, and nothing is stored.
    m_login->newStudentId(0, registration(QString(chat::protocol::kMaxStudentName + 1, 'x'), "China", "N/A"));
    EXPECT_TRUE(m_transport.take(0).isEmpty());
    ASSERT_EQ(m_view.notes.size(), 1);
    EXPECT_TRUE(m_view.notes[0].contains("Anna"));
    EXPECT_TRUE(m_store->nicknames().isEmpty());
}

TEST_F(StudentsTest, LogInAcceptsOnlyTheConnectionsOwnIdAsAWholeNumber)
{
    const qint64 anna = registerOn(0);
    const qint64 obrien = registerOn(1);
    const QString annaId = QString::number(anna);

    // Only the bare number is accepted, and only when it equals the id registered under the
    // connection's own nickname; an SQL tail, quotes, empty or non-numeric text and another
    // student's id are all refused.
    struct Case {
        int socket;
        QString argument;
        bool accepted;
    } cases[] = {
        {0, "1 or 1=1", false},
        {0, annaId + " or 1=1", false},
        {0, "'" + annaId + "'", false},
        {0, "", false},
        {0, "abc", false},
        {0, QString::number(obrien), false}, // another student's id
        {2, annaId, false},                  // "anna2" is not "Anna"
        {1, QString::number(obrien), true},  // a nickname with an apostrophe
        {0, annaId, true},
    };
    // Each reply is taken off the transport at once, so the next case sees only its own.
    for (const Case& c : cases) {
        m_login->studentId(c.socket, c.argument);
        EXPECT_EQ(m_transport.take(c.socket), c.accepted ? b("\x01green;\r") : b("\x01wrongid;\r"))
            << c.argument.toStdString();
    }
    // An accepted log-in puts the nickname and the id on the panel at that socket; socket 2,
    // refused each time, stays empty.
    EXPECT_EQ(m_panel.at(0).name, "Anna");
    EXPECT_EQ(m_panel.at(0).id, annaId);
    EXPECT_EQ(m_panel.at(1).name, "O'Brien");
    EXPECT_TRUE(m_panel.at(2).name.isEmpty());
    // Every answer, the ids sent at registration among them, is charged to
    // the asker's relay budget as any reply is.
    for (const int k : {0, 1, 2})
        EXPECT_EQ(m_transport.charged[k], m_transport.sentBytes[k]) << k;
}

TEST_F(StudentsTest, AnIdLoggedInOnAnotherConnectionIsRefusedUntilThatOneLeaves)
{
    const qint64 anna = registerOn(0);
    m_login->studentId(0, QString::number(anna));
    ASSERT_EQ(m_transport.take(0), b("\x01green;\r"));

    // The same nickname on another connection (the first one lost, the
    // server not yet told) may not take the id.
    m_roster.nicks[3] = "Anna";
    m_login->studentId(3, QString::number(anna));
    EXPECT_EQ(m_transport.take(3), b("\x01wrongid;\r"));

    // Only after the panel drops socket 0 and the roster forgets it is the id free for socket 3.
    m_panel.studentLeft(0);
    m_roster.nicks.erase(0);
    m_login->studentId(3, QString::number(anna));
    EXPECT_EQ(m_transport.take(3), b("\x01green;\r"));
}

TEST_F(StudentsTest, ResultsRowsAndReportsTakeHostileNamesAsText)
{
    const QString hostile = QStringLiteral("x' OR '1'='1");
    // The quote-laden name and nickname are stored as given, and each report below must find them
    // by exact text, never by a condition they spell.
    const auto evil = m_store->addStudent({hostile, "Robert'); DROP TABLE students;--", "SE", "N/A"});
    const auto plain = m_store->addStudent({"Plain", "plain", "SE", "N/A"});
    ASSERT_TRUE(evil && plain);
    const QDate day(2024, 3, 5);
    ASSERT_TRUE(m_store->addResults({{*evil, "List1", 1, 2, day, "Characters"},
                                     {*plain, "List1", 3, 0, day, "Random"},
                                     {*plain, "Verbs", 0, 5, day, "Pinyin /tone"}}));

    const auto byName = m_store->report(ReportBy::Name, hostile);
    ASSERT_TRUE(byName);
    ASSERT_EQ(byName->size(), 1u);
    EXPECT_EQ((*byName)[0].name, hostile);
    EXPECT_EQ((*byName)[0].date, "2024-03-05");
    // The first results row stores 1 and 2, and they come back as wrong and right.
    EXPECT_EQ((*byName)[0].wrong, 1);
    EXPECT_EQ((*byName)[0].right, 2);

    const auto byNick = m_store->report(ReportBy::Nickname, "Robert'); DROP TABLE students;--");
    ASSERT_TRUE(byNick);
    EXPECT_EQ(byNick->size(), 1u);
    // A string that reads as an always-true condition matches no name.
    EXPECT_EQ(m_store->report(ReportBy::Name, "' OR 1=1 --")->size(), 0u);

    const auto byTest = m_store->report(ReportBy::Test, "List1");
    ASSERT_EQ(byTest->size(), 2u);
    EXPECT_EQ((*byTest)[0].name, "Plain"); // ordered by name within the test
    EXPECT_EQ(m_store->report(ReportBy::Id, QString::number(*plain))->size(), 2u);

    QString error;
    // An id report needs a whole number: "1 or 1=1" fails with a reason instead of matching every
    // row.
    EXPECT_FALSE(m_store->report(ReportBy::Id, "1 or 1=1", &error));
    EXPECT_FALSE(error.isEmpty());

    EXPECT_EQ(m_store->testNames(), QStringList({"List1", "Verbs"}));
    // Both lists come back sorted and without repeats: "List1" is in two rows but listed once, and
    // "Plain" sorts before the name starting with x.
    EXPECT_EQ(m_store->names(), QStringList({"Plain", hostile}));
    // The stored total is the sum of the two counts, 1 + 2 = 3 for the first row, and the date is
    // stored as year-month-day text.
    QSqlQuery total = m_store->database().run("SELECT total, \"date\" FROM results ORDER BY rowid");
    ASSERT_TRUE(total.next());
    EXPECT_EQ(total.value(0).toInt(), 3);
    EXPECT_EQ(total.value(1).toString(), "2024-03-05");
}

// A file of plain text sits where the database should be: opening fails with a reason, and the
// same bytes are still there afterwards, so the failed open neither wrote to the file nor replaced
// it.
TEST(StudentsFile, AFileThatIsNotADatabaseIsAnErrorAndStaysAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("students.mdb");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all");
    f.close();
    QString error;
    EXPECT_FALSE(StudentStore::open(path, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), b("not a database at all"));
}

} // namespace
