// The stroke editor against the exchange service on loopback: a character
// reserved, traced on the pad, played and uploaded, then downloaded and
// played by another program; races between contributors; and failures that
// must keep the traced work.
#include "../webservice/FakeHttpServer.h"
#include "service/ServiceLoopback.h"
#include "support/Controls.h"
#include "support/FakeStrokeHelpers.h"
#include "support/HeadlessTestMain.h"
#include "support/ProgramFixture.h"

#include "authoring/CaptureFont.h"
#include "authoring/ui/Frmstrokes.h"
#include "authoring/ui/StrokePad.h"
#include "authoring/ui/Strokeorderchart.h"
#include "dictionary/Schemas.h"
#include "dictionary/ui/Strokeorder.h"
#include "exchange/CharacterReservation.h"
#include "exchange/ui/Dstrokes.h"
#include "platform/ui/TwipsLayout.h"
#include "strokes/AnimationPage.h"
#include "strokes/ui/StrokePlayer.h"
#include "support/SettingsRecord.h"
#include "webservice/SOAPSender.h"
#include "windows/ContributionStatsWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <algorithm>

using namespace authoring;
using exchange::CharacterReservation;
using testsupport::control;

namespace {

// The folder comes from VELMORA_SHOTS when that is set, otherwise from the fixture; it is made if
// missing and the window's grab is saved there under the given name.
void saveShot(QWidget& window, const char* name)
{
    const QString folder = qEnvironmentVariable("VELMORA_SHOTS", testsupport::ProgramFixture::screenshotFolder());
    QDir().mkpath(folder);
    window.grab().save(QDir(folder).filePath(QLatin1String(name)));
}

// A program with the stroke editor's helpers stood in for.
struct Program : testsupport::ProgramFixture {
    // Capture, finder, study list and traditional animation windows are replaced by test windows,
    // while the stroke order viewer stays the real one so a downloaded animation plays through it.
    explicit Program(const QString& host)
    {
        state.setServiceHost(host);
        windows.registerWindow<windows::CharacterCaptureWindow, testsupport::FakeCaptureWindow>();
        windows.registerWindow<windows::CharacterFinderWindow, testsupport::FakeFinderWindow>();
        windows.registerWindow<windows::StudyListAnimationsWindow, testsupport::FakeStudyListWindow>();
        windows.registerWindow<windows::TraditionalAnimationsWindow, testsupport::FakeTraditionalWindow>();
        windows.registerWindow<windows::StrokeOrderViewerWindow, dictionary::Strokeorder>();
    }
    // Shows the editor each time it is fetched, so the controls are visible before they are
    // clicked.
    Frmstrokes& editor()
    {
        auto& e = static_cast<Frmstrokes&>(windows.get<windows::StrokeEditorWindow>());
        e.show();
        return e;
    }
    // Texts of every message box this program showed, in order.
    QStringList boxes() const
    {
        QStringList texts;
        for (const auto& b : dialogs.boxes)
            texts << b.text;
        return texts;
    }
};

// Presses on the pad, as a contributor tracing a stroke: a press on each
// point, dragging ink on to the next.
void trace(Frmstrokes& e, int direction, const QList<QPoint>& presses, bool accept = true)
{
    // Chooses the direction option, then starts the stroke.
    control<QRadioButton>(e, "Option1", direction)->click();
    control<QPushButton>(e, "Command3")->click();
    StrokePad* pad = control<StrokePad>(e, "PicMe");
    // Every point is pressed; while the button is held, a move to the next point inks the line,
    // and the release there ends the drag. A single point is pressed and released where it is.
    for (qsizetype i = 0; i < presses.size(); ++i) {
        QTest::mousePress(pad, Qt::LeftButton, {}, presses[i]);
        if (i + 1 < presses.size()) {
            // Straight to the pad: a move through the window would carry the window's offset.
            const QPointF to = presses[i + 1];
            // A move with no button changing but the left one held, at the pad's own position with
            // the matching screen position.
            QMouseEvent move(QEvent::MouseMove, to, pad->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(pad, &move);
        }
        QTest::mouseRelease(pad, Qt::LeftButton, {}, i + 1 < presses.size() ? presses[i + 1] : presses[i]);
    }
    // Ends the stroke; without accept the last header stays editable, which
    // onlyTheTestedStrokesAreUploaded relies on.
    control<QPushButton>(e, "Command4")->click();
    if (accept)
        control<QPushButton>(e, "Command10")->click();
}

// Like the flow test's helper, but a NULL value reads "<null>", so an empty column and a NULL can
// be told apart.
QString central(const servicetest::Loopback& service, const QString& sql)
{
    QSqlQuery q = service.db->run(sql);
    return q.next() ? (q.isNull(0) ? QStringLiteral("<null>") : q.value(0).toString()) : QStringLiteral("<no row>");
}

} // namespace

// Every test starts from a loopback service whose database holds four characters, each with a
// translation and a reading; cleanup drops it.
class TestStrokeEditorWindow : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<servicetest::Loopback> m_service;

private slots:
    void init()
    {
        m_service = std::make_unique<servicetest::Loopback>();
        QVERIFY(m_service->ok());
        // 一 has the fewest strokes, then 二, 人, 阿; each has a reading and a translation.
        for (const char* sql : {
                 "INSERT INTO chinese (chineseid, nummer, teckenkod, kinesisktradikal, summa) VALUES "
                 "(1, -27073, '&H963F', '170.5', 7), (2, 19968, '&H4E00', '1.0', 1), (3, 20108, '&H4E8C', '7.0', 2), "
                 "(4, 20154, '&H4EBA', '9.0', 2)",
                 "INSERT INTO transl VALUES (1, 'prefix'), (2, 'one'), (3, 'two'), (4, 'person')",
                 "INSERT INTO pinyin VALUES (1, 'a1'), (2, 'yi1'), (3, 'er4'), (4, 'ren2')",
             })
            QVERIFY2(m_service->db->run(QString::fromLatin1(sql)).isActive(), sql);
    }
    void cleanup() { m_service.reset(); }

