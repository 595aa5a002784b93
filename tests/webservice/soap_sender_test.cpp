#include "EndlessPeer.h"
#include "FakeHttpServer.h"
#include "support/QtTestMain.h"

#include "webservice/RemoteQuery.h"
#include "webservice/SOAPSender.h"
#include "webservice/ServiceProtocol.h"

#include <QtTest>

#include <algorithm>

using namespace webservice;

namespace {

const QByteArray kEnvelopeHead =
    "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">";

QByteArray envelopeWith(const QByteArray& escapedStatement)
{
    return kEnvelopeHead + "<soap:Body><GetData xmlns=\"http://tempuri.org/\"><select_sql>" + escapedStatement
           + "</select_sql></GetData></soap:Body></soap:Envelope>\r\n";
}

const QByteArray kRowsetAnswer =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soap:Body><GetDataResponse xmlns=\"http://tempuri.org/\"><GetDataResult>"
    "&lt;xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
    "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'&gt;&lt;s:Schema id='RowsetSchema'&gt;"
    "&lt;s:ElementType name='row' content='eltOnly'&gt;&lt;s:AttributeType name='word' rs:number='1'/&gt;"
    "&lt;/s:ElementType&gt;&lt;/s:Schema&gt;&lt;rs:data&gt;&lt;z:row word='apple'/&gt;&lt;/rs:data&gt;&lt;/xml&gt;"
    "</GetDataResult></GetDataResponse></soap:Body></soap:Envelope>";

// Counts the sender's wait signals, which the program turns into the busy pointer.
struct WaitCount {
    int shown = 0;
    int hidden = 0;
    WaitCount()
    {
        SOAPSender::setWaitHook([this](bool waiting) { ++(waiting ? shown : hidden); });
    }
    ~WaitCount() { SOAPSender::setWaitHook({}); }
    WaitCount(const WaitCount&) = delete;
    WaitCount& operator=(const WaitCount&) = delete;
};

// Records what the sender tells of a busy service, which the program shows in
// the window that waits.
struct BusyReports {
    QList<std::optional<ServiceBusy>> told;
    BusyReports()
    {
        SOAPSender::setBusyHook([this](const std::optional<ServiceBusy>& busy) { told << busy; });
    }
    ~BusyReports() { SOAPSender::setBusyHook({}); }
    BusyReports(const BusyReports&) = delete;
    BusyReports& operator=(const BusyReports&) = delete;
};

} // namespace

class TestSoapSender : public QObject {
    Q_OBJECT
private slots:
    void envelopeOfOneRequest()
    {
        SOAPSender sender;
        QCOMPARE(sender.GetRequestString().toUtf8(), kEnvelopeHead + "<soap:Body/></soap:Envelope>\r\n");

        sender.BeginBodyPart(QStringLiteral("GetData"), QStringLiteral("http://tempuri.org/"));
        sender.BeginElement(QStringLiteral("select_sql"), QStringLiteral("http://tempuri.org/"));
        sender.WriteText(QStringLiteral("SELECT * from missingwords where id >5 and a<'&\"'"));
        QVERIFY(sender.EndElement());
        sender.EndBodyPart();
        QCOMPARE(sender.GetRequestString().toUtf8(),
                 envelopeWith("SELECT * from missingwords where id &gt;5 and a&lt;'&amp;\"'"));
    }

    void laterRequestCarriesOnlyItsOwnPart()
    {
        SOAPSender sender;
        for (const char* statement : {"SELECT * from missingwords", "delete from missingwords where [id] =3"}) {
            sender.BeginBodyPart(QStringLiteral("GetData"), QStringLiteral("http://tempuri.org/"));
            sender.BeginElement(QStringLiteral("select_sql"), QStringLiteral("http://tempuri.org/"));
            sender.WriteText(QString::fromLatin1(statement));
            sender.EndElement();
            sender.EndBodyPart();
        }
        QCOMPARE(sender.GetRequestString().toUtf8(), envelopeWith("delete from missingwords where [id] =3"));
    }

