// The message board store on a scratch database, the two board messages a
// student gets, the storing of students' and the teacher's posts, what one
// connection may ask of the board, and a full board that moves its oldest
// posts into the file's archive.
#include "ClassroomTestSupport.h"

#include "chat/classroom/BoardPosts.h"
#include "chat/classroom/BoardService.h"
#include "chat/classroom/BoardStore.h"
#include "chat/common/BoardDraft.h"
#include "chat/common/BoardRows.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/Framer.h"
#include "chat/protocol/Limits.h"
#include "platform/Database.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace chat::classroom;
using namespace chat::common;
namespace code = chat::protocol::code;
using chat::protocol::kBoardRequestIntervalMs;
using chat::protocol::kMaxBoardPostsPerMinute;
using classroomtest::FakeRoster;
using classroomtest::FakeTransport;

namespace {

const QDate kDay(2024, 5, 17);

// "你好" as code items, an English word and a pinyin letter with its tone.
QString chineseHello()
{
    return code::codeItem(u'\u4F60') + code::codeItem(u'\u597D');
}
QString mixed()
{
    return chineseHello() + code::wordItem(u"Hello; World", false) + code::letterItem(u'a') + code::toneItem(u'3');
}

// Each test gets a fresh board file in a temporary directory, a fake transport that records the
// bytes sent to each socket, and a fake roster of three students. The service reads its day and
// its millisecond clock from the fixture, so pacing moves only when a test advances m_now.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // On failure error holds the reason, and the assertion below prints it.
        m_store = BoardStore::open(m_dir.filePath("MsgBoard.mdb"), &error);
        ASSERT_TRUE(m_store) << error.toStdString();
        // Three connected places, sockets 0 to 2, matching the three nicks of the roster; the
        // tests use no other socket.
        m_transport.count = 3;
        m_roster.nicks = {{0, "Anna"}, {1, "Bo"}, {2, "Cy"}};
        m_service = std::make_unique<BoardService>(*m_store, m_transport, m_roster);
        m_service->setToday([] { return kDay; });
        // m_now starts at 0, so the first request on any socket falls at time 0 and later ones are
        // paced from there.
        m_service->setClock([this] { return m_now; });
    }

    // What a student's client takes out of the two board messages, framed
    // as they arrive; asked after the interval that paces requests.
    std::pair<std::vector<BoardRow>, std::vector<BoardRow>> boardSeenBy(int socket)
    {
        // The clock moves one pacing interval first, so an earlier request on the same socket
        // cannot hold this one back; without it, a second call in the same interval would find
        // nothing sent yet.
        m_now += kBoardRequestIntervalMs;
        m_service->fill(socket);
        // A frame limit far above any board these tests build, so size never refuses a message
        // here.
        chat::protocol::Framer framer(64 * 1024 * 1024);
        QList<chat::protocol::Message> messages;
        EXPECT_TRUE(framer.feed(m_transport.take(socket), messages));
        chat::protocol::Message tail;
        // A trailing piece that feed kept back is appended too, so the count below sees every byte
        // the service sent.
        if (framer.takeTail(tail))
            messages.append(tail);
        // A board is expected as exactly two messages, subjects then replies; anything else is
        // recorded as a failure and empty vectors are returned.
        EXPECT_EQ(messages.size(), 2);
        if (messages.size() != 2)
            return {};
        return {parseSubjects(QString::fromUtf8(messages[0].text)), parseReplies(QString::fromUtf8(messages[1].text))};
    }

    QTemporaryDir m_dir;
    std::unique_ptr<BoardStore> m_store;
    FakeTransport m_transport;
    FakeRoster m_roster;
    std::unique_ptr<BoardService> m_service;
    qint64 m_now = 0;
};

// Each board starts with one subjects message, so counting its marker counts whole boards sent.
int boardsSent(const QByteArray& bytes)
{
    return int(bytes.count("\x01msgarray1"));
}

TEST_F(BoardTest, AnEmptyBoardIsTheTwoWordsAlone)
{
    m_service->fill(0);
    // Nothing stored still sends both messages, each holding only its marker word and the end
    // mark.
    EXPECT_EQ(m_transport.take(0), QByteArray("\x01msgarray1\r\x01msgarray2\r"));
}

