// The framed socket both chat ends read with, on loopback: messages cut
// apart by pauses, an unterminated last message, a peer that hangs up, and
// each end's handling of a message over the limit.
#include "chat/protocol/FramedSocket.h"
#include "chat/protocol/Limits.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

using chat::protocol::FramedSocket;
using chat::protocol::Framer;
using chat::protocol::Message;

namespace {

constexpr int kWaitMs = 5000;
// Longer than any test runs: only the end of a message or of the
// connection hands a message over.
constexpr int kNeverQuiet = 60 * 60 * 1000;

// A framed socket on the accepting side of a loopback connection, and the
// raw socket of its peer.
class Loopback {
public:
    explicit Loopback(FramedSocket::Limits limits)
    {
        m_listener.listen(QHostAddress::LocalHost, 0);
        peer.connectToHost(QHostAddress::LocalHost, m_listener.serverPort());
        if (!m_listener.waitForNewConnection(kWaitMs) || !peer.waitForConnected(kWaitMs))
            return;
        framed = std::make_unique<FramedSocket>(m_listener.nextPendingConnection(), limits);
        received = std::make_unique<QSignalSpy>(framed.get(), &FramedSocket::messageReceived);
        gone = std::make_unique<QSignalSpy>(framed.get(), &FramedSocket::gone);
        overflow = std::make_unique<QSignalSpy>(framed.get(), &FramedSocket::overflow);
    }

    // Writes bytes and waits until the framed socket has read them.
    bool write(const QByteArray& bytes)
    {
        QSignalSpy arrived(framed->socket(), &QTcpSocket::readyRead);
        peer.write(bytes);
        peer.flush();
        return arrived.wait(kWaitMs);
    }

    // Waits until n messages in all have been handed over.
    bool waitForMessages(qsizetype n)
    {
        while (received->size() < n)
            if (!received->wait(kWaitMs))
                return false;
        return true;
    }

    QList<QByteArray> texts() const
    {
        QList<QByteArray> out;
        for (const QList<QVariant>& signal : *received)
            out << signal.at(0).value<Message>().text;
        return out;
    }