    void elementStackRules()
    {
        SOAPSender sender;
        const QString before = sender.GetRequestString();
        sender.BeginElement(QStringLiteral("x"), QString()); // no open part
        sender.WriteText(QStringLiteral("lost"));            // no current element
        QCOMPARE(sender.GetRequestString(), before);

        sender.BeginBodyPart(QStringLiteral("A"), QStringLiteral("urn:a"));
        QVERIFY(!sender.EndElement()); // no open child: the current element is cleared
        sender.WriteText(QStringLiteral("lost"));
        sender.BeginBodyPart(QStringLiteral("B"), QStringLiteral("urn:a")); // closes A and starts B
        sender.BeginElement(QStringLiteral("c"), QStringLiteral("urn:a"));
        sender.AddAttribute(QStringLiteral("n"), QString(), QStringLiteral("1\"2"));
        sender.WriteText(QStringLiteral("t"));
        QVERIFY(sender.EndElement());
        sender.WriteText(QStringLiteral("replaces the child")); // the part is current again
        sender.EndBodyPart();
        sender.WriteText(QStringLiteral("lost"));
        QCOMPARE(sender.GetRequestString().toUtf8(),
                 kEnvelopeHead
                     + "<soap:Body><B xmlns=\"urn:a\">replaces the child</B></soap:Body></soap:Envelope>\r\n");

        Stack stack;
        QCOMPARE(stack.Pop(), nullptr);
        XmlElement e;
        stack.Push(&e);
        QCOMPARE(stack.Peek(), &e);
        QCOMPARE(stack.Count(), qint16(1));
        QCOMPARE(stack.Pop(), &e);
        QCOMPARE(stack.Count(), qint16(0));
    }

    void postsHeadersAndBodyByteForByte()
    {
        FakeHttpServer server;
        server.setAnswer(FakeHttpServer::http(200, kRowsetAnswer));
        SOAPSender sender;
        const QueryAnswer answer = RemoteQuery(sender, server.host(), Shape::MissingWords, {});
        QVERIFY2(answer.ok, qPrintable(answer.error));
        QCOMPARE(answer.rows.text(0, 0), QStringLiteral("apple"));

        const QByteArray request = server.request();
        const qsizetype headEnd = request.indexOf("\r\n\r\n");
        const QByteArray head = request.left(headEnd + 2);
        QVERIFY(head.startsWith("POST /chatt/proceed.asmx HTTP/1.1\r\n"));
        const qsizetype action = head.indexOf("\r\nSOAPAction: \"http://tempuri.org/GetData\"\r\n");
        const qsizetype type = head.indexOf("\r\nContent-Type: text/xml;charset=utf-8\r\n");
        QVERIFY2(action > 0 && type > action, head.constData());
        QCOMPARE(request.mid(headEnd + 4), envelopeWith("SELECT * from missingwords"));
    }