TEST_F(BoardTest, RowsTravelWithTheirClosingEmptyRow)
{
    const auto subject = m_store->addSubject("h", "m", kDay);
    const auto reply = m_store->addReply(*subject, "\x02Re.:", "r", kDay);
    ASSERT_TRUE(subject && reply);
    const QString s = QString::number(*subject);
    const QString r = QString::number(*reply);
    // A subject row is its id, then 0x0E before the heading, 0x0F before the message and 0x10 to
    // close; the list ends with an empty row, 0x0E 0x0F 0x10.
    EXPECT_EQ(subjectsMessage(postsOf(m_store->subjects())),
              ("\x01msgarray1" + s + "\x0eh\x0fm\x10\x0e\x0f\x10\r").toUtf8());
    // A reply row is its subject's id, heading, message, 0x10, its own id, then 0x11; the closing
    // empty row carries 0x11 as well.
    EXPECT_EQ(repliesMessage(postsOf(m_store->replies())),
              ("\x01msgarray2" + s + "\x0e\x02Re.:\x0fr\x10" + r + "\x11\x0e\x0f\x10\x11\r").toUtf8());
}

TEST_F(BoardTest, PostsComeBackWholeAsWrittenWithSemicolonsControlsAndChinese)
{
    struct Case {
        QString heading, message, storedHeading, storedMessage;
    } cases[] = {
        {chineseHello(), mixed(), chineseHello(), mixed()},
        {code::wordItem(u"a;b;c"), code::wordItem(u"msgarray2;"), code::wordItem(u"a;b;c"),
         code::wordItem(u"msgarray2;")},
        // Controls that would end or split a row are not kept.
        {"x\r\ny\x01z", "p\x0eq\x0fr\x10s\x11t\x05u", "xyz", "pqrstu"},
        {code::wordItem(u"UPPER Case"), "", code::wordItem(u"UPPER Case"), ""},
    };
    // Subjects are stored in the order of the cases, so index i of what comes back matches case i.
    for (const Case& c : cases)
        ASSERT_TRUE(m_store->addSubject(c.heading, c.message, kDay));
    const auto [subjects, replies] = boardSeenBy(0);
    ASSERT_EQ(subjects.size(), std::size(cases));
    // The third case expects CR, LF, 0x01 and the row marks 0x0E to 0x11 to be dropped from what
    // is stored, while the other cases come back unchanged.
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        EXPECT_EQ(subjects[i].heading, cases[i].storedHeading) << i;
        EXPECT_EQ(subjects[i].message, cases[i].storedMessage) << i;
    }
    EXPECT_TRUE(replies.empty());
}

TEST_F(BoardTest, AFullBoardReadsBackInOrderAndStillTakesTheTeachersPost)
{
    // Half the row bound: kPosts subjects plus kPosts replies use every row the board allows.
    constexpr int kPosts = chat::protocol::kMaxBoardRows / 2;
    QStringList headings;
    for (int i = 0; i < kPosts; ++i) {
        headings << code::wordItem(QStringLiteral("Post %1;").arg(i), false) + chineseHello();
        ASSERT_TRUE(m_service->postSubject(headings.last(), mixed()));
    }
    // The front subject is the oldest; every reply below goes under it.
    const auto subject = m_store->subjects().front().id;
    for (int i = 0; i < kPosts; ++i)
        ASSERT_TRUE(m_service->postReply(subject, "\x02Re.:" + code::wordItem(QString::number(i)), mixed()));

    {
        // The braces scope these names, so the same names can hold the second board below.
        const auto [subjects, replies] = boardSeenBy(1);
        ASSERT_EQ(subjects.size(), std::size_t(kPosts));
        ASSERT_EQ(replies.size(), std::size_t(kPosts));
        for (int i = 0; i < kPosts; ++i) {
            ASSERT_EQ(subjects[std::size_t(i)].heading, headings[i]);
            ASSERT_EQ(subjects[std::size_t(i)].message, mixed());
            ASSERT_EQ(replies[std::size_t(i)].first, QString::number(subject));
            ASSERT_EQ(replies[std::size_t(i)].heading, "\x02Re.:" + code::wordItem(QString::number(i)));
        }
        // Ids grow with each post, so the oldest subject has the smallest.
        EXPECT_LT(subjects.front().first.toLongLong(), subjects.back().first.toLongLong());
    }

    // The board is at its bound: the oldest subject, with all its replies,
    // makes room for the teacher's post.
    QString error;
    // At the bound this post has to move rows: the oldest subject goes with all kPosts replies,
    // since they all hang under it. That frees kPosts + 1 rows, so the board ends with kPosts
    // subjects and no replies.
    ASSERT_TRUE(m_service->postSubject(code::wordItem(u"One more"), mixed(), &error)) << error.toStdString();
    const auto [subjects, replies] = boardSeenBy(1);
    ASSERT_EQ(subjects.size(), std::size_t(kPosts));
    // headings[0] went to the archive, so the second post is now the oldest.
    EXPECT_EQ(subjects.front().heading, headings[1]);
    EXPECT_EQ(subjects.back().heading, code::wordItem(u"One more"));
    EXPECT_TRUE(replies.empty());
}