    // The same flow with the service in this process and with the velmora-service program over the
    // same database file.
    void reservedTracedUploadedAndPlayedElsewhere_data()
    {
        QTest::addColumn<bool>("ownProcess");
        QTest::newRow("service in this process") << false;
        QTest::newRow("velmora-service program") << true;
    }
    void reservedTracedUploadedAndPlayedElsewhere()
    {
        QFETCH(bool, ownProcess);
        // By default the in-process service answers; ownProcess replaces this host with the
        // program's.
        QString host = m_service->host();
        // The service program over the same database file.
        QProcess program;
        if (ownProcess) {
            QString said;
            host = servicetest::startServiceProgram(program, QStringLiteral(VELMORA_BUILD_TREE "/bin/velmora-service"),
                                                    m_service->dir.filePath(QStringLiteral("central.db")), &said);
            QVERIFY2(!host.isEmpty(), qPrintable(said));
        }
        // Stops the program on every way out of the test, a failed QVERIFY included; unstarted, it
        // is left alone.
        auto stop = qScopeGuard([&program] {
            if (program.state() != QProcess::NotRunning) {
                program.terminate();
                program.waitForFinished(5000);
            }
        });
        Program a(host);
        // The apostrophe in the nickname has to reach the service and its madeby column unchanged.
        QVERIFY(testsupport::writeSetting(a.dir.path(), "nickname", "O'Neil"));
        Frmstrokes& e = a.editor();
        QCOMPARE(control<QLineEdit>(e, "Text1")->text(), QStringLiteral("O'Neil"));
        // Nothing has been tested yet, so upload is off.
        QVERIFY(!control<QPushButton>(e, "Command5")->isEnabled());

        control<QPushButton>(e, "Command1")->click();
        QCOMPARE(a.boxes(), QStringList{});
        QCOMPARE(e.editor().characterKey(), QStringLiteral("19968"));
        // The test capture window records each text it was asked to capture.
        QCOMPARE(testsupport::FakeCaptureWindow::captured().last(), QStringLiteral("一 "));
        QCOMPARE(control<QLabel>(e, "Label1")->text(), QStringLiteral("Translation =one"));
        QCOMPARE(control<QLabel>(e, "Label2")->text(), QStringLiteral("Pinyin =yi1"));
        QCOMPARE(control<QLineEdit>(e, "Radicals", 0)->text(), QStringLiteral("一"));
        QVERIFY(!control<StrokePad>(e, "PicMe")->picture().isNull());
        QVERIFY(control<QPushButton>(e, "Command3")->isEnabled());
        // Reserving writes today's date, as yyyy-MM-dd, into the row's taken column.
        QCOMPARE(central(*m_service, "SELECT taken FROM chinese WHERE chineseid = 2"),
                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

        // The pad's pixels scale with its logical DPI, so positions are scaled by DPI over 96, at
        // least 1, to land on the same pad units.
        const int scale = control<StrokePad>(e, "PicMe")->logicalDpiX() / 96;
        auto at = [&](int x, int y) { return QPoint(x * qMax(scale, 1), y * qMax(scale, 1)); };
        trace(e, 1, {at(90, 214), at(395, 214)});
        // Each position is divided by 1.6 and rounded half to even: 90 gives 56.25 and so 56, 214
        // gives 133.75 and so 134, 395 gives 246.875 and so 247.
        QCOMPARE(e.editor().draft().strokeData(), QStringLiteral("#1PR:56,134;247,134;"));
        saveShot(e, "stroke-editor-traced.png");
        control<QPushButton>(e, "Command2")->click();
        auto* player = control<strokes::StrokePlayer>(e, "browser");
        QVERIFY(player->isVisible());
        QCOMPARE(player->strokeData().text(), e.editor().draft().strokeData());
        QVERIFY(control<QPushButton>(e, "Command5")->isEnabled());
        // Seeking to the end lets the screenshot show the whole stroke drawn.
        player->seek(player->duration());
        saveShot(e, "stroke-editor-playing.png");

        control<QPushButton>(e, "Command5")->click();
        QCOMPARE(a.boxes(), QStringList{"Your animations have ben delivered"});
        QVERIFY(!control<QPushButton>(e, "Command5")->isEnabled());
        // A delivered upload empties the draft.
        QCOMPARE(e.editor().draft().strokeData(), QString());
        const QString page = strokes::AnimationPage::wrap(QStringLiteral("#1PR:56,134;247,134;"));
        QCOMPARE(central(*m_service, "SELECT strokes FROM chinese WHERE nummer = 19968"), page);
        QCOMPARE(central(*m_service, "SELECT madeby FROM chinese WHERE nummer = 19968"), QStringLiteral("O'Neil"));

        // Another program downloads the animation and plays it.
        Program b(host);
        const platform::Schema characters = dictionary::characterDatabaseSchema();
        // The character is put into b's own database before the download, as a row for it to land
        // on.
        auto c = platform::Database::open(b.dir.filePath("Zozazad.era"), &characters);
        QVERIFY(c
                && c->run("INSERT INTO chinese (ChineseID, nummer, teckenkod) VALUES (2, 19968, '&H4E00')").isActive());
        QVERIFY(testsupport::writeSetting(b.dir.path(), "lastpost2", "2000-01-01 00:00:00"));
        auto& download = static_cast<exchange::Dstrokes&>(b.windows.get<windows::AnimationDownloadWindow>());
        control<QPushButton>(download, "Command4")->click();
        control<QPushButton>(download, "Command2")->click();
        // The download window's list reports the animation as downloaded.
        QCOMPARE(control<QListWidget>(download, "list2")->item(0)->text(), QStringLiteral("Downloaded"));
        auto& viewer = static_cast<dictionary::Strokeorder&>(b.windows.get<windows::StrokeOrderViewerWindow>());
        // The viewer's player has to hold exactly the stroke data program a uploaded, unwrapped
        // from its page.
        viewer.Writehtml("&H4E00");
        QCOMPARE(control<strokes::StrokePlayer>(viewer, "Browser")->strokeData().text(),
                 QStringLiteral("#1PR:56,134;247,134;"));

        // The editor's name goes back to the settings when it closes.
        control<QLineEdit>(e, "Text1")->setText(QStringLiteral("Anna"));
        // Unloading the editor writes the changed name back to the settings.
        a.windows.unload(&e);
        QCOMPARE(a.column("Ownsettings.mdb", "Settings", "nickname").toString(), QStringLiteral("Anna"));
    }

    void contributorsReservingAtOnceGetDifferentCharacters()
    {
        const QString host = m_service->host();
        // Four reservations at once, as many as the database holds characters.
        std::vector<exchange::ReservedCharacter> got(4);
        std::vector<std::unique_ptr<QThread>> threads;
        for (size_t i = 0; i < got.size(); ++i) {
            // Each thread has its own sender and writes only its own slot of got.
            threads.emplace_back(QThread::create([&got, i, host] {
                webservice::SOAPSender sender;
                got[i] = CharacterReservation::reserveNext(sender, host, QDate(2024, 5, 1));
            }));
            threads.back()->start();
        }
        for (auto& t : threads)
            QVERIFY(t->wait(20000));
        QSet<qint64> numbers;
        for (const auto& r : got) {
            QVERIFY2(r.ok, qPrintable(r.error));
            numbers.insert(r.nummer);
        }
        // Four different numbers: no character was handed to two contributors.
        QCOMPARE(numbers.size(), 4);

        // Nothing free is left: nothing is reserved and the editor says so.
        Program a(host);
        Frmstrokes& e = a.editor();
        // All four characters are now taken, so the download finds nothing free.
        control<QPushButton>(e, "Command1")->click();
        QCOMPARE(a.boxes(), QStringList{"Every character has been taken: there is no free character left on the "
                                        "service."});
        QCOMPARE(e.editor().characterKey(), QString());
        // With no character, starting a stroke stays off.
        QVERIFY(!control<QPushButton>(e, "Command3")->isEnabled());
    }

    void aSecondUploadOfTheSameCharacterIsRefused()
    {
        Program a(m_service->host());
        Program b(m_service->host());
        // Only the key is handed over; the other fields are left empty.
        windows::HandedCharacter handed{QStringLiteral("20108"), {}, {}, {}, {}};
        // Both programs trace and test the same character before either uploads.
        for (Program* p : {&a, &b}) {
            Frmstrokes& e = p->editor();
            e.takeCharacter(handed);
            trace(e, 1, {QPoint(10, 10), QPoint(100, 10)});
            control<QPushButton>(e, "Command2")->click();
        }
        control<QPushButton>(a.editor(), "Command5")->click();
        QCOMPARE(a.boxes(), QStringList{"Your animations have ben delivered"});
        // Kept to show that b's refused upload changes nothing on the service.
        const QString first = central(*m_service, "SELECT strokes FROM chinese WHERE nummer = 20108");

        Frmstrokes& late = b.editor();
        // Program b adds a one-point stroke in direction 3 and tests again, so its strokes differ
        // from a's.
        control<QRadioButton>(late, "Option1", 3)->click();
        control<QPushButton>(late, "Command3")->click();
        QTest::mouseClick(control<StrokePad>(late, "PicMe"), Qt::LeftButton, {}, QPoint(50, 50));
        control<QPushButton>(late, "Command4")->click();
        control<QPushButton>(late, "Command10")->click();
        control<QPushButton>(late, "Command2")->click();
        const QString work = late.editor().draft().strokeData();
        control<QPushButton>(late, "Command5")->click();
        QCOMPARE(b.boxes(), QStringList{"Another contributor has already delivered this character, so your animation "
                                        "was not sent. Your strokes are kept."});
        // The first delivery stays in the central row.
        QCOMPARE(central(*m_service, "SELECT strokes FROM chinese WHERE nummer = 20108"), first);
        QCOMPARE(late.editor().draft().strokeData(), work);
        // The upload button stays on after the refusal.
        QVERIFY(control<QPushButton>(late, "Command5")->isEnabled());
    }

    // Every change after "Test Character" turns "Upload Character" off until
    // the next one, and what goes up is what was played last.
    void onlyTheTestedStrokesAreUploaded()
    {
        Program a(m_service->host());
        Frmstrokes& e = a.editor();
        e.takeCharacter({QStringLiteral("20108"), QStringLiteral("two"), QStringLiteral("er4"), {}, {}});
        auto* upload = control<QPushButton>(e, "Command5");
        auto* testCharacter = control<QPushButton>(e, "Command2");
        auto* player = control<strokes::StrokePlayer>(e, "browser");
        // Two strokes traced and accepted, then tested, so upload turns on.
        trace(e, 1, {QPoint(10, 10), QPoint(100, 10)});
        trace(e, 1, {QPoint(10, 60), QPoint(100, 60)});
        testCharacter->click();
        QVERIFY(upload->isEnabled());
        saveShot(e, "stroke-editor-tested.png");

        // Other strokes typed into the box and accepted.
        auto* box = control<QPlainTextEdit>(e, "Text2");
        box->setFocus();
        // Ctrl+A selects all the box's text, so the typing replaces it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("#3NO:5,5;6,90;"));
        QVERIFY(upload->isEnabled()); // typed, not yet taken
        // Accepting the typed strokes changes what was tested, so upload turns off.
        control<QPushButton>(e, "Command10")->click();
        QVERIFY(!upload->isEnabled());
        saveShot(e, "stroke-editor-typed-and-accepted.png");
        testCharacter->click();
        QVERIFY(upload->isEnabled());

        // A header option changed while the stroke just ended may still be
        // edited. "Accept stroke" with the tested strokes as they are opens
        // the way to the next stroke and keeps the upload.
        control<QPushButton>(e, "Command10")->click();
        QVERIFY(upload->isEnabled());
        // A new stroke ended but not accepted, so its header stays editable.
        trace(e, 1, {QPoint(10, 10), QPoint(100, 10)}, false);
        QVERIFY(!upload->isEnabled());
        testCharacter->click();
        QVERIFY(upload->isEnabled());
        // Each header option rewrites the unaccepted stroke and so turns upload off until the next
        // test.
        control<QRadioButton>(e, "Option1", 3)->click();
        QVERIFY(!upload->isEnabled());
        control<QRadioButton>(e, "Option2", 1)->click();
        QVERIFY(!upload->isEnabled());
        testCharacter->click();
        QVERIFY(upload->isEnabled());
        control<QPushButton>(e, "Command10")->click();
        QVERIFY(upload->isEnabled()); // the tested strokes taken as they are

        // The last stroke cleared.
        control<QPushButton>(e, "Command7")->click();
        QVERIFY(!upload->isEnabled());
        testCharacter->click();
        QVERIFY(upload->isEnabled());
        const QString played = player->strokeData().text();
        QCOMPARE(played, QStringLiteral("#3NO:5,5;6,90;"));
        upload->click();
        QCOMPARE(a.boxes(), QStringList{"Your animations have ben delivered"});
        // What goes up is the data the player played last, wrapped as a page.
        QCOMPARE(central(*m_service, "SELECT strokes FROM chinese WHERE nummer = 20108"),
                 strokes::AnimationPage::wrap(played));
    }

    // The service gone, a SOAP fault, and an answer that is no proper envelope.
    void failuresKeepTheWork_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("service stopped") << "stopped";
        QTest::newRow("fault") << "fault";
        QTest::newRow("garbage") << "garbage";
    }
    void failuresKeepTheWork()
    {
        QFETCH(QString, failure);
        FakeHttpServer fake;
        QString host = m_service->host();
        // Dropping the in-process server leaves the host with nothing serving it.
        if (failure == QLatin1String("stopped")) {
            m_service->server.reset();
        } else {
            // The fake server answers with an HTTP 500 carrying a SOAP fault, or with an HTTP 200
            // whose body is an unfinished envelope; the program is pointed at the fake.
            fake.setAnswer(failure == QLatin1String("fault")
                               ? FakeHttpServer::http(500, service::GetDataService::fault("Server", "broken").body)
                               : FakeHttpServer::http(200, "<soap:Envelope>not what was asked"));
            host = fake.host();
        }
        Program a(host);
        Frmstrokes& e = a.editor();
        e.takeCharacter({QStringLiteral("-27073"), QStringLiteral("prefix"), QStringLiteral("a1"), {}, {}});
        // A stroke in direction 4, traced and tested, so upload is on before the failure.
        trace(e, 4, {QPoint(30, 30), QPoint(10, 90)});
        control<QPushButton>(e, "Command2")->click();
        const QString work = e.editor().draft().strokeData();

        control<QPushButton>(e, "Command5")->click();
        // A single message, beginning with the failure text including its leading space.
        QCOMPARE(a.boxes().size(), 1);
        QVERIFY2(a.boxes().first().startsWith(" Something went wrong and your animations is not send. Try again"),
                 qPrintable(a.boxes().first()));
        // The strokes, the character and the upload button survive the failure, so the upload can
        // be tried again.
        QCOMPARE(e.editor().draft().strokeData(), work);
        QCOMPARE(e.editor().characterKey(), QStringLiteral("-27073"));
        QVERIFY(control<QPushButton>(e, "Command5")->isEnabled());

        // A download that fails keeps the traced character too.
        control<QPushButton>(e, "Command1")->click();
        QCOMPARE(a.boxes().size(), 2);
        QVERIFY2(a.boxes().last().startsWith("No character could be reserved: "), qPrintable(a.boxes().last()));
        QCOMPARE(e.editor().draft().strokeData(), work);
        QCOMPARE(control<QLabel>(e, "Label1")->text(), QStringLiteral("Translation =prefix"));
    }

