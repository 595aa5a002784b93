// Who counts as one address, and which of an address's connections gives
// way to its newcomer: the ones least likely to be an honest request under
// way, never one being served or only just connected, never another
// address's; and how many of an address's connections may be closing.
#include "ConnectionTable.h"
#include "PeerAddress.h"
#include "support/QtTestMain.h"

#include <QHostAddress>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <set>

using service::ConnectionTable;
using service::PeerAddress;
using Phase = ConnectionTable::Phase;

namespace {

PeerAddress peerOf(const QString& text, quint16 port)
{
    const QHostAddress host(text);
    sockaddr_storage storage{};
    if (host.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        a->sin_port = htons(port);
        a->sin_addr.s_addr = htonl(host.toIPv4Address());
    } else {
        auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        std::memcpy(&a->sin6_addr, bytes.c, sizeof bytes.c);
    }
    return PeerAddress::of(reinterpret_cast<const sockaddr*>(&storage));
}

constexpr std::chrono::milliseconds kSilentAfter{2000};

// Connections 1, 2, ... of one address, in the phases given, opened at one
// moment and moved into their phases in that order; newcomers come
// `kSilentAfter` later unless told otherwise.
struct Fixture {
    ConnectionTable table;
    std::set<quint64> unread;
    const ConnectionTable::Clock::time_point opened = ConnectionTable::Clock::now();

    Fixture(unsigned perAddress, const QList<Phase>& phases, unsigned closingPerAddress = 2)
        : table(perAddress, closingPerAddress, kSilentAfter)
    {
        for (qsizetype i = 0; i < phases.size(); ++i) {
            const quint64 key = quint64(i + 1);
            table.add(key, QStringLiteral("192.0.2.1"), none(), opened);
            if (phases[i] != Phase::Header)
                table.enter(key, phases[i], opened);
        }
    }
    ConnectionTable::Admission newcomer(quint64 key, const QString& share = QStringLiteral("192.0.2.1"),
                                        std::chrono::milliseconds after = kSilentAfter)
    {
        return table.add(
            key, share, [this](quint64 k) { return unread.contains(k); }, opened + after);
    }
    static ConnectionTable::Unread none()
    {
        return [](quint64) { return false; };
    }
};

} // namespace