TEST_F(BoardTest, RepliesNeedTwoPartMarksAndASubjectOnTheBoard)
{
    QStringList refused;
    QObject::connect(m_service.get(), &BoardService::postRefused, [&](const QString& t) { refused << t; });
    const auto subject = m_store->addSubject("h", "m", kDay);
    ASSERT_TRUE(subject);
    const QString id = QString::number(*subject);
    // The argument of reply() is a subject id, then 0x05, the heading, 0x05 and the message. A
    // third mark is allowed and is dropped from the stored message; one mark alone is ignored
    // without a word.
    struct Case {
        QString argument;
        bool stored;
        const char* told; // what the writer and the teacher hear; nothing when empty
    } cases[] = {
        {id
             + "\x05head\x05"
               "body\x05more",
         true, ""},
        {id + "\x05only one mark", false, ""},
        {"1 or 1=1\x05h\x05m", false, "names no subject"},
        {QString::number(*subject + 1) + "\x05h\x05m", false, "not on the board"},
        {"0\x05h\x05m", false, "not on the board"},
        {"-" + id + "\x05h\x05m", false, "not on the board"},
    };
    for (const Case& c : cases) {
        refused.clear();
        m_transport.take(0);
        // A minute between cases, so no case is refused for posting too often.
        m_now += 60 * 1000; // the rate bound is not what is tried here
        m_service->reply(0, c.argument);
        const QByteArray heard = m_transport.take(0);
        // For a silent case refused stays empty; value(0) then gives an empty string, and
        // contains("") holds, so the next check passes without a message.
        EXPECT_EQ(refused.size(), *c.told ? 1 : 0) << c.argument.toStdString();
        EXPECT_TRUE(refused.value(0).contains(c.told)) << c.argument.toStdString();
        // What the writer on socket 0 heard carries the same reason; when nothing is told, nothing
        // at all is sent.
        EXPECT_TRUE(*c.told ? heard.contains(c.told) : heard.isEmpty()) << c.argument.toStdString();
    }
    const auto replies = m_store->replies();
    // Only the first case is stored.
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].subjectId, *subject);
    EXPECT_EQ(replies[0].heading, "head");
    EXPECT_EQ(replies[0].message, "bodymore");

    // The teacher's reply is held to the same rule.
    QString error;
    // postReply is refused for an id past the stored subject with the same reason a student gets.
    EXPECT_FALSE(m_service->postReply(*subject + 1, "h", "m", &error));
    EXPECT_TRUE(error.contains("not on the board")) << error.toStdString();
    EXPECT_EQ(m_store->replies().size(), 1u);
}

TEST_F(BoardTest, RepliesStoredUnderNoSubjectAreSentToNobody)
{
    const auto subject = m_store->addSubject("h", "m", kDay);
    ASSERT_TRUE(subject && m_store->addReply(*subject, "\x02Re.:", "kept", kDay));
    // As an older server stored them: under a subject that never was.
    auto writer = platform::Database::open(m_dir.filePath("MsgBoard.mdb"), nullptr);
    ASSERT_TRUE(writer);
    // A subject id that was never stored, zero and NULL: three orphans beside the one kept reply.
    for (const QVariant& subjectId : {QVariant(*subject + 7), QVariant(0), QVariant()})
        ASSERT_TRUE(writer
                        ->run("INSERT INTO reply (subjectid, heading, message, \"date\") VALUES (?, ?, ?, ?)",
                              {subjectId, "\x02Re.:", "orphan", "2024-05-17"})
                        .isActive());
    // The rows were written through another connection, so the service is told to read the file
    // again.
    m_service->reload();
    const auto [subjects, replies] = boardSeenBy(0);
    ASSERT_EQ(subjects.size(), 1u);
    // Only the reply under a subject on the board is sent.
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].message, "kept");
}

