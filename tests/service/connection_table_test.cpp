// Who counts as one address, and which of an address's connections gives
// way to its newcomer: the ones least likely to be an honest request under
// way, never one being served, never another address's.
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

// Connections 1, 2, ... of one address, in the phases given, opened and
// moved into their phases in that order.
struct Fixture {
    ConnectionTable table;
    std::set<quint64> unread;

    Fixture(unsigned perAddress, const QList<Phase>& phases) : table(perAddress)
    {
        for (qsizetype i = 0; i < phases.size(); ++i) {
            const quint64 key = quint64(i + 1);
            table.add(key, QStringLiteral("192.0.2.1"), none());
            if (phases[i] != Phase::Header)
                table.enter(key, phases[i]);
        }
    }
    ConnectionTable::Admission newcomer(quint64 key, const QString& share = QStringLiteral("192.0.2.1"))
    {
        return table.add(key, share, [this](quint64 k) { return unread.contains(k); });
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
    // them gives way to a newcomer past its share of four.
    void theLeastLikelyHonestGivesWay_data()
    {
        QTest::addColumn<QList<Phase>>("phases");
        QTest::addColumn<QList<quint64>>("unread"); // bytes wait unread on these
        QTest::addColumn<quint64>("givesWay");      // 0: none, the newcomer is over the limit
        const auto H = Phase::Header, B = Phase::Body, S = Phase::Served, I = Phase::Idle;
        QTest::newRow("within its share") << QList<Phase>{S, S, S} << QList<quint64>{} << quint64(0);
        QTest::newRow("silent before kept open") << QList<Phase>{I, B, H, S} << QList<quint64>{} << quint64(3);
        QTest::newRow("the oldest silent") << QList<Phase>{H, H, H, H} << QList<quint64>{} << quint64(1);
        QTest::newRow("kept open before a body") << QList<Phase>{B, S, I, S} << QList<quint64>{} << quint64(3);
        QTest::newRow("the longest kept open") << QList<Phase>{I, I, S, I} << QList<quint64>{} << quint64(1);
        QTest::newRow("the oldest body") << QList<Phase>{S, B, B, S} << QList<quint64>{} << quint64(2);
        // Bytes waiting unread are a request that has just come.
        QTest::newRow("a request just come stays") << QList<Phase>{H, I, S, S} << QList<quint64>{1, 2} << quint64(0);
        QTest::newRow("all being served") << QList<Phase>{S, S, S, S} << QList<quint64>{} << quint64(0);
    }
    void theLeastLikelyHonestGivesWay()
    {
        QFETCH(QList<Phase>, phases);
        QFETCH(QList<quint64>, unread);
        QFETCH(quint64, givesWay);
        Fixture f(4, phases);
        f.unread.insert(unread.begin(), unread.end());
        const unsigned before = f.table.count(QStringLiteral("192.0.2.1"));
        const ConnectionTable::Admission a = f.newcomer(99);
        QCOMPARE(a.givesWay, givesWay);
        QCOMPARE(a.overLimit, phases.size() >= 4 && givesWay == 0);
        if (givesWay)
            QCOMPARE(a.phase, phases[qsizetype(givesWay - 1)]);
        QCOMPARE(f.table.count(QStringLiteral("192.0.2.1")), before + (givesWay ? 0 : 1));
    }

    // A newcomer over the limit is the first to go for the next, so an
    // address never holds more than its share and one; what is asked of a
    // connection that gave way changes nothing; another address is never
    // touched.
    void anAddressHoldsItsShareAndOneAtMost()
    {
        Fixture f(2, {Phase::Served, Phase::Served});
        QVERIFY(f.newcomer(3).overLimit);
        const ConnectionTable::Admission next = f.newcomer(4);
        QCOMPARE(next.givesWay, quint64(3));
        QVERIFY(next.overLimit);
        QCOMPARE(f.table.count(QStringLiteral("192.0.2.1")), 3u);

        f.table.enter(3, Phase::Body);
        f.table.remove(3);
        QCOMPARE(f.table.count(QStringLiteral("192.0.2.1")), 3u);
        const ConnectionTable::Admission other = f.newcomer(5, QStringLiteral("2001:db8::/64"));
        QCOMPARE(other.givesWay, quint64(0));
        QVERIFY(!other.overLimit);
        QCOMPARE(f.table.count(QStringLiteral("2001:db8::/64")), 1u);

        // Once one is done and closed, the address is within its share again.
        f.table.remove(1);
        f.table.remove(4);
        const ConnectionTable::Admission again = f.newcomer(6);
        QVERIFY(!again.overLimit);
        QCOMPARE(again.givesWay, quint64(0));
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestConnectionTable>(argc, argv);
}
#include "connection_table_test.moc"