    QTcpSocket peer;
    std::unique_ptr<FramedSocket> framed;
    std::unique_ptr<QSignalSpy> received;
    std::unique_ptr<QSignalSpy> gone;
    std::unique_ptr<QSignalSpy> overflow;

private:
    QTcpServer m_listener;
};

// The handler of the link's first message holds reading for ms, as the
// server does past a student's relay budget.
void holdAfterTheFirstMessage(Loopback& link, int ms)
{
    QObject::connect(link.framed.get(), &FramedSocket::messageReceived, link.framed.get(), [&link, ms] {
        if (link.received->size() == 1)
            link.framed->holdReading(ms);
    });
}

FramedSocket::Limits patient(Framer::Oversize oversize = Framer::Oversize::Skip)
{
    FramedSocket::Limits limits;
    limits.quietMs = kNeverQuiet;
    limits.oversize = oversize;
    return limits;
}

TEST(FramedSocket, MessagesCutApartByPausesArriveWholeAtBothEnds)
{
    struct Case {
        const char* what;
        QList<QByteArray> pieces;
        QList<QByteArray> expected;
    };
    const Case cases[] = {
        {"a line cut inside its word and its text",
         {"\x01"
          "ch",
          "at;Li :Hel", "lo\r\n"},
         {"\x01"
          "chat;Li :Hello"}},
        {"CR and LF in separate reads",
         {"\x01"
          "chat;a\r",
          "\n\x01"
          "chat;b\r\n"},
         {"\x01"
          "chat;a",
          "\x01"
          "chat;b"}},
        {"an argument-less message, then a user list whose DC1 waits for its word",
         {"\x01relist;\x11", "us", "er;Li\x03\r"},
         {"\x01relist;", "\x11user;Li\x03"}},
        {"two messages in one read, the second cut",
         {"\x01"
          "draw;1:2:3:4\r\x01"
          "wid",
          "th;5\r"},
         {"\x01"
          "draw;1:2:3:4",
          "\x01width;5"}},
    };
    for (const Framer::Oversize end : {Framer::Oversize::Refuse, Framer::Oversize::Skip})
        for (const Case& c : cases) {
            Loopback link(patient(end));
            ASSERT_TRUE(link.framed) << c.what;
            for (const QByteArray& piece : c.pieces)
                ASSERT_TRUE(link.write(piece)) << c.what;
            EXPECT_EQ(link.texts(), c.expected) << c.what;
            EXPECT_TRUE(link.framed->isConnected()) << c.what;
        }
}

TEST(FramedSocket, AnOlderPeersUnterminatedLastMessageArrivesAfterTheQuietTime)
{
    FramedSocket::Limits limits;
    limits.quietMs = 10;
    Loopback link(limits);
    ASSERT_TRUE(link.framed);
    // A name ended by the next lead: this peer leaves messages open.
    link.peer.write("\x01Nick;Li\x01Ip;10.0.0.5");
    ASSERT_TRUE(link.waitForMessages(2));
    EXPECT_EQ(link.texts(), (QList<QByteArray>{"\x01Nick;Li", "\x01Ip;10.0.0.5"}));
    EXPECT_EQ(link.received->at(1).at(0).value<Message>().argument, "10.0.0.5");
}

TEST(FramedSocket, APeerThatTerminatesIsNeverCutByAPauseNorAtItsClose)
{
    FramedSocket::Limits limits;
    limits.quietMs = 10;
    Loopback link(limits);
    ASSERT_TRUE(link.framed);
    // The connection's first message, stalled far past the quiet time.
    ASSERT_TRUE(link.write("\x01Nick;Bea"));
    EXPECT_FALSE(link.received->wait(20 * limits.quietMs));
    ASSERT_TRUE(link.write("trice\r\x01"
                           "chat;Beatrice :see you"));
    EXPECT_FALSE(link.received->wait(20 * limits.quietMs) && link.received->size() > 1);
    ASSERT_TRUE(link.write(" tomorrow at nine\r\n\x01"
                           "chat;Beatrice :cut off"));
    ASSERT_TRUE(link.waitForMessages(2));
    // A piece is no message, also when the connection ends after it.
    link.peer.disconnectFromHost();
    ASSERT_TRUE(link.gone->wait(kWaitMs));
    EXPECT_EQ(link.texts(), (QList<QByteArray>{"\x01Nick;Beatrice", "\x01"
                                                                    "chat;Beatrice :see you tomorrow at nine"}));
}

TEST(FramedSocket, APeerThatHangsUpHasItsLastBytesHandledAndIsReportedOnce)
{
    Loopback link(patient());
    ASSERT_TRUE(link.framed);
    // From a peer that leaves messages open, the unterminated tail counts as
    // whole once the connection ends.
    link.peer.write("\x01Nick;Li\x01"
                    "chat;Li :bye\r\n\x01"
                    "closed;\x01Ip;10.0.0.5");
    link.peer.disconnectFromHost();
    ASSERT_TRUE(link.gone->wait(kWaitMs));
    EXPECT_EQ(link.texts(), (QList<QByteArray>{"\x01Nick;Li",
                                               "\x01"
                                               "chat;Li :bye",
                                               "\x01"
                                               "closed;",
                                               "\x01Ip;10.0.0.5"}));
    EXPECT_FALSE(link.gone->at(0).at(0).toBool()); // closed, not broken
    EXPECT_FALSE(link.framed->isConnected());
    EXPECT_FALSE(link.framed->send("\x01relist;"));
    QCoreApplication::processEvents();
    EXPECT_EQ(link.gone->size(), 1);
}

TEST(FramedSocket, ASocketThatNeverConnectedIsNeverGone)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    auto* socket = new QTcpSocket;
    FramedSocket framed(socket, patient());
    QSignalSpy gone(&framed, &FramedSocket::gone);
    QSignalSpy failed(socket, &QTcpSocket::errorOccurred);
    socket->connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(failed.wait(kWaitMs));
    EXPECT_TRUE(gone.isEmpty());
    EXPECT_FALSE(framed.isConnected());
}