TEST_F(BoardTest, PostsAreCountedPerConnectionWhateverItsName)
{
    QStringList refused;
    QObject::connect(m_service.get(), &BoardService::postRefused, [&](const QString& t) { refused << t; });
    int i = 0;
    // i runs across all calls, so every post has its own heading.
    auto post = [&](int socket) {
        m_service->heading(socket, code::wordItem(QStringLiteral("Post %1").arg(i++)));
        m_service->message(socket, "m");
    };
    for (int n = 0; n < kMaxBoardPostsPerMinute; ++n) {
        post(0);
        // Each post is followed by a rename, so a count kept by name would never fill.
        m_roster.nicks[0] = QStringLiteral("Anna%1").arg(n); // a rename after every post
    }
    post(0);
    ASSERT_EQ(refused.size(), 1);
    // The refusal names the connection's present nick, the one set after the last post it was
    // allowed.
    EXPECT_TRUE(refused[0].contains(QStringLiteral("Anna%1").arg(kMaxBoardPostsPerMinute - 1)));
    post(1); // another student's count is its own

    // A minute on, the connection may post again; a new student on a place
    // whose count is full may post at once.
    m_now += 60 * 1000;
    post(0);
    for (int n = 0; n < kMaxBoardPostsPerMinute; ++n)
        post(2);
    // A new join value for place 2 stands for a new student there, whose count starts from
    // nothing.
    m_roster.joins[2] = 99;
    post(2);
    EXPECT_EQ(refused.size(), 1);
    // Stored: kMaxBoardPostsPerMinute from socket 0, one from socket 1, one more from socket 0
    // after the minute, kMaxBoardPostsPerMinute from socket 2 and one from its new student, which
    // makes twice the bound plus three.
    EXPECT_EQ(m_store->subjects().size(), std::size_t(2 * kMaxBoardPostsPerMinute + 3));
}

TEST_F(BoardTest, AConnectionGetsOneBoardAnIntervalAndOneRequestWaits)
{
    m_service->setBoardInterval(50);
    const QByteArray empty = "\x01msgarray1\r\x01msgarray2\r";
    // At time 0 the first request is answered and the other 99 fold into one waiting request, so
    // socket 0 receives one empty board.
    for (int n = 0; n < 100; ++n)
        m_service->fill(0);
    m_service->fill(1); // another student is paced on its own
    EXPECT_EQ(m_transport.take(0), empty);
    EXPECT_EQ(boardsSent(m_transport.take(1)), 1);

    // The waiting request is answered when the interval ends, with the board
    // as it is then; a rename keeps the pace.
    ASSERT_TRUE(m_service->postSubject(code::wordItem(u"New"), "m"));
    m_roster.nicks[0] = "Renamed";
    m_now += 50;
    // waitUntil runs the event loop, which lets the service's timer answer the waiting request.
    ASSERT_TRUE(chattest::waitUntil([&] { return !m_transport.sent[0].isEmpty(); }));
    const QByteArray answer = m_transport.take(0);
    EXPECT_EQ(boardsSent(answer), 1);
    EXPECT_TRUE(answer.contains(code::wordItem(u"New").toUtf8()));
    m_service->fill(0);
    // The interval has just been used, so this request waits and nothing goes out now.
    EXPECT_TRUE(m_transport.take(0).isEmpty());

    // A student who leaves takes the waiting request along: the next
    // student on the place is not sent it, and is paced afresh.
    m_service->forget(0);
    m_roster.joins[0] = 77;
    // Socket 1 was last answered at 0 and the clock reads 50, so this request is answered at once;
    // the next one waits until 100.
    m_service->fill(1);
    m_service->fill(1); // waits for longer than the request that left
    m_now += 50;
    // sent holds the chunks sent to each socket; joining them counts boards across them.
    ASSERT_TRUE(chattest::waitUntil([&] { return boardsSent(m_transport.sent[1].join()) == 2; }));
    EXPECT_TRUE(m_transport.sent[0].isEmpty());
    m_service->fill(0);
    EXPECT_EQ(boardsSent(m_transport.take(0)), 1);
}

TEST_F(BoardTest, BoardsArePaidFromABudgetOfTheirOwnAndRequestsPastItAreAnsweredOnceWhenItAllows)
{
    // The board is made bigger than the burst budget, so a single board outgrows it.
    classroomtest::fillBoardPastTheBurst(m_dir.filePath("MsgBoard.mdb"));
    m_service->reload();
    // A 1 ms interval, so the byte budget paces the requests here and the interval never does.
    m_service->setBoardInterval(1);

    // A script asks ten times every 100 ms of a minute, renaming halfway.
    m_service->fill(0);
    const qint64 board = m_transport.sentBytes[0];
    ASSERT_GT(board, chat::protocol::kBoardBurstBytes);
    for (int step = 1; step <= 600; ++step) {
        // Step times run from 100 to 60,000 ms: one minute of ten requests each 100 ms.
        m_now = step * 100;
        for (int n = 0; n < 10; ++n)
            m_service->fill(0);
        if (step == 300)
            m_roster.nicks[0] = "Renamed";
        // A short wait lets answers held back on the timer go out between steps.
        QTest::qWait(1);
    }
    const qint64 sent = m_transport.sentBytes[0];
    // At most the burst, one board past it and the minute's refill; and
    // answered as the budget allows.
    EXPECT_LE(sent, chat::protocol::kBoardBurstBytes + board + 60 * chat::protocol::kBoardBytesPerSecond);
    EXPECT_GE(boardsSent(m_transport.take(0)), 2);
    // Nothing of it is charged to the relay budget, which paces her lines.
    EXPECT_EQ(m_transport.charged[0], 0);

    // Another student is paced on her own: her board goes at once.
    m_service->fill(1);
    EXPECT_EQ(boardsSent(m_transport.take(1)), 1);
}