    void handOverKeepsStrokesAndFontMenuSetsTheCaptureFont()
    {
        Program a(m_service->host());
        Frmstrokes& e = a.editor();
        e.takeCharacter({QStringLiteral("19968"), QStringLiteral("one"), QStringLiteral("yi1"), QStringLiteral("一"),
                         QStringLiteral("一")});
        // One point: 5 divided by 1.6 is 3.125, rounded to 3, giving "#1PR:3,3;".
        trace(e, 1, {QPoint(5, 5)});
        // Handing over keeps the strokes; an empty translation empties its label, while no pinyin
        // at all leaves "yi1" shown.
        e.takeCharacter({QStringLiteral("20108"), QString(), std::nullopt, {}, {}});
        QCOMPARE(e.editor().characterKey(), QStringLiteral("20108"));
        QCOMPARE(e.editor().draft().strokeData(), QStringLiteral("#1PR:3,3;"));
        QCOMPARE(control<QLabel>(e, "Label1")->text(), QStringLiteral("Translation ="));
        QCOMPARE(control<QLabel>(e, "Label2")->text(), QStringLiteral("Pinyin =yi1"));

        // A font dialog that gives no answer leaves the capture font at the name checked next.
        a.dialogs.fontAnswer = std::nullopt;
        e.mnuFont_Click();
        QCOMPARE(authoring::captureFontName(), QStringLiteral("STSong Std Acro Light"));
        a.dialogs.fontAnswer = QFont(QStringLiteral("WenQuanYi Micro Hei"));
        e.mnuFont_Click();
        QCOMPARE(authoring::captureFontName(), QStringLiteral("WenQuanYi Micro Hei"));
    }

