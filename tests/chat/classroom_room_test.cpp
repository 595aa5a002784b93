// The teacher's class without its window: what it opens on the program
// folder, and how long the notes for the status bar stay.
#include "chat/classroom/BoardService.h"
#include "chat/classroom/Classroom.h"
#include "chat/classroom/TeacherRoom.h"
#include "chat/classroom/TestView.h"
#include "chat/server/ServerView.h"
#include "platform/Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using chat::classroom::StatusNotes;
using chat::classroom::TeacherRoom;
using Lasts = StatusNotes::Lasts;

namespace {

struct Room {
    explicit Room(const QString& folder = {}, const chat::server::ChatServerOptions& serverOptions = options())
        : room(QDir(folder.isEmpty() ? dir.path() : folder), view, tests, serverOptions)
    {
        room.open();
    }
    static chat::server::ChatServerOptions options()
    {
        chat::server::ChatServerOptions o;
        o.address = QHostAddress::LocalHost;
        o.port = 0;
        return o;
    }
    QTemporaryDir dir;
    chat::server::ServerView view;
    chat::classroom::TestView tests;
    TeacherRoom room;
};

TEST(TeacherRoom, OpensTheClassroomAndItsBoardOnTheProgramFolder)
{
    Room r;
    ASSERT_TRUE(r.room.classroom());
    EXPECT_EQ(r.room.boardService(), &r.room.classroom()->board());
    EXPECT_EQ(r.room.notes().text(), "");
}

// "students.mdb" cannot be opened: the tests are off, and the board opens
// on its own so the students' board requests are still answered.
TEST(TeacherRoom, WithoutTheClassroomTheBoardOpensAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("students.mdb"));
    Room r(folder.path());
    EXPECT_FALSE(r.room.classroom());
    ASSERT_TRUE(r.room.boardService());
    EXPECT_TRUE(r.room.notes().text().startsWith("Tests: ")) << r.room.notes().text().toStdString();
    QString error;
    EXPECT_TRUE(r.room.boardService()->postSubject("20320:", "22909:", &error)) << error.toStdString();
}

// A note about the board or the class goes after its while; every note
// goes when the next test starts.
TEST(TeacherRoom, NotesGoAfterTheirWhileOrWhenTheNextTestStarts)
{
    Room r;
    StatusNotes& notes = r.room.notes();
    notes.setAWhileMs(100);
    QSignalSpy changed(&notes, &StatusNotes::changed);

    QElapsedTimer clock;
    clock.start();
    notes.show("The class is full: a student at 127.0.0.1 was turned away", Lasts::AWhile);
    ASSERT_TRUE(changed.wait(2000));
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_EQ(notes.text(), "");

    auto writer = platform::Database::open(r.room.classroom()->lists().path(), nullptr);
    ASSERT_TRUE(
        writer->run("INSERT INTO List1 (Chinese, Pinyin, Translations) VALUES ('20320:', 'nǐ', 'you')").isActive());
    notes.show("Test over: the results of 3 students were stored", Lasts::UntilNextTest);
    EXPECT_FALSE(changed.wait(300)); // it outlives the while
    EXPECT_EQ(notes.text(), "Test over: the results of 3 students were stored");
    r.room.classroom()->engine().startTest();
    EXPECT_EQ(notes.text(), "");
}

// Connections past an address's pace of connections that do not join, and
// that do not join quickly, are turned away, and the status bar says so
// once a minute, however many come.
TEST(TeacherRoom, ConnectionsThatComeTooFastAreTurnedAwayAndTheStatusBarSaysSoOnce)
{
    auto options = Room::options();
    options.connectionBurst = 1;
    options.pacedJoinMs = 100;
    Room r({}, options);
    ASSERT_TRUE(r.room.server().pressServerButton());
    QSignalSpy changed(&r.room.notes(), &StatusNotes::changed);
    QTcpSocket first, second, third;
    first.connectToHost(QHostAddress::LocalHost, r.room.server().serverPort());
    ASSERT_TRUE(first.waitForConnected(3000));
    for (QTcpSocket* late : {&second, &third}) {
        QSignalSpy state(late, &QTcpSocket::stateChanged);
        late->connectToHost(QHostAddress::LocalHost, r.room.server().serverPort());
        while (late->state() != QAbstractSocket::UnconnectedState)
            ASSERT_TRUE(state.wait(3000));
    }
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(r.room.notes().text(), "Too many connections from 127.0.0.1 within a minute: one was turned away");
    EXPECT_EQ(first.state(), QAbstractSocket::ConnectedState);
}

} // namespace