TEST_F(BoardTest, EachConnectionsHeadingWaitsForItsOwnMessage)
{
    // Headings on sockets 0 and 1 wait side by side; each is stored when its own socket's message
    // comes, in the order of the messages.
    m_service->heading(0, "A-heading");
    m_service->heading(1, "B-heading");
    m_service->message(1, "B-message");
    m_service->message(0, "A-message");
    m_service->message(2, "C-message"); // no heading of its own: nothing stored
    const auto subjects = m_store->subjects();
    ASSERT_EQ(subjects.size(), 2u);
    EXPECT_EQ(subjects[0].heading, "B-heading");
    EXPECT_EQ(subjects[0].message, "B-message");
    // The date is the fixture's day, as text.
    EXPECT_EQ(subjects[0].date, "2024-05-17");
    EXPECT_EQ(subjects[1].heading, "A-heading");
    EXPECT_EQ(subjects[1].message, "A-message");

    // A student who leaves takes an unfinished heading along.
    m_service->heading(2, "C-heading");
    m_service->forget(2);
    m_service->message(2, "C-message");
    EXPECT_EQ(m_store->subjects().size(), 2u);
}

TEST_F(BoardTest, APostLongerThanAComposeBoxIsRefusedAndTheTeacherTold)
{
    QStringList refused;
    QObject::connect(m_service.get(), &BoardService::postRefused, [&](const QString& t) { refused << t; });
    QString full;
    // kMaxCharacters code items, the most a compose box holds; the teacher's post of that length
    // is taken.
    for (int i = 0; i < BoardDraft::kMaxCharacters; ++i)
        full += code::codeItem(u'\u4F60');
    EXPECT_TRUE(m_service->postSubject(full, full));

    // One character past the bound, so socket 0's post is refused and the teacher is told with the
    // sender's nick.
    m_service->heading(0, full + code::codeItem(u'\u597D'));
    m_service->message(0, "m");
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains("Anna"));
    QString error;
    // A word item of 2000 characters makes a reply the teacher's own post is refused for, with a
    // reason in error.
    EXPECT_FALSE(m_service->postReply(1, "h", code::wordItem(QString(2000, 'x')), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(m_store->subjects().size(), 1u);
    EXPECT_TRUE(m_store->replies().empty());
}

TEST_F(BoardTest, ANewPostIsInTheNextRequestsBoard)
{
    // The spy counts boardChanged once for each stored post.
    QSignalSpy changed(m_service.get(), &BoardService::boardChanged);
    m_service->fill(0);
    m_transport.take(0);
    m_service->heading(1, "h");
    m_service->message(1, "m");
    EXPECT_EQ(changed.count(), 1);
    // boardSeenBy moves the clock an interval on, so the earlier request does not hold this one
    // back.
    EXPECT_EQ(boardSeenBy(0).first.size(), 1u);
}

TEST(BoardFile, PostsSurviveReopeningTheFile)
{
    QTemporaryDir dir;
    {
        // The inner scope closes the store before the file is opened again.
        auto store = BoardStore::open(dir.filePath("MsgBoard.mdb"));
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->addSubject(chineseHello(), mixed(), kDay));
    }
    auto again = BoardStore::open(dir.filePath("MsgBoard.mdb"));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->subjects().size(), 1u);
    EXPECT_EQ(again->subjects()[0].message, mixed());
}

// A board file filled as the store fills it, through a connection of its
// own, in one transaction.
class BoardFileWriter {
public:
    using Key = std::pair<qint64, qint64>; // subjectid, replyid (0 for a subject)

    // A connection of its own with a transaction opened at once; its rows are committed only when
    // the writer is destroyed.
    explicit BoardFileWriter(const QString& path) : m_db(platform::Database::open(path, nullptr))
    {
        EXPECT_TRUE(m_db && m_db->run("BEGIN").isActive());
    }
    ~BoardFileWriter() { m_db->run("COMMIT"); }