    void chartOpensOnceAndClosesOnlyOnTheLeftButton()
    {
        Program a(m_service->host());
        Frmstrokes& e = a.editor();
        // The other helpers open from their buttons and the File menu.
        control<QPushButton>(e, "Command11")->click();
        control<QPushButton>(e, "Command12")->click();
        control<QPushButton>(e, "Command13")->click();
        e.findChild<QAction*>(QStringLiteral("mnuStatistics"))->trigger();
        QVERIFY(a.windows.find<windows::CharacterFinderWindow>()->isVisible());
        QVERIFY(a.windows.find<windows::StudyListAnimationsWindow>()->isVisible());
        QVERIFY(a.windows.find<windows::TraditionalAnimationsWindow>()->isVisible());
        QVERIFY(a.windows.find<windows::ContributionStatsWindow>()->isVisible());

        // Two clicks on the chart button must still leave one chart loaded, as the count below
        // shows.
        control<QPushButton>(e, "Command8")->click();
        control<QPushButton>(e, "Command8")->click();
        auto* chart = a.windows.find<windows::StrokeOrderChartWindow>();
        QVERIFY(chart && chart->isVisible());
        const std::vector<platform::Window*> loaded = a.windows.loaded();
        QCOMPARE(std::count_if(loaded.begin(), loaded.end(),
                               [](platform::Window* w) { return qobject_cast<Strokeorderchart*>(w) != nullptr; }),
                 1);
        auto& c = static_cast<Strokeorderchart&>(*chart);
        QCOMPARE(Strokeorderchart::panelTitles().size(), 7);
        // The close label's right edge is 70 twips, in pixels, from the chart's right edge.
        QCOMPARE(control<QLabel>(c, "imgClose")->geometry().right() + 1, c.width() - platform::twipsToPixels(&c, 70));
        saveShot(c, "stroke-order-chart.png");
        // A right-button press leaves the chart loaded; only the left button unloads it.
        QTest::mousePress(control<QLabel>(c, "imgClose"), Qt::RightButton);
        QVERIFY(a.windows.isLoaded<windows::StrokeOrderChartWindow>());
        QTest::mousePress(control<QLabel>(c, "imgClose"), Qt::LeftButton);
        QVERIFY(!a.windows.isLoaded<windows::StrokeOrderChartWindow>());
    }
};

int main(int argc, char** argv)
{
    // Runs this test object's slots with the headless setup.
    return testsupport::runHeadless<TestStrokeEditorWindow>(argc, argv);
}

#include "stroke_editor_window_test.moc"