    void failuresReportAndNeverReuseAnEarlierAnswer()
    {
        FakeHttpServer good;
        good.setAnswer(FakeHttpServer::http(200, kRowsetAnswer));
        SOAPSender sender;
        QVERIFY(RemoteQuery(sender, good.host(), Shape::MissingWords, {}).ok);

        QueryAnswer a = RemoteQuery(sender, FakeHttpServer::unheardHost(), Shape::MissingWords, {});
        QVERIFY(!a.ok);
        QVERIFY(a.rows.isEmpty());
        QVERIFY(sender.GetResponseString().isEmpty());

        FakeHttpServer silent;
        silent.setMode(FakeHttpServer::Mode::Silent);
        sender.setTimeoutMs(300);
        a = RemoteQuery(sender, silent.host(), Shape::MissingWords, {});
        QVERIFY(!a.ok);
        QVERIFY2(a.error.contains(QLatin1String("did not answer")), qPrintable(a.error));

        FakeHttpServer failing;
        failing.setAnswer(FakeHttpServer::http(404, "<html>gone</html>"));
        a = RemoteQuery(sender, failing.host(), Shape::MissingWords, {});
        QVERIFY(!a.ok);
        QVERIFY2(a.error.contains(QLatin1String("404")), qPrintable(a.error));
        QVERIFY(sender.GetResponseString().isEmpty());

        a = RemoteQuery(sender, QStringLiteral("evil.org/path?"), Shape::MissingWords, {});
        QVERIFY(!a.ok);

        // An answer that announces more than the cap is given up at once.
        FakeHttpServer huge;
        huge.setAnswer("HTTP/1.1 200 X\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
                       + QByteArray::number(protocol::kMaxAnswerBytes + 1) + "\r\nConnection: close\r\n\r\n"
                       + kRowsetAnswer);
        a = RemoteQuery(sender, huge.host(), Shape::MissingWords, {});
        QVERIFY(!a.ok);
        QVERIFY2(a.error.contains(QLatin1String("too large")), qPrintable(a.error));
        QVERIFY(sender.GetResponseString().isEmpty());
    }