    qint64 subject(const QString& text)
    {
        // Heading and message both carry text, so a subject counts twice its text's length.
        return insert("INSERT INTO subjects (heading, message, \"date\") VALUES (?, ?, ?)", {text, text, "2024-05-01"});
    }
    qint64 reply(const QVariant& subjectId, const QString& text)
    {
        // Reply headings take the same 0x02 "Re.:" prefix the service's replies use in these
        // tests.
        return insert("INSERT INTO reply (subjectid, heading, message, \"date\") VALUES (?, ?, ?, ?)",
                      {subjectId, "\x02Re.:" + text, text, "2024-05-02"});
    }
    void archived(int rows, const QString& text)
    {
        // Archive rows take subject ids -1, -2 and so on, so the prefilled rows can be told apart
        // from the moved ones, which keep their positive ids.
        for (int i = 0; i < rows; ++i)
            insert("INSERT INTO archive (subjectid, heading, message, \"date\") VALUES (?, ?, ?, ?)",
                   {-1 - i, text, text, "2024-04-01"});
    }

private:
    qint64 insert(const char* sql, const QVariantList& values)
    {
        // lastInsertId gives the ID of the row just made, the key callers keep.
        QSqlQuery q = m_db->run(sql, values);
        EXPECT_TRUE(q.isActive());
        return q.lastInsertId().toLongLong();
    }
    std::unique_ptr<platform::Database> m_db;
};
using Key = BoardFileWriter::Key;

// A post of the longest kind a compose box makes, and a short one.
QString longestText()
{
    // The longest compose box's worth of one code item.
    return QString(code::codeItem(u'\u963F')).repeated(BoardDraft::kMaxCharacters);
}
QString shortText(int i)
{
    return code::wordItem(QStringLiteral("Post %1").arg(i), false) + chineseHello();
}

std::set<Key> archiveOf(const QString& path, QString* firstHeading = nullptr)
{
    auto db = platform::Database::open(path, nullptr);
    std::set<Key> keys;
    // COALESCE gives a moved subject, whose replyid is NULL, the 0 a Key uses for subjects.
    QSqlQuery q = db->run("SELECT subjectid, COALESCE(replyid, 0), heading FROM archive ORDER BY ID");
    while (q.next()) {
        keys.insert({q.value(0).toLongLong(), q.value(1).toLongLong()});
        // Rows are read by ID, so the first heading kept is that of the oldest archive row.
        if (firstHeading && firstHeading->isEmpty())
            *firstHeading = q.value(2).toString();
    }
    return keys;
}

// Rows and UTF-8 bytes of heading and message, the sum the checks compare with kMaxBoardRows and
// kMaxBoardBytes.
std::pair<qint64, qint64> boardSize(const BoardStore& store)
{
    qint64 rows = 0;
    qint64 bytes = 0;
    for (const Subject& s : store.subjects()) {
        ++rows;
        bytes += s.heading.toUtf8().size() + s.message.toUtf8().size();
    }
    for (const Reply& r : store.replies()) {
        ++rows;
        bytes += r.heading.toUtf8().size() + r.message.toUtf8().size();
    }
    return {rows, bytes};
}

// The rows a board at its bound starts with.
struct Board {
    std::vector<qint64> subjects;
    std::vector<Key> replies; // subjectid, reply id
};

// Each subject with one reply, up to the row bound.
Board subjectsWithAReplyEach(BoardFileWriter& w)
{
    Board b;
    // kMaxBoardRows / 2 pairs of a subject and its reply fill the row bound exactly.
    for (int i = 0; i < chat::protocol::kMaxBoardRows / 2; ++i) {
        b.subjects.push_back(w.subject(shortText(i)));
        b.replies.push_back({b.subjects.back(), w.reply(b.subjects.back(), shortText(i))});
    }
    return b;
}

// The longest posts, up to the byte bound.
Board longestPosts(BoardFileWriter& w)
{
    Board b;
    const qint64 each = 2 * longestText().size();
    // Subjects are added while the running total stays within kMaxBoardBytes; with each at 1000
    // and a bound of 10,500, ten go in and an eleventh would pass it.
    for (qint64 bytes = each; bytes <= chat::protocol::kMaxBoardBytes; bytes += each)
        b.subjects.push_back(w.subject(longestText()));
    return b;
}

// The store on the board file at path (made when missing), filled through
// a writer of its own; the archive first holds `archived` rows of text.
std::unique_ptr<BoardStore> filledStore(const QString& path, const std::function<Board(BoardFileWriter&)>& fill,
                                        Board* board = nullptr, int archived = 0, const QString& text = {})
{
    // The store is opened first, so the file and its tables exist before the writer adds rows.
    auto store = BoardStore::open(path);
    EXPECT_TRUE(store);
    BoardFileWriter writer(path);
    // Archive rows go in before the board's rows, so they hold the lowest IDs and count as oldest.
    writer.archived(archived, text);
    const Board filled = fill(writer);
    if (board)
        *board = filled;
    // The writer is destroyed on return, which commits every row before the store is used.
    return store;
}