class TestConnectionTable : public QObject {
    Q_OBJECT
private slots:
    void oneAddressIsAnIpv4AddressOrAnIpv6Subscriber_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("share");
        QTest::addColumn<QString>("text");
        QTest::newRow("IPv4") << "192.0.2.7"
                              << "192.0.2.7"
                              << "192.0.2.7:5000";
        QTest::newRow("IPv4 seen by a listener on ::") << "::ffff:192.0.2.7"
                                                       << "192.0.2.7"
                                                       << "192.0.2.7:5000";
        QTest::newRow("IPv6") << "2001:db8:1:2:aaaa:bbbb:cccc:dddd"
                              << "2001:db8:1:2::/64"
                              << "[2001:db8:1:2:aaaa:bbbb:cccc:dddd]:5000";
        QTest::newRow("IPv6, same /64") << "2001:db8:1:2::9"
                                        << "2001:db8:1:2::/64"
                                        << "[2001:db8:1:2::9]:5000";
        QTest::newRow("IPv6, next /64") << "2001:db8:1:3::9"
                                        << "2001:db8:1:3::/64"
                                        << "[2001:db8:1:3::9]:5000";
        QTest::newRow("IPv6 loopback") << "::1"
                                       << "::/64"
                                       << "[::1]:5000";
    }
    void oneAddressIsAnIpv4AddressOrAnIpv6Subscriber()
    {
        QFETCH(QString, address);
        QFETCH(QString, share);
        QFETCH(QString, text);
        const PeerAddress peer = peerOf(address, 5000);
        QCOMPARE(peer.share, share);
        QCOMPARE(peer.text, text);
        QCOMPARE(PeerAddress::of(nullptr).text, QStringLiteral("an unknown peer"));
    }

    // The phases of the address's connections, oldest first, and which of
    // them gives way to a newcomer past its share of four, coming so long
    // after they connected.
    void theLeastLikelyHonestGivesWay_data()
    {
        QTest::addColumn<QList<Phase>>("phases");
        QTest::addColumn<QList<quint64>>("unread"); // bytes wait unread on these
        QTest::addColumn<int>("after");             // ms
        QTest::addColumn<quint64>("givesWay");      // 0: none, the newcomer is over the limit
        const auto H = Phase::Header, B = Phase::Body, S = Phase::Served, I = Phase::Idle;
        const int silent = int(kSilentAfter.count());
        QTest::newRow("within its share") << QList<Phase>{S, S, S} << QList<quint64>{} << silent << quint64(0);
        QTest::newRow("silent before kept open")
            << QList<Phase>{I, B, H, S} << QList<quint64>{} << silent << quint64(3);
        QTest::newRow("the oldest silent") << QList<Phase>{H, H, H, H} << QList<quint64>{} << silent << quint64(1);
        QTest::newRow("kept open before a body")
            << QList<Phase>{B, S, I, S} << QList<quint64>{} << silent << quint64(3);
        QTest::newRow("the longest kept open") << QList<Phase>{I, I, S, I} << QList<quint64>{} << silent << quint64(1);
        QTest::newRow("the oldest body") << QList<Phase>{S, B, B, S} << QList<quint64>{} << silent << quint64(2);
        // Bytes waiting unread are a request that has just come.
        QTest::newRow("a request just come stays")
            << QList<Phase>{H, I, S, S} << QList<quint64>{1, 2} << silent << quint64(0);
        QTest::newRow("all being served") << QList<Phase>{S, S, S, S} << QList<quint64>{} << silent << quint64(0);
        // One that has only just connected may not have sent yet.
        QTest::newRow("all just connected") << QList<Phase>{H, H, H, H} << QList<quint64>{} << silent - 1 << quint64(0);
        QTest::newRow("just connected, kept open goes")
            << QList<Phase>{H, H, I, H} << QList<quint64>{} << 0 << quint64(3);
        QTest::newRow("a body just begun stays") << QList<Phase>{H, B, S, H} << QList<quint64>{} << 0 << quint64(0);
    }
    void theLeastLikelyHonestGivesWay()
    {
        QFETCH(QList<Phase>, phases);
        QFETCH(QList<quint64>, unread);
        QFETCH(int, after);
        QFETCH(quint64, givesWay);
        Fixture f(4, phases);
        f.unread.insert(unread.begin(), unread.end());
        const bool full = phases.size() >= 4;
        const ConnectionTable::Admission a =
            f.newcomer(99, QStringLiteral("192.0.2.1"), std::chrono::milliseconds(after));
        QCOMPARE(a.givesWay, givesWay);
        QCOMPARE(a.overLimit, full && givesWay == 0);
        QCOMPARE(a.cut, quint64(0));
        if (givesWay)
            QCOMPARE(a.phase, phases[qsizetype(givesWay - 1)]);
        // The one that gave way, or the newcomer told to come back, is
        // closing and no longer in the share.
        QCOMPARE(f.table.count(QStringLiteral("192.0.2.1")), unsigned(full ? 4 : phases.size() + 1));
        QCOMPARE(f.table.closing(QStringLiteral("192.0.2.1")), full ? 1u : 0u);
    }

    // An address holds its share and its closing ones at most: past these
    // its oldest closing one is cut. What is asked of a closing connection
    // changes nothing; another address is never touched; the served count
    // leaves the closing ones out.
    void anAddressHoldsItsShareAndItsClosingOnesAtMost()
    {
        const QString mine = QStringLiteral("192.0.2.1");
        const QString other = QStringLiteral("2001:db8::/64");
        Fixture f(2, {Phase::Served, Phase::Served}, 2);
        QVERIFY(f.newcomer(3).overLimit);
        QVERIFY(f.newcomer(4).overLimit);
        const ConnectionTable::Admission third = f.newcomer(5);
        QVERIFY(third.overLimit);
        QCOMPARE(third.cut, quint64(3));
        QCOMPARE(f.table.count(mine), 2u);
        QCOMPARE(f.table.closing(mine), 2u);
        QCOMPARE(f.table.counted(), std::size_t(2));

        f.table.enter(4, Phase::Body);
        f.table.remove(3); // cut already: nothing changes
        QCOMPARE(f.table.closing(mine), 2u);
        const ConnectionTable::Admission elsewhere = f.newcomer(6, other);
        QVERIFY(!elsewhere.overLimit);
        QCOMPARE(elsewhere.givesWay, quint64(0));
        QCOMPARE(elsewhere.cut, quint64(0));
        QCOMPARE(f.table.count(other), 1u);
        QCOMPARE(f.table.counted(), std::size_t(3));

        // One kept open gives way and is closing; the oldest closing is cut.
        f.table.enter(1, Phase::Idle);
        const ConnectionTable::Admission next = f.newcomer(7);
        QCOMPARE(next.givesWay, quint64(1));
        QCOMPARE(next.cut, quint64(4));
        QVERIFY(!next.overLimit);
        f.table.enter(1, Phase::Header); // closing stays closing
        QCOMPARE(f.newcomer(8).givesWay, quint64(0));

        // Once the closing ones close, and one served is done, the address
        // is within its share again.
        for (const quint64 k : {1, 5, 8})
            f.table.remove(k);
        QCOMPARE(f.table.closing(mine), 0u);
        f.table.remove(2);
        const ConnectionTable::Admission again = f.newcomer(9);
        QVERIFY(!again.overLimit);
        QCOMPARE(again.givesWay, quint64(0));
        QCOMPARE(f.table.count(mine), 2u);
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestConnectionTable>(argc, argv);
}
#include "connection_table_test.moc"
