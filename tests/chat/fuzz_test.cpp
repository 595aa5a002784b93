// Bounded random test of the framer and the dispatcher: random bytes and
// random mixes of real messages from students who come and go. Nothing may
// crash or hang, and the user list must stay consistent throughout.
#include "chat/protocol/Builders.h"
#include "chat/protocol/Framer.h"
#include "chat/server/Dispatcher.h"
#include "chat/server/ServerView.h"
#include "chat/server/StudentTransport.h"
#include "chat/server/UserList.h"

#include <gtest/gtest.h>

#include <random>

using namespace chat::protocol;
using namespace chat::server;

namespace {

class FakeTransport : public StudentTransport {
public:
    int socketCount() const override { return int(connected.size()); }
    bool isConnected(int k) const override { return k >= 0 && k < socketCount() && connected[k]; }
    bool send(int k, const QByteArray& m) override
    {
        if (!isConnected(k))
            return false;
        sent[k] += m;
        return true;
    }
    QString peerAddress(int k) const override { return QString("10.0.0.%1").arg(k); }
    void close(int k) override
    {
        if (isConnected(k))
            connected[k] = false;
    }
    int accept()
    {
        for (int k = 0; k < socketCount(); ++k)
            if (!connected[k]) {
                connected[k] = true;
                sent[k].clear();
                framers[k].clear();
                return k;
            }
        connected.push_back(true);
        sent.emplace_back();
        framers.emplace_back(4096);
        return socketCount() - 1;
    }

    std::vector<bool> connected;
    std::vector<QByteArray> sent;
    std::vector<Framer> framers;
};

QByteArray randomPiece(std::mt19937& rng)
{
    static const QStringList nicks{"Ann", "ann", "Bo", "Teacher", "T:x", "", "Cy;", "Dee", "ZOË", "Eve", "Fu", "Gao"};
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QString nick = nicks[pick(nicks.size())];
    switch (pick(16)) {
    case 0: return nickMessage(nick);
    case 1: return build(MessageId::ChNick, nick);
    case 2: return chatMessage(nick, u"hi");
    case 3:
        return chinaChatMessage(nick, u"-27073:\x03"
                                      "a:");
    case 4: return multiChatMessage(nick, u" \x02ok:&H304:");
    case 5: return pinyinMessage(nick, u"\x03m:&H300:");
    case 6: return drawMessage(MessageId::Draw, pick(5000) - 100, pick(5000), pick(70000), pick(3000));
    case 7: return build(MessageId::Width, QString::number(pick(40) - 5));
    case 8: return build(MessageId::Closed);
    case 9: return build(MessageId::Relist);
    case 10: return whoUserMessage(pick(12) - 2);
    case 11: return build(MessageId::Color, QString::number(pick(1 << 24)));
    case 12: return ipMessage(u"1.2.3.4");
    default: {
        QByteArray junk;
        const int n = pick(40);
        for (int i = 0; i < n; ++i) {
            static const char alphabet[] = "\x01\x02\x03\x11\r\n;:user chat Nick 0123";
            junk.append(alphabet[pick(sizeof alphabet - 1)]);
        }
        return junk;
    }
    }
}

void checkConsistent(const FakeTransport& t, const Dispatcher& d, const UserList& users)
{
    for (int k = 0; k < t.socketCount(); ++k) {
        const QString entry = users.entry(UserList::entryOfSocket(k));
        ASSERT_EQ(d.isJoined(k), !entry.isEmpty()) << "socket " << k;
        if (d.isJoined(k)) {
            ASSERT_TRUE(t.isConnected(k)) << "socket " << k;
        }
    }
    for (int i = 0; i < users.size(); ++i) {
        const QString e = users.entry(i);
        if (e.isEmpty())
            continue;
        ASSERT_TRUE(Dispatcher::isFitNick(e)) << e.toStdString();
        ASSERT_EQ(users.find(e, i), -1) << e.toStdString();
    }
    ASSERT_LE(users.size(), t.socketCount() + 1);
}

} // namespace

TEST(ChatFuzz, DispatcherKeepsTheListConsistent)
{
    FakeTransport transport;
    ServerView view;
    UserList users("Teacher");
    Dispatcher dispatcher(transport, view, users);
    std::mt19937 rng(20261213);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    int mostJoined = 0;
    for (int step = 0; step < 100000; ++step) {
        const int action = pick(20);
        int open = 0;
        for (int k = 0; k < transport.socketCount(); ++k)
            open += transport.isConnected(k) ? 1 : 0;
        if (action <= 1 && open < 12) {
            transport.accept();
        } else if (action == 2 && transport.socketCount() > 0) {
            const int k = pick(transport.socketCount());
            if (transport.isConnected(k)) {
                transport.close(k);
                dispatcher.connectionLost(k);
            }
        } else if (transport.socketCount() > 0) {
            const int k = pick(transport.socketCount());
            QList<Message> messages;
            QByteArray bytes;
            for (int i = transport.isConnected(k) ? pick(4) : -1; i >= 0; --i)
                bytes += randomPiece(rng);
            const bool fits = transport.framers[k].feed(bytes, messages);
            if (pick(3) == 0) {
                Message tail;
                if (transport.framers[k].takeTail(tail))
                    messages.append(tail);
            }
            for (const Message& m : messages) {
                dispatcher.dispatch(k, m);
                if (!transport.isConnected(k))
                    break;
            }
            if (!fits && transport.isConnected(k)) {
                transport.close(k);
                dispatcher.connectionLost(k);
            }
        }
        checkConsistent(transport, dispatcher, users);
        int nowJoined = 0;
        for (int k = 0; k < transport.socketCount(); ++k)
            nowJoined += dispatcher.isJoined(k) ? 1 : 0;
        mostJoined = std::max(mostJoined, nowJoined);
        if (::testing::Test::HasFatalFailure())
            FAIL() << "at step " << step;
    }

    EXPECT_GE(mostJoined, 4); // the run did reach a class, not just refusals

    // Whatever the students sent, what the server sent frames cleanly: no
    // argument carries a line end or a lead.
    for (const QByteArray& out : transport.sent) {
        Framer f(1 << 20);
        QList<Message> ms;
        ASSERT_TRUE(f.feed(out, ms));
        Message tail;
        if (f.takeTail(tail))
            ms.append(tail);
        for (const Message& m : ms) {
            EXPECT_FALSE(m.argument.contains('\r'));
            EXPECT_FALSE(m.argument.contains('\x01'));
        }
    }
}

TEST(ChatFuzz, FramerTakesAnyBytes)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 2000; ++round) {
        Framer f(256);
        QList<Message> out;
        for (int read = 0; read < 20; ++read) {
            QByteArray bytes;
            const int n = std::uniform_int_distribution<int>(0, 120)(rng);
            for (int i = 0; i < n; ++i)
                bytes.append(char(std::uniform_int_distribution<int>(0, 255)(rng)));
            if (!f.feed(bytes, out))
                break;
            ASSERT_LE(f.pending(), 256);
        }
        for (const Message& m : out) {
            ASSERT_LE(m.text.size(), 256);
            ASSERT_FALSE(m.text.contains('\r'));
            ASSERT_EQ(m.text.lastIndexOf('\x01'), m.text.startsWith('\x01') ? 0 : -1);
        }
    }
}
