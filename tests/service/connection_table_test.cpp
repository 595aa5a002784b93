// Who counts as one address, and which of an address's connections gives
// way to its newcomer: the ones least likely to be an honest request under
// way, never one being served or only just connected, never another
// address's, but one that has sent nothing however young to a newcomer
// whose request has come; how many of an address's connections may be
// closing; and which connection goes for a newcomer at the most
// connections taken.
#include "ConnectionTable.h"
#include "PeerAddress.h"
#include "support/QtTestMain.h"

#include <QHostAddress>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <map>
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
constexpr std::chrono::milliseconds kConnectedTogether{200};

// Connections 1, 2, ... of one address, in the phases given, opened at one
// moment and moved into their phases in that order; newcomers come
// `kSilentAfter` later unless told otherwise.
struct Fixture {
    ConnectionTable table;
    std::set<quint64> unread;
    const ConnectionTable::Clock::time_point opened = ConnectionTable::Clock::now();

    Fixture(unsigned perAddress, const QList<Phase>& phases, unsigned closingPerAddress = 2)
        : table(perAddress, closingPerAddress, kSilentAfter, kConnectedTogether)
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
        return table.add(key, share, sending(), opened + after);
    }
    ConnectionTable::Sending sending()
    {
        return [this](quint64 k) { return unread.contains(k); };
    }
    static ConnectionTable::Sending none()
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

    // A newcomer told at once to come back, all of its address's share
    // young or busy, sends its request: it takes the place of the oldest
    // that has sent nothing, however young, if that connected well before
    // it, or of one kept open, and the share stays whole; with none of
    // these it stays closing.
    void aNewcomerWhoseRequestCameTakesASilentOnesPlace_data()
    {
        QTest::addColumn<QList<Phase>>("phases");   // the share's, as the request comes
        QTest::addColumn<QList<quint64>>("unread"); // bytes wait unread on these
        QTest::addColumn<int>("later");             // ms the newcomer connected after them
        QTest::addColumn<quint64>("givesWay");      // 0: none, it stays closing
        const auto H = Phase::Header, B = Phase::Body, S = Phase::Served, I = Phase::Idle;
        const int well = int(kConnectedTogether.count()) + 300;
        QTest::newRow("the oldest silent") << QList<Phase>{S, H, H, B} << QList<quint64>{} << well << quint64(2);
        QTest::newRow("kept open, none silent") << QList<Phase>{S, I, B, S} << QList<quint64>{} << well << quint64(2);
        QTest::newRow("silent before kept open") << QList<Phase>{I, S, S, H} << QList<quint64>{} << well << quint64(4);
        QTest::newRow("a request just come stays")
            << QList<Phase>{H, S, B, S} << QList<quint64>{1} << well << quint64(0);
        QTest::newRow("bodies just begun and answers stay")
            << QList<Phase>{B, S, B, S} << QList<quint64>{} << well << quint64(0);
        // In one burst, the others may not have sent yet either.
        QTest::newRow("connected with it")
            << QList<Phase>{H, H, S, H} << QList<quint64>{} << int(kConnectedTogether.count()) - 1 << quint64(0);
        QTest::newRow("connected with it, kept open goes")
            << QList<Phase>{H, I, S, H} << QList<quint64>{} << 0 << quint64(2);
    }
    void aNewcomerWhoseRequestCameTakesASilentOnesPlace()
    {
        QFETCH(QList<Phase>, phases);
        QFETCH(QList<quint64>, unread);
        QFETCH(int, later);
        QFETCH(quint64, givesWay);
        const QString mine = QStringLiteral("192.0.2.1");
        using namespace std::chrono_literals;
        Fixture f(4, {Phase::Header, Phase::Header, Phase::Header, Phase::Header});
        const auto came = f.opened + std::chrono::milliseconds(later);
        const ConnectionTable::Admission told = f.newcomer(99, mine, std::chrono::milliseconds(later));
        QVERIFY(told.overLimit);
        QCOMPARE(told.givesWay, quint64(0));
        // Meanwhile the others' requests come, or do not.
        for (qsizetype i = 0; i < phases.size(); ++i)
            if (phases[i] != Phase::Header)
                f.table.enter(quint64(i + 1), phases[i], came + 5ms);
        f.unread.insert(unread.begin(), unread.end());
        const ConnectionTable::Admission taken = f.table.readmit(99, f.sending(), came + 10ms);
        QCOMPARE(taken.givesWay, givesWay);
        QCOMPARE(taken.overLimit, givesWay == 0);
        QCOMPARE(taken.cut, quint64(0));
        if (givesWay)
            QCOMPARE(taken.phase, phases[qsizetype(givesWay - 1)]);
        QCOMPARE(f.table.count(mine), 4u);
        QCOMPARE(f.table.closing(mine), 1u);
        QCOMPARE(f.table.counted(), std::size_t(4));
        // Asked again, nothing more moves.
        const ConnectionTable::Admission again = f.table.readmit(99, f.sending(), came + 20ms);
        QVERIFY(again.overLimit);
        QCOMPARE(again.givesWay, quint64(0));
        QCOMPARE(f.table.count(mine), 4u);
    }

    // One told at once to come back finds a place that came free meanwhile;
    // one cut meanwhile finds none.
    void aNewcomerWhoseRequestCameTakesAPlaceThatCameFree()
    {
        const QString mine = QStringLiteral("192.0.2.1");
        Fixture f(2, {Phase::Served, Phase::Served}, 1);
        QVERIFY(f.newcomer(3).overLimit);
        const ConnectionTable::Admission cutting = f.newcomer(4);
        QVERIFY(cutting.overLimit);
        QCOMPARE(cutting.cut, quint64(3));
        f.table.remove(1);
        QVERIFY(f.table.readmit(3, f.sending()).overLimit);
        const ConnectionTable::Admission taken = f.table.readmit(4, f.sending());
        QVERIFY(!taken.overLimit);
        QCOMPARE(taken.givesWay, quint64(0));
        QCOMPARE(f.table.count(mine), 2u);
        QCOMPARE(f.table.closing(mine), 0u);
        QCOMPARE(f.table.counted(), std::size_t(2));
    }

    // With the most connections taken, the one that goes for a newcomer:
    // from the address holding the most that has one that may go, its
    // oldest closing one whose client is not sending, else its oldest
    // silent one, else its longest kept open; never a connection being
    // served, sending its request or only just connected.
    void roomForANewcomerComesFromTheAddressHoldingTheMost_data()
    {
        // Each address's connections, oldest first, in a share of three and
        // closing past it: h header, b body, s served, i kept open, c
        // closing; "!" its client is sending (bytes unread, or a closing
        // one's request being read).
        QTest::addColumn<QStringList>("addresses"); // 192.0.2.1, .2, ...
        QTest::addColumn<int>("newcomer");          // the newcomer's address
        QTest::addColumn<int>("after");             // ms after they connected
        QTest::addColumn<QString>("goes");          // "address.connection"; empty: none
        const int silent = int(kSilentAfter.count());
        QTest::newRow("the most's oldest quiet closing")
            << QStringList{QStringLiteral("s s"), QStringLiteral("h h s c! c c")} << 1 << silent
            << QStringLiteral("2.5");
        QTest::newRow("all closing sending: its oldest silent")
            << QStringList{QStringLiteral("s"), QStringLiteral("s h! h c!")} << 1 << silent << QStringLiteral("2.3");
        QTest::newRow("silent before kept open")
            << QStringList{QStringLiteral("i s"), QStringLiteral("i h s")} << 1 << silent << QStringLiteral("2.2");
        QTest::newRow("the most has none: the next")
            << QStringList{QStringLiteral("i s"), QStringLiteral("s s b")} << 2 << silent << QStringLiteral("1.1");
        QTest::newRow("among equals the newcomer's own")
            << QStringList{QStringLiteral("s s s c"), QStringLiteral("s s s c")} << 2 << silent
            << QStringLiteral("2.4");
        QTest::newRow("served, bodies, sending: none")
            << QStringList{QStringLiteral("s b h!"), QStringLiteral("s s s c!")} << 3 << silent << QString();
        QTest::newRow("only just connected: none")
            << QStringList{QStringLiteral("h h"), QStringLiteral("s h")} << 1 << silent - 1 << QString();
    }
    void roomForANewcomerComesFromTheAddressHoldingTheMost()
    {
        QFETCH(QStringList, addresses);
        QFETCH(int, newcomer);
        QFETCH(int, after);
        QFETCH(QString, goes);
        ConnectionTable table(3, 64, kSilentAfter, kConnectedTogether);
        const auto opened = ConnectionTable::Clock::now();
        std::set<quint64> sending;
        std::map<quint64, QString> names;
        for (qsizetype a = 0; a < addresses.size(); ++a) {
            const QString share = QStringLiteral("192.0.2.%1").arg(a + 1);
            const QStringList phases = addresses[a].split(QLatin1Char(' '));
            for (qsizetype c = 0; c < phases.size(); ++c) {
                const quint64 key = quint64(100 * (a + 1) + c + 1);
                names[key] = QStringLiteral("%1.%2").arg(a + 1).arg(c + 1);
                // Those past the share are told at once to come back.
                QCOMPARE(table.add(key, share, Fixture::none(), opened).overLimit, phases[c][0] == QLatin1Char('c'));
                if (phases[c].endsWith(QLatin1Char('!')))
                    sending.insert(key);
                const char phase = phases[c][0].toLatin1();
                if (phase != 'h' && phase != 'c')
                    table.enter(key, phase == 'b' ? Phase::Body : phase == 's' ? Phase::Served : Phase::Idle, opened);
            }
        }
        const quint64 key = table.makeRoom(
            QStringLiteral("192.0.2.%1").arg(newcomer), [&](quint64 k) { return sending.contains(k); },
            opened + std::chrono::milliseconds(after));
        QCOMPARE(key ? names[key] : QString(), goes);
        // It no longer counts anywhere; nothing else moved.
        for (qsizetype a = 0; a < addresses.size(); ++a) {
            const QString share = QStringLiteral("192.0.2.%1").arg(a + 1);
            const bool lost = goes.section(QLatin1Char('.'), 0, 0).toInt() == a + 1;
            QCOMPARE(table.count(share) + table.closing(share),
                     unsigned(addresses[a].split(QLatin1Char(' ')).size()) - (lost ? 1 : 0));
        }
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