TEST(FramedSocket, SendWritesTheMessageAsItIs)
{
    Loopback link(patient());
    ASSERT_TRUE(link.framed);
    const QByteArray message("\x01"
                             "chat;Li :\xe4\xbd\xa0\r\n");
    QSignalSpy arrived(&link.peer, &QTcpSocket::readyRead);
    ASSERT_TRUE(link.framed->send(message));
    QByteArray got;
    while (got.size() < message.size() && arrived.wait(kWaitMs))
        got += link.peer.readAll();
    EXPECT_EQ(got, message);
}

TEST(FramedSocket, AfterShutDownNothingMoreIsHandedOver)
{
    Loopback link(patient());
    ASSERT_TRUE(link.framed);
    // The handler of the first message ends the connection: the second,
    // which came in the same read, is never handed over.
    QObject::connect(link.framed.get(), &FramedSocket::messageReceived, link.framed.get(),
                     [&link] { link.framed->shutDown(); });
    ASSERT_TRUE(link.write("\x01"
                           "closed;\x01relist;"));
    EXPECT_EQ(link.texts(), QList<QByteArray>{"\x01"
                                              "closed;"});
    EXPECT_FALSE(link.framed->isConnected());
    EXPECT_FALSE(link.framed->send("\x01relist;"));
}

TEST(FramedSocket, AHeldSocketTakesNothingInAndGoesOnWhereItStopped)
{
    FramedSocket::Limits limits = patient(Framer::Oversize::Refuse);
    limits.message = 4096;
    Loopback link(limits);
    ASSERT_TRUE(link.framed);
    // The first message's handler holds reading: the second, cut in the
    // same read, waits for the hold's end. The hold outlasts the checks
    // below even on a loaded machine.
    holdAfterTheFirstMessage(link, 2000);
    ASSERT_TRUE(link.write("\x01"
                           "chat;first\r\n\x01"
                           "chat;second\r\n"));
    EXPECT_EQ(link.received->size(), 1);
    EXPECT_TRUE(link.framed->isHeld());

    // While held the socket takes in no more than the limit: the rest stays
    // with TCP, which slows the peer down.
    QByteArray line = "\x01"
                      "chat;"
                      + QByteArray(1000, 'x') + "\r\n";
    const int lines = 4000;
    link.peer.write(line.repeated(lines));
    EXPECT_FALSE(link.received->wait(100));
    EXPECT_TRUE(link.framed->isHeld());
    EXPECT_LE(link.framed->socket()->bytesAvailable(), limits.message);
    EXPECT_GT(link.peer.bytesToWrite(), 0);
    EXPECT_EQ(link.received->size(), 1);

    // Then everything arrives, in order.
    ASSERT_TRUE(link.waitForMessages(2 + lines));
    EXPECT_EQ(link.texts().at(1), "\x01"
                                  "chat;second");
    EXPECT_EQ(link.texts().last(), line.chopped(2));
    EXPECT_FALSE(link.framed->isHeld());
}

TEST(FramedSocket, TimeHeldIsNotThePeersQuietTime)
{
    FramedSocket::Limits limits;
    limits.quietMs = 50;
    Loopback link(limits);
    ASSERT_TRUE(link.framed);
    holdAfterTheFirstMessage(link, 400);
    // An older peer's address, its end stalled far past the quiet time while
    // the socket is held: it still arrives whole.
    link.peer.write("\x01Nick;Li\x01Ip;10.0");
    ASSERT_TRUE(link.waitForMessages(1));
    EXPECT_FALSE(link.received->wait(200));
    link.peer.write(".0.5");
    ASSERT_TRUE(link.waitForMessages(2));
    EXPECT_EQ(link.texts(), (QList<QByteArray>{"\x01Nick;Li", "\x01Ip;10.0.0.5"}));
}