    // What a failure quotes from outside (a page a proxy answers with, a
    // fault, a host setting) is cut to what a message box can show.
    void outsideTextIsCutInFailures_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("quoted");
        const QByteArray page = "<html><h1>Portal</h1>" + QByteArray(2 * 1024 * 1024, 'x');
        QTest::newRow("2 MB page answered with 200")
            << FakeHttpServer::http(200, page) << QString() << QStringLiteral("<html><h1>Portal</h1>xxx");
        const QByteArray markup = "<h1>Refused</h1><a href='http://evil.example/'>click</a><table><tr><td>1</td></tr>"
                                  "</table>"
                                  + QByteArray(400, 'y');
        const QByteArray fault =
            "<soap:Envelope xmlns:soap='http://schemas.xmlsoap.org/soap/envelope/'><soap:Body><soap:Fault>"
            "<faultcode>soap:Server</faultcode><faultstring>"
            + QByteArray(markup).replace("<", "&lt;") + "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
        QTest::newRow("fault with markup, status 500")
            << FakeHttpServer::http(500, fault) << QString() << QStringLiteral("<h1>Refused</h1><a href=");
        QTest::newRow("fault with markup, status 200")
            << FakeHttpServer::http(200, fault) << QString() << QStringLiteral("<h1>Refused</h1><a href=");
        QTest::newRow("10,000-character host")
            << QByteArray() << QString(10000, QLatin1Char('h')) << QStringLiteral("hhhh");
    }
    void outsideTextIsCutInFailures()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, host);
        QFETCH(QString, quoted);
        FakeHttpServer fake;
        fake.setAnswer(answer);
        SOAPSender sender;
        const QueryAnswer a = RemoteQuery(sender, host.isEmpty() ? fake.host() : host, Shape::MissingWords, {});
        QVERIFY(!a.ok);
        QVERIFY2(a.error.contains(quoted), qPrintable(a.error.left(500)));
        // The quote ends in "…" after at most 300 of its characters.
        const qsizetype from = a.error.indexOf(quoted);
        const qsizetype ellipsis = a.error.indexOf(QChar(0x2026), from);
        QVERIFY2(ellipsis > from && ellipsis - from <= 300, qPrintable(a.error.left(500)));
        QVERIFY2(a.error.size() < 500, qPrintable(a.error.left(500)));
    }

    // A "503" says the service was busy and did not start the request; a
    // "408" that it closed the connection before it had read the request
    // whole, to make room for a newer one. Either way nothing of it ran, so
    // it is asked again: after the wait a "503" asks for, and at once after
    // the first "408".
    void requestsTheServiceDidNotStartAreAskedAgain_data()
    {
        QTest::addColumn<QByteArray>("notStarted");
        QTest::addColumn<int>("waits"); // of 60 ms, before the third post
        QTest::newRow("busy") << FakeHttpServer::http(503, "busy", "Retry-After: 1\r\n") << 2;
        QTest::newRow("not read") << FakeHttpServer::http(408, "made room") << 1;
    }
    void requestsTheServiceDidNotStartAreAskedAgain()
    {
        QFETCH(QByteArray, notStarted);
        QFETCH(int, waits);
        FakeHttpServer server;
        server.setFirstAnswers({notStarted, notStarted});
        server.setAnswer(FakeHttpServer::http(200, kRowsetAnswer));
        SOAPSender sender;
        sender.setMaxRetryWaitMs(60);
        const WaitCount shown;
        const BusyReports reports;
        QElapsedTimer clock;
        clock.start();
        const QueryAnswer answer = RemoteQuery(sender, server.host(), Shape::MissingWords, {});
        QVERIFY2(answer.ok, qPrintable(answer.error));
        QCOMPARE(answer.rows.text(0, 0), QStringLiteral("apple"));
        QCOMPARE(server.requests(), 3);
        QCOMPARE(sender.attempts(), 3);
        // No immediate loop against a full service.
        QVERIFY(clock.elapsed() >= waits * 60);
        QCOMPARE(server.request().mid(server.request().indexOf("\r\n\r\n") + 4),
                 envelopeWith("SELECT * from missingwords"));
        QCOMPARE(shown.shown, 1);
        QCOMPARE(shown.hidden, 1);
        // Each wait is told with the time to the next try and to giving up,
        // then the try itself; the answer that came ends the report. A
        // request asked again at once was kept waiting for nothing.
        QCOMPARE(reports.told.size(), 2 * waits + 1);
        for (int i = 0; i < 2 * waits; i += 2) {
            QVERIFY(reports.told[i] && reports.told[i + 1]);
            QVERIFY2(reports.told[i]->retryInMs > 0 && reports.told[i]->retryInMs <= 90,
                     qPrintable(QString::number(reports.told[i]->retryInMs)));
            QCOMPARE(reports.told[i + 1]->retryInMs, 0);
            QVERIFY(reports.told[i]->giveUpInMs > reports.told[i + 1]->giveUpInMs);
            QVERIFY(reports.told[i + 1]->giveUpInMs > 100000 && reports.told[i]->giveUpInMs <= 120000);
        }
        QVERIFY(!reports.told.last());
    }

    // What a window shows while the service is busy, in whole seconds
    // rounded up, so nothing reads 0 before its time.
    void busyServiceIsShownWithTheTimeLeft_data()
    {
        QTest::addColumn<qint64>("retryInMs");
        QTest::addColumn<qint64>("giveUpInMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("waiting")
            << qint64(2001) << qint64(112000)
            << QStringLiteral("The web service is busy. Trying again in 3 seconds; giving up in 112 seconds.");
        QTest::newRow("last second")
            << qint64(1) << qint64(999)
            << QStringLiteral("The web service is busy. Trying again in 1 second; giving up in 1 second.");
        QTest::newRow("asking again") << qint64(0) << qint64(119001)
                                      << QStringLiteral(
                                             "The web service is busy. Trying again now; giving up in 120 seconds.");
    }
    void busyServiceIsShownWithTheTimeLeft()
    {
        QFETCH(qint64, retryInMs);
        QFETCH(qint64, giveUpInMs);
        QFETCH(QString, text);
        QCOMPARE((ServiceBusy{retryInMs, giveUpInMs}.text()), text);
    }

    // Only a "503" or a "408" says the service did not start the request;
    // any other failure may have run it and is reported after one post.
    void otherFailuresAreNotRetried_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("hang-up") << int(FakeHttpServer::Mode::HangUp) << QByteArray()
                                 << QStringLiteral("The web service closed the connection without answering.");
        QTest::newRow("fault") << int(FakeHttpServer::Mode::Answer)
                               << FakeHttpServer::http(500,
                                                       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                                                       "envelope/\"><soap:Body><soap:Fault><faultstring>no row "
                                                       "changed</faultstring></soap:Fault></soap:Body></soap:Envelope>")
                               << QStringLiteral("The web service answered with HTTP status 500: no row changed");
        QTest::newRow("silent") << int(FakeHttpServer::Mode::Silent) << QByteArray()
                                << QStringLiteral("The web service did not answer within 0.2 seconds.");
        QTest::newRow("bad gateway") << int(FakeHttpServer::Mode::Answer)
                                     << FakeHttpServer::http(502, "x", "Retry-After: 1\r\n")
                                     << QStringLiteral("The web service answered with HTTP status 502");
    }
    void otherFailuresAreNotRetried()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        FakeHttpServer server(FakeHttpServer::Mode(mode), answer);
        SOAPSender sender;
        sender.setTimeoutMs(200);
        sender.setMaxRetryWaitMs(10);
        const WaitCount waits;
        const QueryAnswer a =
            RemoteQuery(sender, server.host(), Shape::MissingWordInsert, {QStringLiteral("x")}, QueryRead::PostOnly);
        QVERIFY(!a.ok);
        QVERIFY2(a.error.startsWith(error), qPrintable(a.error));
        QCOMPARE(server.requests(), 1);
        QCOMPARE(sender.attempts(), 1);
        QCOMPARE(waits.hidden, waits.shown);
    }

    // A failure says how far the post got, from peers that misbehave each in
    // their own way: nobody there, a connection closed before any answer,
    // an answer cut off.
    void failuresSayHowFarThePostGot_data()
    {
        QTest::addColumn<int>("mode"); // -1: nothing listens
        QTest::addColumn<QString>("error");
        const QString closed = QStringLiteral("The web service closed the connection without answering.");
        QTest::newRow("nothing listens") << -1 << QStringLiteral("The web service could not be reached: ");
        QTest::newRow("closes each connection at once") << int(FakeHttpServer::Mode::CloseAtOnce) << closed;
        QTest::newRow("hangs up once the request is in") << int(FakeHttpServer::Mode::HangUp) << closed;
        QTest::newRow("sends half an answer and closes")
            << int(FakeHttpServer::Mode::HalfAnswer) << QStringLiteral("The web service's answer was cut off: ");
        QTest::newRow("sends half an answer and falls silent")
            << int(FakeHttpServer::Mode::HalfAnswerSilent)
            << QStringLiteral("The web service's answer was cut off: nothing more arrived for 0.3 seconds.");
    }
    void failuresSayHowFarThePostGot()
    {
        QFETCH(int, mode);
        QFETCH(QString, error);
        FakeHttpServer server(FakeHttpServer::Mode(std::max(mode, 0)), FakeHttpServer::http(200, kRowsetAnswer));
        const QString host = mode < 0 ? FakeHttpServer::unheardHost() : server.host();
        SOAPSender sender;
        sender.setTimeoutMs(300);
        const QueryAnswer a = RemoteQuery(sender, host, Shape::MissingWords, {});
        QVERIFY(!a.ok);
        QVERIFY2(a.error.startsWith(error), qPrintable(a.error));
        QCOMPARE(sender.attempts(), 1);
    }

    // A request is given up by its pace, never by its length: an answer
    // must begin within the start time (a peer that trickles its status line
    // or stays busy does not), and once begun must keep coming at the floor
    // (1 KiB a second here), however long it takes in all. An answer that
    // trickles a quarter above the floor is read to its end, within its
    // length over the floor, the longest a post can take; one a quarter below
    // it is given up after a window, saying why.
    void pacingEndsARequest_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("paceBytes"); // Paced: every 20 ms
        QTest::addColumn<int>("rate");      // Paced by the clock instead: bytes a second
        QTest::addColumn<int>("windowMs");  // of the rate rule
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        // For the answer to begin; 400 ms unless a row says otherwise.
        QTest::addColumn<int>("startMs");
        const QByteArray body = kRowsetAnswer + QByteArray(6000, ' ');
        // Its status line and headers come a byte every 10 ms, some 370 ms: the
        // start time leaves room for a loaded machine's late timers.
        QTest::newRow("trickle within the start time")
            << int(FakeHttpServer::Mode::Trickle) << 0 << 0 << 300
            << QByteArray("HTTP/1.1 200 X\r\nContent-Length: 2\r\n\r\nok") << QString() << 2000;
        QTest::newRow("status line trickled past the start time")
            << int(FakeHttpServer::Mode::Trickle) << 0 << 0 << 300 << FakeHttpServer::http(200, kRowsetAnswer)
            << QStringLiteral("The web service did not answer within 0.4 seconds.") << 400;
        QTest::newRow("busy forever")
            << int(FakeHttpServer::Mode::Answer) << 0 << 0 << 300
            << FakeHttpServer::http(503, "busy", "Retry-After: 5\r\n")
            << QStringLiteral("The web service is busy and could not take the request within 0.4 seconds.") << 400;
        QTest::newRow("steady answer longer than the start time")
            << int(FakeHttpServer::Mode::Paced) << 200 << 0 << 300 << FakeHttpServer::http(200, body) << QString()
            << 400;
        QTest::newRow("answer below the floor")
            << int(FakeHttpServer::Mode::Paced) << 10 << 0 << 300 << FakeHttpServer::http(200, body)
            << QStringLiteral("The web service's answer was cut off: it came too slowly, at less than 1 KiB a second "
                              "over 0.3 seconds.")
            << 400;
        QTest::newRow("just above the floor") << int(FakeHttpServer::Mode::Paced) << 0 << 1280 << 1500
                                              << FakeHttpServer::http(200, body) << QString() << 400;
        QTest::newRow("just below the floor")
            << int(FakeHttpServer::Mode::Paced) << 0 << 768 << 1500 << FakeHttpServer::http(200, body)
            << QStringLiteral("The web service's answer was cut off: it came too slowly, at less than 1 KiB a second "
                              "over 1.5 seconds.")
            << 400;
    }
    void pacingEndsARequest()
    {
        QFETCH(int, mode);
        QFETCH(int, paceBytes);
        QFETCH(int, rate);
        QFETCH(int, windowMs);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        QFETCH(int, startMs);
        constexpr qint64 kFloor = 1024;
        FakeHttpServer server(FakeHttpServer::Mode(mode), answer);
        if (rate > 0)
            server.setRate(rate, 20);
        else
            server.setPace(paceBytes, 20);
        SOAPSender sender;
        sender.setServiceUrl(QUrl(QStringLiteral("http://%1/chatt/proceed.asmx").arg(server.host())));
        // Silence alone never ends these: every byte comes well within it.
        sender.setTimeoutMs(5000);
        sender.setStartMs(startMs);
        sender.setFloor(kFloor, windowMs);
        sender.setMaxRetryWaitMs(50);
        QElapsedTimer clock;
        clock.start();
        QString why;
        const bool sent = sender.Send(&why);
        QCOMPARE(why, error);
        QCOMPARE(sent, error.isEmpty());
        const QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
        QCOMPARE(sender.GetResponseString().toUtf8(), sent ? body : QByteArray());
        if (mode == int(FakeHttpServer::Mode::Answer)) // waits of 50 to 75 ms within 400
            QVERIFY2(sender.attempts() >= 2 && sender.attempts() <= 9, qPrintable(QString::number(sender.attempts())));
        else
            QCOMPARE(sender.attempts(), 1);
        if (paceBytes == 200) // it went on past the start time
            QVERIFY(clock.elapsed() > 400);
        if (rate > 0 && sent) {
            // Several windows long, and still within the bound (with a
            // window's grace for a loaded machine).
            QVERIFY(clock.elapsed() > 2 * windowMs);
            QVERIFY2(clock.elapsed() < body.size() * 1000 / kFloor + windowMs,
                     qPrintable(QString::number(clock.elapsed())));
        }
        if (rate > 0 && !sent)
            QVERIFY(sender.answerLost());
    }

    // An answer that never ends costs the program a small bound of memory
    // from its first byte, however busy the machine. Held from before that
    // byte, the program's thread reads nothing, and Qt's network thread takes
    // no more than the read buffer: the peer stalls once the sockets' own
    // buffers are full too. Let go, the program reads on and refuses the
    // answer as too large (a stretch of text past the row bound, or the
    // answer past its own), never as silence, though it was held for longer
    // than the silence allowed.
    void anEndlessAnswerIsBoundedFromItsFirstByte_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("error");
        const QByteArray http = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n\r\n";
        const QByteArray data = "&lt;rs:data&gt;";
        QTest::newRow("text between rows")
            << http + kRowsetAnswer.left(kRowsetAnswer.indexOf(data) + data.size())
            << QStringLiteral("An error occurred in XML2Vnt: \r\na row is longer than 262144 characters");
        QTest::newRow("text between the envelope's elements")
            << http + kRowsetAnswer.left(kRowsetAnswer.indexOf("<GetDataResponse"))
            << QStringLiteral("The web service's answer is too large.");
    }
    void anEndlessAnswerIsBoundedFromItsFirstByte()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, error);
        constexpr qint64 kMiB = 1024 * 1024;
        // Unbounded, Qt would take all of it while the program is held.
        constexpr qint64 kHoldCap = 48 * kMiB;
        EndlessPeer peer(head, QByteArray(64 * 1024, 'x'), kHoldCap);
        SOAPSender sender;
        sender.setTimeoutMs(EndlessPeer::kStallMs * 3 / 4);
        const QueryAnswer a = RemoteQuery(sender, peer.host(), Shape::MissingWords, {});
        QVERIFY(!a.ok);
        QCOMPARE(a.error, error);
        QCOMPARE(sender.attempts(), 1);
        // The read buffer (256 KiB) and what the sockets hold on each side.
        QVERIFY2(peer.sentWhileHeld() >= 0 && peer.sentWhileHeld() < 16 * kMiB,
                 qPrintable(QStringLiteral("%1 bytes taken while held").arg(peer.sentWhileHeld())));
    }

    // A reading in pieces hands its rows on in pieces bounded by rows and by
    // bytes, every row whole and in order, and ends with no error at the most
    // rows or answer's bytes it is given, saying there may be more; an answer
    // that has ended by then is read whole.
    void aReadingInPiecesEndsAtItsBounds_data()
    {
        QTest::addColumn<qint64>("pieceBytes"); // 0: the default
        QTest::addColumn<qint64>("mostRows");
        QTest::addColumn<int>("mostBytesPercent"); // of the answer's body; 0: none
        QTest::addColumn<bool>("more");
        QTest::addColumn<int>("rows"); // -1: some, not all
        constexpr int kRows = 3000;
        QTest::newRow("every row") << qint64(0) << qint64(0) << 0 << false << kRows;
        QTest::newRow("pieces of 4 KiB") << qint64(4096) << qint64(0) << 0 << false << kRows;
        QTest::newRow("the most rows") << qint64(0) << qint64(1200) << 0 << true << 1200;
        QTest::newRow("the most bytes, half the answer") << qint64(0) << qint64(0) << 50 << true << -1;
        QTest::newRow("the most bytes, small pieces") << qint64(4096) << qint64(0) << 50 << true << -1;
        QTest::newRow("the most bytes, the whole answer") << qint64(0) << qint64(0) << 100 << false << kRows;
        QTest::newRow("the most bytes, past the answer") << qint64(0) << qint64(0) << 200 << false << kRows;
    }
    void aReadingInPiecesEndsAtItsBounds()
    {
        QFETCH(qint64, pieceBytes);
        QFETCH(qint64, mostRows);
        QFETCH(int, mostBytesPercent);
        QFETCH(bool, more);
        QFETCH(int, rows);
        constexpr int kRows = 3000;
        QByteArray rowsText;
        for (int i = 0; i < kRows; ++i)
            rowsText += "&lt;z:row word='word" + QByteArray::number(i) + "'/&gt;";
        const QByteArray body = QByteArray(kRowsetAnswer).replace("&lt;z:row word='apple'/&gt;", rowsText);
        FakeHttpServer server(FakeHttpServer::Mode::Answer, FakeHttpServer::http(200, body));
        RowPieces pieces;
        if (pieceBytes > 0)
            pieces.pieceBytes = pieceBytes;
        pieces.mostRows = mostRows;
        pieces.mostBytes = qint64(body.size()) * mostBytesPercent / 100;
        int handed = 0;
        qint64 largest = 0;
        pieces.take = [&](const Recordset& piece, QString* why) {
            largest = std::max(largest, piece.bytes());
            for (qsizetype r = 0; r < piece.rowCount(); ++r) {
                if (piece.text(r, 0) != QStringLiteral("word%1").arg(handed++)) {
                    *why = QStringLiteral("row %1 is not whole or out of order").arg(handed - 1);
                    return false;
                }
            }
            return true;
        };
        qint64 bytesRead = 0;
        pieces.progress = [&bytesRead](qint64 bytes, qint64) { bytesRead = bytes; };
        SOAPSender sender;
        const QueryAnswer answer =
            RemoteQuery(sender, server.host(), *serviceStatement(Shape::MissingWords, {}), pieces);
        QVERIFY2(answer.ok, qPrintable(answer.error));
        QCOMPARE(answer.more, more);
        if (rows >= 0)
            QCOMPARE(handed, rows);
        else
            QVERIFY2(handed > kRows / 3 && handed < kRows * mostBytesPercent / 100,
                     qPrintable(QString::number(handed)));
        if (pieces.mostBytes > 0)
            QVERIFY2(bytesRead <= pieces.mostBytes, qPrintable(QString::number(bytesRead)));
        QVERIFY2(largest < 2 * pieces.pieceBytes + 1024, qPrintable(QString::number(largest)));
    }

    // The body goes to its reader as it arrives: here the rest of the answer
    // is sent only once its reader has had the first half.
    void answersAreHandedOnAsTheyArrive()
    {
        FakeHttpServer server(FakeHttpServer::Mode::HalfAnswerSilent, FakeHttpServer::http(200, kRowsetAnswer));
        SOAPSender sender;
        sender.setServiceUrl(QUrl(QStringLiteral("http://%1/chatt/proceed.asmx").arg(server.host())));
        sender.setTimeoutMs(5000);
        QByteArray read;
        QString why;
        QVERIFY2(sender.Send(
                     [&](QByteArrayView piece, QString*) {
                         if (read.isEmpty())
                             server.sendRest();
                         read += piece;
                         return true;
                     },
                     &why),
                 qPrintable(why));
        QCOMPARE(read, kRowsetAnswer);
        QVERIFY(sender.GetResponseString().isEmpty());

        // A reader that stops ends the post with its reason, as no lost answer.
        FakeHttpServer again(FakeHttpServer::Mode::HalfAnswerSilent, FakeHttpServer::http(200, kRowsetAnswer));
        sender.setServiceUrl(QUrl(QStringLiteral("http://%1/chatt/proceed.asmx").arg(again.host())));
        QVERIFY(!sender.Send(
            [](QByteArrayView, QString* reason) {
                *reason = QStringLiteral("enough");
                return false;
            },
            &why));
        QCOMPARE(why, QStringLiteral("enough"));
        QVERIFY(!sender.answerLost());
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestSoapSender>(argc, argv);
}
#include "soap_sender_test.moc"
