// The stroke authoring windows as one program has them, against the
// velmora-service program on loopback: the editor gets its characters from
// "Download Character", the finder and the study-list page, and uploads what
// was traced over the captured picture.
#include "service/ServiceLoopback.h"
#include "support/Controls.h"
#include "support/HeadlessTestMain.h"
#include "support/PageLinks.h"
#include "support/PinyinChoice.h"
#include "support/ProgramFixture.h"
#include "support/WindowShots.h"

#include "authoring/CaptureFont.h"
#include "authoring/ui/FindCharacter.h"
#include "authoring/ui/Frmstrokes.h"
#include "authoring/ui/MissingAnimationListView.h"
#include "authoring/ui/StrokePad.h"
#include "authoring/ui/Strokeorderlist2.h"
#include "authoring/ui/createanimation.h"
#include "input/CharacterIndex.h"
#include "strokes/AnimationPage.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTextBrowser>
#include <QtTest>

using authoring::Frmstrokes;
using authoring::StrokePad;
using testsupport::control;

namespace {

// What verifyShown expects of the editor: the character key, which is also the window title, the
// texts after the two labels' prefixes, and the text of the first "Radicals" box.
struct Shown {
    QString key;
    QString translation;
    QString pinyin;
    QString traditionalRadical;
};

// Brings a picture to RGB32 so that the pad's picture and the one read back from the BMP file are
// compared in the same pixel format.
QImage rgb(const QImage& picture)
{
    return picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Each test gets a fresh central database holding three characters, a velmora-service process
// serving that database over loopback, and a program fixture with the stroke editor shown; cleanup
// takes these down again.
class TestStrokeAuthoringFlow : public QObject {
    Q_OBJECT
private:
    // m_program is the service process that init starts over this database's file; m_host is the
    // address it answered on, handed to the program fixture.
    std::unique_ptr<servicetest::Loopback> m_central; // the database the service program serves
    QProcess m_program;
    QString m_host;
    std::unique_ptr<testsupport::ProgramFixture> m_app;

    // The picture the capture window writes into the fixture's folder; verifyShown reads it back
    // and compares it with the pad.
    QString captureFile() const { return m_app->dir.filePath(QStringLiteral("inkorg/0.bmp")); }
    Frmstrokes& editor() { return static_cast<Frmstrokes&>(m_app->windows.get<windows::StrokeEditorWindow>()); }
    // Texts of every message box the fixture's dialogs recorded, in the order shown; an empty list
    // means no message appeared.
    QStringList boxes() const
    {
        QStringList texts;
        for (const auto& b : m_app->dialogs.boxes)
            texts << b.text;
        return texts;
    }
    // First column of the first row of a query on the central database, or "<no row>" when the
    // query returns no row.
    QString central(const QString& sql) const
    {
        QSqlQuery q = m_central->db->run(sql);
        return q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
    }

    // What the editor shows of its character, and that its pad shows the
    // picture the capture has just written.
    void verifyShown(const Shown& expected)
    {
        Frmstrokes& e = editor();
        QCOMPARE(e.editor().characterKey(), expected.key);
        QCOMPARE(e.windowTitle(), expected.key);
        // The label texts are the prefix and the value with no space between them, e.g.
        // "Translation =one".
        QCOMPARE(control<QLabel>(e, "Label1")->text(), QStringLiteral("Translation =") + expected.translation);
        QCOMPARE(control<QLabel>(e, "Label2")->text(), QStringLiteral("Pinyin =") + expected.pinyin);
        QCOMPARE(control<QLineEdit>(e, "Radicals", 0)->text(), expected.traditionalRadical);
        // The button traceAndUpload clicks to start a stroke has to be on once a character has
        // arrived.
        QVERIFY(control<QPushButton>(e, "Command3")->isEnabled());
        // Read as BMP; a null image here means the capture never wrote its file.
        const QImage written(captureFile(), "BMP");
        QVERIFY(!written.isNull());
        // The pad has to show exactly the picture just captured, compared pixel by pixel after
        // both are brought to RGB32.
        QCOMPARE(rgb(control<StrokePad>(e, "PicMe")->picture().toImage()), rgb(written));
        // The capture window unloads itself once it has written the picture.
        QVERIFY(!m_app->windows.isLoaded<windows::CharacterCaptureWindow>());
    }

    // One stroke traced left to right, the character tested and uploaded;
    // the stroke data that went up.
    QString traceAndUpload()
    {
        Frmstrokes& e = editor();
        control<QRadioButton>(e, "Option1", 1)->click();
        control<QPushButton>(e, "Command3")->click();
        // Each click is a press and a release at one point, so the stroke gets the two points,
        // left and then right, on one line.
        for (const QPoint& at : {QPoint(40, 200), QPoint(400, 200)})
            QTest::mouseClick(control<StrokePad>(e, "PicMe"), Qt::LeftButton, {}, at);
        // End the stroke, accept it, then test the character; the upload button turns on only
        // after that test.
        control<QPushButton>(e, "Command4")->click();
        control<QPushButton>(e, "Command10")->click();
        control<QPushButton>(e, "Command2")->click();
        // Read after "Test Character", so this is the data the player played and the upload sends.
        const QString traced = e.editor().draft().strokeData();
        // Without the expected header, or with the upload button off, nothing is sent and a marker
        // text holding the data is returned, so the caller's comparison fails and shows what was
        // traced.
        if (!traced.startsWith(QLatin1String("#1PR:")) || !control<QPushButton>(e, "Command5")->isEnabled())
            return QStringLiteral("<not traced: %1>").arg(traced);
        control<QPushButton>(e, "Command5")->click();
        return traced;
    }

private slots:
    void init()
    {
        // A new loopback per test, so no reservation or upload from an earlier test is left
        // behind.
        m_central = std::make_unique<servicetest::Loopback>();
        QVERIFY(m_central->ok());
        // The loopback's own server is dropped, so only the separate service program answers
        // requests.
        m_central->server.reset(); // the service program answers instead
        // 一 has the fewest strokes and is what "Download Character" reserves.
        for (const char* sql : {
                 "INSERT INTO chinese (chineseid, nummer, teckenkod, kinesisktradikal, summa) VALUES "
                 "(1, 19968, '&H4E00', '1.0', 1), (2, 20013, '&H4E2D', '2.3', 4), (3, 22909, '&H597D', '38.3', 6)",
                 "INSERT INTO transl VALUES (1, 'one'), (2, 'middle'), (3, 'good')",
                 "INSERT INTO pinyin VALUES (1, 'yi1'), (2, 'zhong1'), (3, 'hao3')",
             })
            QVERIFY2(m_central->db->run(QString::fromLatin1(sql)).isActive(), sql);
        // Collects what the service program printed, shown if it fails to start.
        QString said;
        m_host = servicetest::startServiceProgram(m_program, QStringLiteral(VELMORA_BUILD_TREE "/bin/velmora-service"),
                                                  m_central->dir.filePath(QStringLiteral("central.db")), &said);
        QVERIFY2(!m_host.isEmpty(), qPrintable(said));

        // A program as it starts: the shipped databases, the simplified set
        // loaded (and no code texts), nothing in "inkorg".
        m_app = std::make_unique<testsupport::ProgramFixture>();
        m_app->state.setServiceHost(m_host);
        // The shipped databases and start page are copied into the fixture's folder, as a newly
        // installed program has them.
        m_app->copyFromProgramFolder({"Zozazad.era", "vivovarivedovi.mdb", "start.html"});
        input::characterIndex().LoadSimplifiedTables();
        // The capture font name is program-wide, so a choice made by the font menu in an earlier
        // test is reset here.
        authoring::setCaptureFontName({});
        editor().show();
    }
    // The program fixture goes first, then the service process, with up to five seconds to exit,
    // and the database it served last.
    void cleanup()
    {
        m_app.reset();
        m_program.terminate();
        m_program.waitForFinished(5000);
        m_central.reset();
    }

    void eachWayBringsTheEditorItsCharacter()
    {
        Frmstrokes& e = editor();
        // Nothing has been captured before the first download.
        QVERIFY(!QFile::exists(captureFile()));

        // "Download Character" reserves the free character with the fewest strokes, 一 with key
        // 19968.
        control<QPushButton>(e, "Command1")->click();
        QCOMPARE(boxes(), QStringList{});
        verifyShown({QStringLiteral("19968"), QStringLiteral("one"), QStringLiteral("yi1"), QStringLiteral("一")});
        // Kept so the finder's character can be shown to replace this picture.
        const QImage first = rgb(control<StrokePad>(e, "PicMe")->picture().toImage());

        // The finder, from the editor's button, typed into as a contributor does.
        control<QPushButton>(e, "Command11")->click();
        auto& finder = static_cast<authoring::FindCharacter&>(m_app->windows.get<windows::CharacterFinderWindow>());
        QVERIFY(finder.isVisible());
        // The finder's box gets the focus and is typed into key by key, so the pinyin and the
        // choice key go through the finder's own key handling.
        control<QLineEdit>(finder, "TextBox2")->setFocus();
        QTest::keyClicks(control<QLineEdit>(finder, "TextBox2"),
                         QStringLiteral("zhong") + testsupport::choiceKey("zhong", "中"));
        QCOMPARE(boxes(), QStringList{});
        verifyShown(
            {QStringLiteral("20013"), QStringLiteral("middle"), QStringLiteral("zhong1"), QStringLiteral("丨")});
        // The finder's character has to bring a new capture, not leave the downloaded one on the
        // pad.
        QVERIFY(rgb(control<StrokePad>(e, "PicMe")->picture().toImage()) != first);
        // Handing over a character unloads the finder.
        QVERIFY(!m_app->windows.isLoaded<windows::CharacterFinderWindow>());
        testsupport::saveShot(e, "stroke-authoring-after-finder.png");

        // The study list's page: the shipped list holds 你好.
        control<QPushButton>(e, "Command12")->click();
        auto& list =
            static_cast<authoring::Strokeorderlist2&>(m_app->windows.get<windows::StudyListAnimationsWindow>());
        QTextBrowser* browser = control<QTextBrowser>(list, "Browser");
        QVERIFY(list.isVisible());
        control<QPushButton>(list, "Command1")->click();
        QCOMPARE(boxes(), QStringList{});
        const QUrl link = testsupport::linkTo(browser, QStringLiteral("好"));
        // On failure the first 200 characters of the page are shown, to see which characters it
        // lists.
        QVERIFY2(link.isValid(), qPrintable(browser->toPlainText().left(200)));
        // Following the link hands 好 to the editor, as clicking it on the page does.
        browser->setSource(link);
        QCOMPARE(boxes(), QStringList{});
        verifyShown({QStringLiteral("22909"), QStringLiteral("good"), QStringLiteral("hao3"), QStringLiteral("女")});
        QVERIFY(!m_app->windows.isLoaded<windows::StudyListAnimationsWindow>());
        testsupport::saveShot(e, "stroke-authoring-after-list.png");

        // Nothing of this reserved anything but the downloaded character.
        QCOMPARE(central("SELECT group_concat(nummer) FROM chinese WHERE taken IS NOT NULL"), QStringLiteral("19968"));
    }

    void theFontMenuChoiceReachesTheCaptureAndATracedCharacterUploads()
    {
        Frmstrokes& e = editor();
        // The font the fixture's font dialog answers with when the menu asks for one.
        m_app->dialogs.fontAnswer = QFont(QStringLiteral("WenQuanYi Micro Hei"));
        e.findChild<QAction*>(QStringLiteral("mnuFont"))->trigger();
        QCOMPARE(authoring::captureFontName(), QStringLiteral("WenQuanYi Micro Hei"));
        // The capture window now uses the chosen font; it is unloaded afterwards so that the
        // download below loads it afresh.
        auto& capture = static_cast<authoring::createanimation&>(m_app->windows.get<windows::CharacterCaptureWindow>());
        QCOMPARE(control<QLabel>(capture, "TextBox1")->font().families().value(0),
                 QStringLiteral("WenQuanYi Micro Hei"));
        m_app->windows.unload(&capture);

        control<QPushButton>(e, "Command1")->click();
        QCOMPARE(e.editor().characterKey(), QStringLiteral("19968"));
        const QString traced = traceAndUpload();
        // Exactly one message, the delivery one; a refusal or failure would show here instead.
        QCOMPARE(boxes(), QStringList{"Your animations have ben delivered"});
        // The central row holds the tested stroke data wrapped as an animation page.
        QCOMPARE(central("SELECT strokes FROM chinese WHERE nummer = 19968"), strokes::AnimationPage::wrap(traced));
        QVERIFY(!control<QPushButton>(e, "Command5")->isEnabled());
        // After delivery the title no longer names the character.
        QCOMPARE(e.windowTitle(), QStringLiteral("Stroke Animations"));

        // The finder offers 人 too, which the service has no row for: the
        // upload is refused without blaming another contributor.
        control<QPushButton>(e, "Command11")->click();
        auto& finder = static_cast<authoring::FindCharacter&>(m_app->windows.get<windows::CharacterFinderWindow>());
        QTest::keyClicks(control<QLineEdit>(finder, "TextBox2"),
                         QStringLiteral("ren") + testsupport::choiceKey("ren", "人"));
        // 人 has key 20154, which is none of the three rows init put into the central database.
        QCOMPARE(e.editor().characterKey(), QStringLiteral("20154"));
        const QString kept = traceAndUpload();
        // The second message, after the delivery one from the first upload.
        QCOMPARE(boxes().value(1), QStringLiteral("The service does not know this character, so your animation was "
                                                  "not sent. Your strokes are kept."));
        // The refused upload leaves the traced strokes and the upload button as they were, so the
        // work can be sent again.
        QCOMPARE(e.editor().draft().strokeData(), kept);
        QVERIFY(control<QPushButton>(e, "Command5")->isEnabled());
    }
};

int main(int argc, char** argv)
{
    // Runs this test object's slots with the headless setup.
    return testsupport::runHeadless<TestStrokeAuthoringFlow>(argc, argv);
}

#include "stroke_authoring_flow_test.moc"
