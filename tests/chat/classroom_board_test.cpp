// The message board store on a scratch database, the two board messages a
// student gets, and the storing of students' and the teacher's posts.
#include "ClassroomTestSupport.h"

#include "chat/classroom/BoardPosts.h"
#include "chat/classroom/BoardService.h"
#include "chat/classroom/BoardStore.h"
#include "chat/common/BoardDraft.h"
#include "chat/common/BoardRows.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/Framer.h"
#include "chat/protocol/Limits.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace chat::classroom;
using namespace chat::common;
namespace code = chat::protocol::code;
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

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        m_store = BoardStore::open(m_dir.filePath("MsgBoard.mdb"), &error);
        ASSERT_TRUE(m_store) << error.toStdString();
        m_transport.count = 3;
        m_roster.nicks = {{0, "Anna"}, {1, "Bo"}, {2, "Cy"}};
        m_service = std::make_unique<BoardService>(*m_store, m_transport, m_roster);
        m_service->setToday([] { return kDay; });
    }

    // What a student's client takes out of the two board messages, framed
    // as they arrive.
    std::pair<std::vector<BoardRow>, std::vector<BoardRow>> boardSeenBy(int socket)
    {
        m_service->fill(socket);
        chat::protocol::Framer framer(64 * 1024 * 1024);
        QList<chat::protocol::Message> messages;
        EXPECT_TRUE(framer.feed(m_transport.take(socket), messages));
        chat::protocol::Message tail;
        if (framer.takeTail(tail))
            messages.append(tail);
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
};

TEST_F(BoardTest, AnEmptyBoardIsTheTwoWordsAlone)
{
    m_service->fill(0);
    EXPECT_EQ(m_transport.take(0), QByteArray("\x01msgarray1\r\x01msgarray2\r"));
}

TEST_F(BoardTest, RowsTravelWithTheirClosingEmptyRow)
{
    const auto subject = m_store->addSubject("h", "m", kDay);
    const auto reply = m_store->addReply(*subject, "\x02Re.:", "r", kDay);
    ASSERT_TRUE(subject && reply);
    const QString s = QString::number(*subject);
    const QString r = QString::number(*reply);
    EXPECT_EQ(subjectsMessage(postsOf(m_store->subjects())),
              ("\x01msgarray1" + s + "\x0eh\x0fm\x10\x0e\x0f\x10\r").toUtf8());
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
    for (const Case& c : cases)
        ASSERT_TRUE(m_store->addSubject(c.heading, c.message, kDay));
    const auto [subjects, replies] = boardSeenBy(0);
    ASSERT_EQ(subjects.size(), std::size(cases));
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        EXPECT_EQ(subjects[i].heading, cases[i].storedHeading) << i;
        EXPECT_EQ(subjects[i].message, cases[i].storedMessage) << i;
    }
    EXPECT_TRUE(replies.empty());
}

TEST_F(BoardTest, AFullBoardReadsBackInOrderAndTakesNoMore)
{
    constexpr int kPosts = chat::protocol::kMaxBoardRows / 2;
    QStringList headings;
    for (int i = 0; i < kPosts; ++i) {
        headings << code::wordItem(QStringLiteral("Post %1;").arg(i), false) + chineseHello();
        ASSERT_TRUE(m_service->postSubject(headings.last(), mixed()));
    }
    const auto subject = m_store->subjects().front().id;
    for (int i = 0; i < kPosts; ++i)
        ASSERT_TRUE(m_service->postReply(subject, "\x02Re.:" + code::wordItem(QString::number(i)), mixed()));

    QString error;
    EXPECT_FALSE(m_service->postSubject(code::wordItem(u"One more"), mixed(), &error));
    EXPECT_TRUE(error.startsWith("The board is full")) << error.toStdString();

    const auto [subjects, replies] = boardSeenBy(1);
    ASSERT_EQ(subjects.size(), std::size_t(kPosts));
    ASSERT_EQ(replies.size(), std::size_t(kPosts));
    for (int i = 0; i < kPosts; ++i) {
        ASSERT_EQ(subjects[std::size_t(i)].heading, headings[i]);
        ASSERT_EQ(subjects[std::size_t(i)].message, mixed());
        ASSERT_EQ(replies[std::size_t(i)].first, QString::number(subject));
        ASSERT_EQ(replies[std::size_t(i)].heading, "\x02Re.:" + code::wordItem(QString::number(i)));
    }
    EXPECT_LT(subjects.front().first.toLongLong(), subjects.back().first.toLongLong());
}

TEST_F(BoardTest, EachConnectionsHeadingWaitsForItsOwnMessage)
{
    m_service->heading(0, "A-heading");
    m_service->heading(1, "B-heading");
    m_service->message(1, "B-message");
    m_service->message(0, "A-message");
    m_service->message(2, "C-message"); // no heading of its own: nothing stored
    const auto subjects = m_store->subjects();
    ASSERT_EQ(subjects.size(), 2u);
    EXPECT_EQ(subjects[0].heading, "B-heading");
    EXPECT_EQ(subjects[0].message, "B-message");
    EXPECT_EQ(subjects[0].date, "2024-05-17");
    EXPECT_EQ(subjects[1].heading, "A-heading");
    EXPECT_EQ(subjects[1].message, "A-message");

    // A student who leaves takes an unfinished heading along.
    m_service->heading(2, "C-heading");
    m_service->forget(2);
    m_service->message(2, "C-message");
    EXPECT_EQ(m_store->subjects().size(), 2u);
}

TEST_F(BoardTest, RepliesNeedTwoPartMarksAndASubjectNumber)
{
    m_service->reply(0, "12\x05head\x05"
                        "body\x05more");
    m_service->reply(0, "12\x05only one mark");
    m_service->reply(0, "1 or 1=1\x05h\x05m");
    const auto replies = m_store->replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].subjectId, 12);
    EXPECT_EQ(replies[0].heading, "head");
    EXPECT_EQ(replies[0].message, "bodymore");
}

TEST_F(BoardTest, APostLongerThanAComposeBoxIsRefusedAndTheTeacherTold)
{
    QStringList refused;
    QObject::connect(m_service.get(), &BoardService::postRefused, [&](const QString& t) { refused << t; });
    QString full;
    for (int i = 0; i < BoardDraft::kMaxCharacters; ++i)
        full += code::codeItem(u'\u4F60');
    EXPECT_TRUE(m_service->postSubject(full, full));

    m_service->heading(0, full + code::codeItem(u'\u597D'));
    m_service->message(0, "m");
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains("Anna"));
    QString error;
    EXPECT_FALSE(m_service->postReply(1, "h", code::wordItem(QString(2000, 'x')), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(m_store->subjects().size(), 1u);
    EXPECT_TRUE(m_store->replies().empty());
}

TEST_F(BoardTest, ANewPostIsInTheNextRequestsBoard)
{
    QSignalSpy changed(m_service.get(), &BoardService::boardChanged);
    m_service->fill(0);
    m_transport.take(0);
    m_service->heading(1, "h");
    m_service->message(1, "m");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(boardSeenBy(0).first.size(), 1u);
}

TEST(BoardFile, PostsSurviveReopeningTheFile)
{
    QTemporaryDir dir;
    {
        auto store = BoardStore::open(dir.filePath("MsgBoard.mdb"));
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->addSubject(chineseHello(), mixed(), kDay));
    }
    auto again = BoardStore::open(dir.filePath("MsgBoard.mdb"));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->subjects().size(), 1u);
    EXPECT_EQ(again->subjects()[0].message, mixed());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