TEST(FramedSocket, APeerThatHangsUpWhileHeldHasWhatItLeftHandedOverAtOnceAndIsGone)
{
    // What the owner drops of it (past its budgets) is the owner's choice:
    // here every message is handed over, and none waits for a hold.
    const QByteArray first = "\x01"
                             "chat;first\r";
    const QByteArray farewell = "\x01"
                                "chat;Li :bye\r\n\x01"
                                "closed;\r";
    const auto stroke = [](int i) {
        return QByteArray("\x01"
                          "draw;")
               + QByteArray::number(i) + ":1:2:3\r";
    };
    // Held again after every message for 20 ms, as at a budget's bound,
    // these would take 100 s.
    constexpr int kStrokes = 5000;
    QByteArray strokes;
    for (int i = 0; i < kStrokes; ++i)
        strokes += stroke(i);
    struct Case {
        const char* what;
        int holdMs;       // after the first message
        bool holdEach;    // after every message, 20 ms
        QByteArray after; // written after the first message, then the peer hangs up
    };
    const Case cases[] = {
        {"read as it comes", 0, false, farewell},
        // Held far longer than the test waits: gone without waiting for it.
        {"held past its budget", 60 * 1000, false, farewell},
        {"held again after every message", 0, true, strokes + farewell},
    };
    for (const Case& c : cases) {
        FramedSocket::Limits limits = patient(Framer::Oversize::Refuse);
        limits.readAhead = chat::protocol::kMaxUnreadBytes; // the server's
        Loopback link(limits);
        ASSERT_TRUE(link.framed);
        if (c.holdMs > 0)
            holdAfterTheFirstMessage(link, c.holdMs);
        if (c.holdEach)
            QObject::connect(link.framed.get(), &FramedSocket::messageReceived, link.framed.get(),
                             [&link] { link.framed->holdReading(20); });
        link.peer.write(first);
        ASSERT_TRUE(link.waitForMessages(1)) << c.what;
        link.peer.write(c.after);
        link.peer.disconnectFromHost();
        ASSERT_TRUE(link.gone->wait(kWaitMs)) << c.what;
        const QList<QByteArray> texts = link.texts();
        ASSERT_EQ(texts.size(), 3 + (c.holdEach ? kStrokes : 0)) << c.what;
        EXPECT_EQ(texts.mid(texts.size() - 2), (QList<QByteArray>{"\x01"
                                                                  "chat;Li :bye",
                                                                  "\x01"
                                                                  "closed;"}))
            << c.what;
        if (c.holdEach) {
            EXPECT_EQ(texts.at(kStrokes), stroke(kStrokes - 1).chopped(1));
        }
        EXPECT_TRUE(link.framed->isEnding()) << c.what;
        EXPECT_FALSE(link.framed->isHeld()) << c.what;
        QCoreApplication::processEvents();
        EXPECT_EQ(link.gone->size(), 1) << c.what;
        EXPECT_EQ(link.received->size(), texts.size()) << c.what;
    }
}