TEST(BoardArchive, AFullBoardMovesItsOldestPostsToTheArchiveAndStoresTheNewOne)
{
    using Post = std::function<std::optional<qint64>(BoardStore&, const Board&)>;
    const Post newSubject = [](BoardStore& s, const Board&) { return s.addSubject(shortText(-1), "m", kDay); };
    const struct Case {
        const char* name;
        std::function<Board(BoardFileWriter&)> fill;
        Post post;
        std::function<std::set<Key>(const Board&)> moved;
    } cases[] = {
        {"rows: a new subject", subjectsWithAReplyEach, newSubject,
         [](const Board& b) {
             // A new subject at the row bound moves the oldest subject together with its reply.
             return std::set<Key>{{b.subjects[0], 0}, b.replies[0]};
         }},
        {"rows: a reply to the oldest subject keeps it and moves the next", subjectsWithAReplyEach,
         [](BoardStore& s, const Board& b) { return s.addReply(b.subjects[0], "\x02Re.:", "r", kDay); },
         [](const Board& b) {
             // Moving subject 0 would take away the parent of the new reply, so the next oldest
             // subject and its reply move instead.
             return std::set<Key>{{b.subjects[1], 0}, b.replies[1]};
         }},
        {"rows: a reply to the subject that holds the board moves its oldest reply",
         [](BoardFileWriter& w) {
             Board b;
             b.subjects.push_back(w.subject(shortText(0)));
             // One subject with every other row as its replies; only its replies can make room.
             for (int i = 1; i < chat::protocol::kMaxBoardRows; ++i)
                 b.replies.push_back({b.subjects[0], w.reply(b.subjects[0], shortText(i))});
             return b;
         },
         [](BoardStore& s, const Board& b) { return s.addReply(b.subjects[0], "\x02Re.:", "r", kDay); },
         [](const Board& b) { return std::set<Key>{b.replies[0]}; }},
        {"rows: replies under no subject go first",
         [](BoardFileWriter& w) {
             Board b;
             // kMaxBoardRows - 3 subjects, two replies under no stored subject and one under
             // subject 5 fill the row bound.
             for (int i = 0; i < chat::protocol::kMaxBoardRows - 3; ++i)
                 b.subjects.push_back(w.subject(shortText(i)));
             for (const qint64 missing : {qint64(99999), qint64(0)})
                 b.replies.push_back({missing, w.reply(missing, shortText(int(missing)))});
             b.replies.push_back({b.subjects[5], w.reply(b.subjects[5], shortText(5))});
             return b;
         },
         newSubject,
         [](const Board& b) {
             return std::set<Key>{b.replies[0], b.replies[1]};
         }},
        {"bytes: the longest posts", longestPosts,
         [](BoardStore& s, const Board&) { return s.addSubject(longestText(), longestText(), kDay); },
         [](const Board& b) {
             // One more longest subject passes the byte bound, and the oldest subject alone makes
             // room.
             return std::set<Key>{{b.subjects[0], 0}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("MsgBoard.mdb");
        Board board;
        auto store = filledStore(path, c.fill, &board);
        ASSERT_TRUE(store);
        // The size at the bound, before the post.
        const auto full = boardSize(*store);
        const std::optional<qint64> id = c.post(*store, board);
        ASSERT_TRUE(id);

        const std::set<Key> moved = c.moved(board);
        // The checks are run on the live store, then again after the file is reopened.
        for (int reopen = 0; reopen < 2; ++reopen) {
            QString first;
            EXPECT_EQ(archiveOf(path, &first), moved);
            // The oldest moved heading is either a short post or a longest one, which begins with
            // its code item's text.
            EXPECT_TRUE(first.contains("Post") || first.startsWith("-27073:")) << first.toStdString();
            const auto [rows, bytes] = boardSize(*store);
            EXPECT_LE(rows, chat::protocol::kMaxBoardRows);
            EXPECT_LE(bytes, chat::protocol::kMaxBoardBytes);
            // Worked for the first case: one row in, two out, so the board ends one row below
            // where it started.
            EXPECT_EQ(rows, full.first + 1 - qint64(moved.size()));
            // The new post is the newest on the board; what moved is gone.
            std::set<Key> onBoard;
            for (const Subject& s : store->subjects())
                onBoard.insert({s.id, 0});
            for (const Reply& r : store->replies())
                onBoard.insert({r.subjectId, r.id});
            const auto subjects = store->subjects();
            const auto replies = store->replies();
            // The new id is the newest subject or the newest reply, whichever kind was posted.
            EXPECT_TRUE((!subjects.empty() && subjects.back().id == *id)
                        || (!replies.empty() && replies.back().id == *id));
            for (const Key& k : moved)
                EXPECT_FALSE(onBoard.count(k)) << k.first << " " << k.second;
            store.reset();
            store = BoardStore::open(path);
            ASSERT_TRUE(store);
        }
    }
}

TEST(BoardArchive, AnArchiveAtItsBoundLosesItsOldestRows)
{
    const struct Case {
        const char* name;
        int rows;
        QString text;
        std::function<Board(BoardFileWriter&)> fill;
        std::function<std::optional<qint64>(BoardStore&)> post;
        int moved;
        int lost;
    } cases[] = {
        {"rows", chat::protocol::kMaxBoardArchiveRows, shortText(0), subjectsWithAReplyEach,
         [](BoardStore& s) { return s.addSubject("h", "m", kDay); }, 2, 2},
        {"bytes", int(chat::protocol::kMaxBoardArchiveBytes / (2 * longestText().size())), longestText(), longestPosts,
         [](BoardStore& s) { return s.addSubject(longestText(), longestText(), kDay); }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("MsgBoard.mdb");
        Board board;
        auto store = filledStore(path, c.fill, &board, c.rows, c.text);
        ASSERT_TRUE(store);
        ASSERT_TRUE(c.post(*store));
        auto db = platform::Database::open(path, nullptr);
        // Count, total length, the largest negative subject id (the oldest prefilled row still
        // kept) and the largest id, which belongs to the moved subject.
        QSqlQuery q = db->run("SELECT COUNT(*), SUM(LENGTH(heading) + LENGTH(message)), "
                              "MAX(CASE WHEN subjectid < 0 THEN subjectid END), MAX(subjectid) FROM archive");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toLongLong(), c.rows + c.moved - c.lost);
        EXPECT_LE(q.value(0).toLongLong(), chat::protocol::kMaxBoardArchiveRows);
        EXPECT_LE(q.value(1).toLongLong(), chat::protocol::kMaxBoardArchiveBytes);
        // The oldest archived rows went (the first was -1), the ones just
        // moved are kept.
        EXPECT_EQ(q.value(2).toLongLong(), -1 - c.lost);
        EXPECT_EQ(q.value(3).toLongLong(), board.subjects[0]);
    }
}

TEST(BoardArchive, AMoveThatFailsStoresNothingAndMovesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("MsgBoard.mdb");
    auto store = filledStore(path, subjectsWithAReplyEach);
    ASSERT_TRUE(store);
    // An archive that takes no rows.
    auto db = platform::Database::open(path, nullptr);
    // The archive becomes a view, which takes no inserts, so moving rows fails.
    ASSERT_TRUE(db->run("DROP TABLE archive").isActive());
    ASSERT_TRUE(db->run("CREATE VIEW archive AS SELECT 1 AS subjectid, 2 AS replyid, 3 AS heading, 4 AS message, "
                        "5 AS \"date\"")
                    .isActive());
    const auto before = boardSize(*store);
    QString error;
    EXPECT_FALSE(store->addSubject("h", "m", kDay, &error));
    EXPECT_TRUE(error.contains("archive")) << error.toStdString();
    // The failed post leaves the board as it was: nothing moved, nothing added.
    EXPECT_EQ(boardSize(*store), before);
    EXPECT_EQ(store->subjects().front().heading, shortText(0));
}

TEST(BoardArchive, AFileFromBeforeTheArchiveGainsItWhenOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("MsgBoard.mdb");
    {
        // The board file as it stood before an archive table: subjects and replies alone.
        const platform::Schema older{{
            "CREATE TABLE subjects (ID INTEGER PRIMARY KEY AUTOINCREMENT, heading TEXT, message TEXT, \"date\" TEXT)",
            "CREATE TABLE reply (ID INTEGER PRIMARY KEY AUTOINCREMENT, subjectid INTEGER, heading TEXT, "
            "message TEXT, \"date\" TEXT)",
        }};
        ASSERT_TRUE(platform::Database::open(path, &older));
    }
    Board board;
    auto store = filledStore(path, subjectsWithAReplyEach, &board);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->addSubject("h", "m", kDay));
    // Opening the older file through BoardStore adds the archive, so the first post at the bound
    // can move the oldest subject and its reply.
    EXPECT_EQ(archiveOf(path), (std::set<Key>{{board.subjects[0], 0}, board.replies[0]}));
}

} // namespace