TEST(FramedSocket, MoreThanTheReadAheadWhileHeldIsReportedOnceWhileThePeerStays)
{
    FramedSocket::Limits limits = patient(Framer::Oversize::Refuse);
    limits.readAhead = 64 * 1024;
    Loopback link(limits);
    ASSERT_TRUE(link.framed);
    QSignalSpy full(link.framed.get(), &FramedSocket::readAheadFull);
    holdAfterTheFirstMessage(link, 60 * 1000);
    link.peer.write("\x01"
                    "chat;first\r");
    ASSERT_TRUE(link.waitForMessages(1));
    // Far more than the read-ahead and the kernel's buffers take together:
    // held and not read, its end would never be seen.
    const QByteArray line = "\x01"
                            "chat;"
                            + QByteArray(1000, 'x') + "\r\n";
    link.peer.write(line.repeated(16 * 1024));
    ASSERT_TRUE(full.wait(kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_FALSE(full.wait(200));
    EXPECT_EQ(full.size(), 1);
    EXPECT_EQ(link.received->size(), 1);
    EXPECT_TRUE(link.gone->isEmpty());
    EXPECT_TRUE(link.framed->isHeld());
}

TEST(FramedSocket, ALongStreamIsReadInTurnsAndTheEventLoopRunsBetweenThem)
{
    FramedSocket::Limits limits = patient(Framer::Oversize::Refuse);
    limits.turn = 64;
    Loopback link(limits);
    ASSERT_TRUE(link.framed);
    // Lines of 16 bytes: four to a turn.
    const auto line = [](int i) {
        return QByteArray("\x01"
                          "chat;")
               + QByteArray::number(10000000 + i) + "\r\n";
    };
    constexpr int kLines = 100;
    QByteArray stream;
    for (int i = 0; i < kLines; ++i)
        stream += line(i);
    ASSERT_EQ(stream.size(), 16 * kLines);
    // What the first message's handler leaves to the event loop runs once
    // its turn is over, and the peer's hanging up is reported after the
    // last message, however many turns it takes.
    qsizetype handedOverWhenTheLoopRan = -1;
    QList<QByteArray> order;
    QObject::connect(link.framed.get(), &FramedSocket::messageReceived, link.framed.get(), [&](const Message& m) {
        order << m.text;
        if (order.size() == 1)
            QMetaObject::invokeMethod(
                link.framed.get(), [&] { handedOverWhenTheLoopRan = order.size(); }, Qt::QueuedConnection);
    });
    QObject::connect(link.framed.get(), &FramedSocket::gone, link.framed.get(), [&] { order << "gone"; });
    link.peer.write(stream);
    link.peer.disconnectFromHost();
    ASSERT_TRUE(link.gone->wait(kWaitMs));
    EXPECT_EQ(handedOverWhenTheLoopRan, 4);
    ASSERT_EQ(order.size(), kLines + 1);
    for (int i = 0; i < kLines; ++i)
        EXPECT_EQ(order[i], line(i).chopped(2));
    EXPECT_EQ(order.last(), "gone");
}

TEST(FramedSocket, TheServerRefusesAMessageOverTheLimit)
{
    FramedSocket::Limits limits = patient(Framer::Oversize::Refuse);
    limits.message = 1024;
    Loopback link(limits);
    ASSERT_TRUE(link.framed);
    link.peer.write("\x01"
                    "chat;ok\r\n\x01"
                    "chat;"
                    + QByteArray(4096, 'x'));
    ASSERT_TRUE(link.overflow->wait(kWaitMs));
    EXPECT_EQ(link.texts(), QList<QByteArray>{"\x01"
                                              "chat;ok"});
}

TEST(FramedSocket, TheClientPassesOverAMessageOverTheLimitAndKeepsTheConnection)
{
    FramedSocket::Limits limits = patient(Framer::Oversize::Skip);
    limits.message = 1024;
    limits.board = 8192;
    Loopback link(limits);
    ASSERT_TRUE(link.framed);
    const QByteArray rows = "\x01msgarray1" + QByteArray(4096, 'r');
    link.peer.write("\x01"
                    "chat;"
                    + QByteArray(4096, 'x') + "\r\n" + rows
                    + "\x01"
                      "chat;after\r\n");
    ASSERT_TRUE(link.waitForMessages(2));
    EXPECT_EQ(link.texts(), (QList<QByteArray>{rows, "\x01"
                                                     "chat;after"}));
    EXPECT_TRUE(link.overflow->isEmpty());
    EXPECT_TRUE(link.framed->isConnected());
}

} // namespace
