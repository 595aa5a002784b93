/*
 * Drives the stroke-animation list windows, the character finder and the character capture window
 * under Qt Test, against a loopback service and databases created fresh in a test folder. init
 * opens the service windows, creates the local databases with their schemas, seeds the service's
 * character tables and registers the window types, putting a recording stroke editor in place of
 * the real one. Each test then adds its own local rows, clicks controls or follows links, and
 * checks the recorded message boxes, what the editor was handed, which windows are still loaded
 * and which pages are left in inkorg. cleanup stops the service windows after every test, so no
 * test sees another's state.
 */
#include "service/ServiceLoopback.h"
#include "support/CaptionChecks.h"
#include "support/Controls.h"
#include "support/HeadlessTestMain.h"
#include "support/PageLinks.h"
#include "support/PinyinChoice.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingStrokeEditor.h"
#include "support/ServiceWindows.h"
#include "support/WindowShots.h"

#include "authoring/CaptureFont.h"
#include "authoring/ui/FindCharacter.h"
#include "authoring/ui/MissingAnimationListView.h"
#include "authoring/ui/Strokeorderlist2.h"
#include "authoring/ui/Strokeorderlist3.h"
#include "authoring/ui/createanimation.h"
#include "dictionary/Schemas.h"
#include "input/CharacterIndex.h"
#include "platform/Database.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using authoring::FindCharacter;
using authoring::Strokeorderlist2;
using authoring::Strokeorderlist3;
using testsupport::choiceKey;
using testsupport::control;
using testsupport::linkTo;
using testsupport::savePicture;
using testsupport::saveShot;

namespace {

// Share of the picture's pixels that are dark: the drawn character.
double inkShare(const QImage& picture)
{
    // Counts pixels whose gray level is below 128. For a 100x100 picture with 60 dark pixels the
    // share is 0.006, just above the 0.005 the tests require as proof that something was drawn.
    qint64 dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
    // A null picture has zero width and height, so its share is 0.0 rather than 0/0; a missing
    // bitmap therefore fails the ink checks.
    return picture.isNull() ? 0.0 : double(dark) / (double(picture.width()) * picture.height());
}

} // namespace

// Private inheritance supplies the fixture members used below: the test folder, window registry,
// service, dialogs, state and the central and boxes helpers.
class TestStrokeLists : public QObject, private testsupport::ServiceWindows {
    Q_OBJECT
private:
    // Opens a database in the test folder without a schema, so the tables must already exist from
    // init, and runs one statement. A failed QVERIFY returns only from this helper, not from the
    // calling test; QVERIFY2 prints the SQL that failed.
    void local(const QString& file, const QString& sql)
    {
        auto db = platform::Database::open(m_folder->filePath(file), nullptr);
        QVERIFY(db);
        QVERIFY2(db->run(sql).isActive(), qPrintable(sql));
    }
    // The cast is valid only because init registers RecordingStrokeEditor for the stroke editor
    // slot; it exposes the taken list of handed characters.
    testsupport::RecordingStrokeEditor& editor()
    {
        return static_cast<testsupport::RecordingStrokeEditor&>(m_windows->get<windows::StrokeEditorWindow>());
    }
    // HTML file names in inkorg, sorted by QDir; the list is empty when the folder does not exist,
    // which is how tests check that pages were removed.
    QStringList pages() const { return QDir(m_folder->filePath("inkorg")).entryList({"*.html"}, QDir::Files); }
    // Loads the captured bitmap; the image is null when no capture was written.
    QImage capture() const { return QImage(m_folder->filePath("inkorg/0.bmp"), "BMP"); }

private slots:
    // Runs before every test, so every test starts with new databases, service rows and window
    // registrations.
    void init()
    {
        QVERIFY(startServiceWindows());
        const platform::Schema characters = dictionary::characterDatabaseSchema();
        const platform::Schema lists = dictionary::studyListSchema();
        // Opening with a schema creates the tables that local() later fills; Zozazad.era holds
        // characters and vivovarivedovi.mdb holds the study lists.
        QVERIFY(platform::Database::open(m_folder->filePath("Zozazad.era"), &characters));
        QVERIFY(platform::Database::open(m_folder->filePath("vivovarivedovi.mdb"), &lists));
        QFile start(m_folder->filePath("start.html"));
        QVERIFY(start.open(QIODevice::WriteOnly));
        start.write("<html><body>Start</body></html>");
        start.close();
        // The shipped background tile, so the windows look as they ship.
        QFile::copy(QStringLiteral(VELMORA_SOURCE_TREE "/data/2.gif"), m_folder->filePath("2.gif"));
        // On the service: U+4E2D free with its readings, U+4E00 done,
        // U+66F8 free without readings.
        central("INSERT INTO chinese (chineseid, nummer, kinesisktradikal, strokes) VALUES "
                "(1, 20013, '2.3', NULL), (2, 19968, '1.0', 'a page'), (3, 26360, '73.6', '')");
        // Only character 1 gets a translation and a pinyin, so 26360 has no readings and is later
        // handed over with empty strings.
        central("INSERT INTO transl (chineseid, transls) VALUES (1, 'middle')");
        central("INSERT INTO pinyin (chineseid, pinyin) VALUES (1, 'zhong1')");

        // An empty font name makes captures use the default font until the last test sets a named
        // one.
        authoring::setCaptureFontName({});
        m_windows->registerWindow<windows::StrokeEditorWindow, testsupport::RecordingStrokeEditor>();
        m_windows->registerWindow<windows::CharacterCaptureWindow, authoring::createanimation>();
        m_windows->registerWindow<windows::StudyListAnimationsWindow, Strokeorderlist2>();
        m_windows->registerWindow<windows::TraditionalAnimationsWindow, Strokeorderlist3>();
        m_windows->registerWindow<windows::CharacterFinderWindow, FindCharacter>();
        // Fetching the editor once creates it up front, hidden, so the later checks on visibility
        // and taken start from an existing window.
        editor();
    }
    // Runs after every test, even a failed one.
    void cleanup() { stopServiceWindows(); }

    // The list names 19968, 20154 and 20013. Locally 20154 already has a stroke animation, so only
    // 19968 and 20013 get pages, which makes the title 2. The service marks 19968 done and 20013
    // free.
    void aStudyListPageListsEscapedAndHandsOverAFreeCharacter()
    {
        local("Zozazad.era", "INSERT INTO chinese (nummer, ChineseID, teckenkod, strokeanimation) VALUES "
                             "(20013, 1, '&H4E2D', NULL), (19968, 2, '&H4E00', ''), (20154, 3, '&H4EBA', 'page')");
        local("vivovarivedovi.mdb", "INSERT INTO List1 (Chinese, Pinyin, Translations) VALUES "
                                    "('19968:20154:20013:', '<i>yi</i>', 'it''s \"one\"')");
        auto& list = static_cast<Strokeorderlist2&>(m_windows->get<windows::StudyListAnimationsWindow>());
        list.show();
        QTextBrowser* browser = control<QTextBrowser>(list, "Browser");
        QCOMPARE(browser->source().fileName(), QStringLiteral("start.html"));

        control<QPushButton>(list, "Command1")->click();
        // The title is the count of listed characters: two of the three.
        QCOMPARE(list.windowTitle(), QStringLiteral("2"));
        QCOMPARE(pages(), (QStringList{"19968.html", "20013.html", "List1.html"}));
        // Shown as text, never as markup.
        QVERIFY2(browser->toPlainText().contains(QStringLiteral("一|<i>yi</i>|it's \"one\"")),
                 qPrintable(browser->toPlainText()));
        saveShot(list, "strokeorderlist2.png");
        QCOMPARE(testsupport::cutOffControls(&list), QStringList{});

        // A delivered character is refused and the window stays on its page.
        browser->setSource(linkTo(browser, QStringLiteral("一")));
        // The service reports 19968 as done, so the pick is refused with a message box; the title
        // shows the refused character's number.
        QCOMPARE(boxes(), QStringList{"Sorry, that character is already done, choose another"});
        QCOMPARE(list.windowTitle(), QStringLiteral("19968"));
        QVERIFY(m_windows->isLoaded<windows::StudyListAnimationsWindow>());
        QVERIFY(editor().taken.isEmpty());

        // Going back to the list adds no dialog; the count is still the one refusal.
        control<QPushButton>(list, "Command2")->click(); // back to the list: no pick
        QCOMPARE(browser->source().fileName(), QStringLiteral("List1.html"));
        QCOMPARE(m_dialogs->boxes.size(), 1);

        QVERIFY(!editor().isVisible());
        // A free character is handed over with no new dialog. Its radical-stroke value 2.3 gives
        // radical 丨 for both the traditional and simplified fields.
        browser->setSource(linkTo(browser, QStringLiteral("中")));
        QCOMPARE(m_dialogs->boxes.size(), 1);
        QCOMPARE(editor().taken.size(), 1);
        // The editor was closed: it opens with the character, never holds it unseen.
        QVERIFY(editor().isVisible());
        const windows::HandedCharacter& handed = editor().taken.front();
        QCOMPARE(handed.key, QStringLiteral("20013"));
        QCOMPARE(handed.translation, std::optional<QString>("middle"));
        QCOMPARE(handed.pinyin, std::optional<QString>("zhong1"));
        QCOMPARE(handed.traditionalRadical, std::optional<QString>(QStringLiteral("丨")));
        QCOMPARE(handed.simplifiedRadical, std::optional<QString>(QStringLiteral("丨")));
        // A handover unloads the list and capture windows, deletes the generated pages and leaves
        // a bitmap with ink.
        QVERIFY(!m_windows->isLoaded<windows::StudyListAnimationsWindow>());
        QVERIFY(!m_windows->isLoaded<windows::CharacterCaptureWindow>());
        QCOMPARE(pages(), QStringList{});
        QVERIFY(inkShare(capture()) > 0.005);
        // Picking reserves nothing on the service.
        auto q = m_service->db->run("SELECT count(*) FROM chinese WHERE taken IS NOT NULL");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    void anUnreachableServiceNeitherRefusesNorHandsOver()
    {
        local("Zozazad.era", "INSERT INTO chinese (nummer, ChineseID, teckenkod) VALUES (20013, 1, '&H4E2D')");
        local("vivovarivedovi.mdb", "INSERT INTO List1 (Chinese) VALUES ('20013:')");
        // Destroying the loopback service leaves its address with no listener, so the pick cannot
        // check the character.
        m_service.reset(); // nobody listens there now
        auto& list = static_cast<Strokeorderlist2&>(m_windows->get<windows::StudyListAnimationsWindow>());
        QTextBrowser* browser = control<QTextBrowser>(list, "Browser");
        control<QPushButton>(list, "Command1")->click();
        browser->setSource(linkTo(browser, QStringLiteral("中")));
        // Exactly one box, the reachability error; there is no refusal, no handover and no capture
        // bitmap, and the window stays loaded.
        QCOMPARE(m_dialogs->boxes.size(), 1);
        QVERIFY2(m_dialogs->boxes.front().text.contains("cannot reach the service"),
                 qPrintable(m_dialogs->boxes.front().text));
        QVERIFY(editor().taken.isEmpty());
        QVERIFY(m_windows->isLoaded<windows::StudyListAnimationsWindow>());
        QVERIFY(!QFile::exists(m_folder->filePath("inkorg/0.bmp")));

        // A page name that is no character number is not asked about.
        browser->setSource(QUrl::fromLocalFile(m_folder->filePath("Start.html")));
        QCOMPARE(m_dialogs->boxes.size(), 2);
        QVERIFY(m_dialogs->boxes.last().text.contains("not a character"));

        // "Return" closes the window, and its pages go with it.
        QCOMPARE(pages(), (QStringList{"20013.html", "List1.html"}));
        // Triggering the Return action unloads the window, and the pages listed just before are
        // deleted with it.
        list.findChild<QAction*>("Return")->trigger();
        QVERIFY(!m_windows->isLoaded<windows::StudyListAnimationsWindow>());
        QCOMPARE(pages(), QStringList{});
    }

    // With the study list database gone, listing shows one message box and the browser stays on
    // the start page.
    void aMissingStudyListIsReportedOnce()
    {
        QFile::remove(m_folder->filePath("vivovarivedovi.mdb"));
        auto& list = static_cast<Strokeorderlist2&>(m_windows->get<windows::StudyListAnimationsWindow>());
        control<QPushButton>(list, "Command1")->click();
        QCOMPARE(m_dialogs->boxes.size(), 1);
        QCOMPARE(control<QTextBrowser>(list, "Browser")->source().fileName(), QStringLiteral("start.html"));
    }

    // Row 20070 has 26360 as its traditional form. The page is keyed by the form's own number,
    // 26360, not 20070, and the title counts one entry. The unrelated 7.html shows that listing
    // deletes nothing first.
    void theTraditionalFormsPageKeysByTheFormsOwnNumber()
    {
        local("Zozazad.era", "INSERT INTO chinese (nummer, ChineseID, teckenkod, traditionellform, strokeanimation) "
                             "VALUES (20070, 1, '&H4E66', '&H66F8', 'page'), (26360, 2, '&H66F8', '', NULL)");
        QDir().mkpath(m_folder->filePath("inkorg"));
        QFile other(m_folder->filePath("inkorg/7.html"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        auto& list = static_cast<Strokeorderlist3&>(m_windows->get<windows::TraditionalAnimationsWindow>());
        QTextBrowser* browser = control<QTextBrowser>(list, "Browser");
        control<QPushButton>(list, "Command1")->click();
        QCOMPARE(list.windowTitle(), QStringLiteral("1"));
        QCOMPARE(pages(), (QStringList{"26360.html", "7.html", "List1.html"})); // nothing deleted first
        QVERIFY(browser->toPlainText().contains(QStringLiteral("書")));

        // A finder with typed pinyin is emptied by the pick, and not shown.
        input::characterIndex().LoadSimplifiedTables();
        input::characterIndex().LoadSimplifiedCodeTexts();
        auto& finder = static_cast<FindCharacter&>(m_windows->get<windows::CharacterFinderWindow>());
        QLineEdit* textBox2 = control<QLineEdit>(finder, "TextBox2");
        QLabel* label2 = control<QLabel>(finder, "Label2");
        QTest::keyClicks(textBox2, "shu");
        QVERIFY(!label2->text().isEmpty());

        // A pick from the traditional page gives no box, empties the finder's input and candidate
        // label, and hides the finder. The finder still works for later typing.
        browser->setSource(linkTo(browser, QStringLiteral("書")));
        QCOMPARE(boxes(), QStringList{});
        QCOMPARE(textBox2->text(), QString());
        QCOMPARE(label2->text(), QString());
        QVERIFY(!finder.isVisible());
        QTest::keyClicks(textBox2, "zhong"); // and types afresh
        QVERIFY(label2->text().contains(QStringLiteral("中")));
        QCOMPARE(editor().taken.size(), 1);
        const windows::HandedCharacter& handed = editor().taken.front();
        QCOMPARE(handed.key, QStringLiteral("26360"));
        // No readings on the service: empty, never the previous character's.
        QCOMPARE(handed.translation, std::optional<QString>(""));
        QCOMPARE(handed.pinyin, std::optional<QString>(""));
        // Radical-stroke value 73.6 gives radical 曰.
        QCOMPARE(handed.traditionalRadical, std::optional<QString>(QStringLiteral("曰")));
        QCOMPARE(pages(), QStringList{});
    }

    void theFinderChecksTheTypedChoiceAndHandsItOver()
    {
        // Marks 20013 done on the service, so the first choice from the finder is refused.
        central("UPDATE chinese SET strokes = 'a page' WHERE nummer = 20013");
        input::CharacterIndex& index = input::characterIndex();
        index.LoadSimplifiedTables();
        index.LoadSimplifiedCodeTexts();
        auto& finder = static_cast<FindCharacter&>(m_windows->get<windows::CharacterFinderWindow>());
        QLineEdit* textBox2 = control<QLineEdit>(finder, "TextBox2");
        QLabel* label2 = control<QLabel>(finder, "Label2");
        finder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finder));
        textBox2->setFocus();
        QTest::keyClicks(textBox2, "zhong");
        QVERIFY(label2->text().contains(QStringLiteral("中")));
        saveShot(finder, "findcharacter.png");
        QCOMPARE(testsupport::cutOffControls(&finder).join('\n'), QString());
        // choiceKey gives the key that selects 中 among the candidates for zhong.
        const QString digit = choiceKey("zhong", QStringLiteral("中"));

        QTest::keyClicks(textBox2, digit);
        // On a refusal the typed text, including the choice key, and the candidate list stay as
        // they were, and nothing is handed over.
        QCOMPARE(boxes(), QStringList{"Sorry, that character is already done, choose another"});
        QCOMPARE(textBox2->text(), QStringLiteral("zhong") + digit);
        QVERIFY(label2->text().contains(QStringLiteral("中")));
        QVERIFY(editor().taken.isEmpty());

        // Once 20013 is free again, the same key hands it over. The editor takes its number as its
        // title and the finder is unloaded.
        central("UPDATE chinese SET strokes = NULL WHERE nummer = 20013");
        QTest::keyClicks(textBox2, digit);
        QCOMPARE(m_dialogs->boxes.size(), 1);
        QCOMPARE(editor().taken.size(), 1);
        QCOMPARE(editor().taken.front().key, QStringLiteral("20013"));
        QCOMPARE(editor().taken.front().pinyin, std::optional<QString>("zhong1"));
        QCOMPARE(editor().windowTitle(), QStringLiteral("20013"));
        QVERIFY(!m_windows->isLoaded<windows::CharacterFinderWindow>());
        QVERIFY(inkShare(capture()) > 0.005);
    }

    void theFinderKeepsItsInputWhenTheServiceIsUnreachable()
    {
        // Port 1 on the local host is expected to have no listener, so choosing a character cannot
        // reach the service.
        m_state->setServiceHost(QStringLiteral("127.0.0.1:1"));
        auto& finder = static_cast<FindCharacter&>(m_windows->get<windows::CharacterFinderWindow>());
        QLineEdit* textBox2 = control<QLineEdit>(finder, "TextBox2");
        QPlainTextEdit* textBox3 = control<QPlainTextEdit>(finder, "TextBox3");
        finder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finder));
        QTest::keyClicks(textBox2, "zhong1");
        // One reachability error. The typed text is kept whole, and the finder stays loaded with
        // nothing handed over.
        QCOMPARE(m_dialogs->boxes.size(), 1);
        QVERIFY(m_dialogs->boxes.front().text.contains("cannot reach the service"));
        QCOMPARE(textBox2->text(), QStringLiteral("zhong1"));
        QVERIFY(editor().taken.isEmpty());
        QVERIFY(m_windows->isLoaded<windows::CharacterFinderWindow>());

        // Enter and Backspace on an empty box act on the chosen characters.
        finder.clearInput();
        QCOMPARE(control<QLabel>(finder, "Label2")->text(), QString());
        textBox3->setPlainText(QStringLiteral("中文"));
        // Backspace on the empty input removes the last chosen character: 中文 becomes 中.
        QTest::keyClick(textBox2, Qt::Key_Backspace);
        QCOMPARE(textBox3->toPlainText(), QStringLiteral("中"));
        QTest::keyClick(textBox2, Qt::Key_Return);
        QCOMPARE(textBox3->toPlainText(), QStringLiteral("\n")); // the box shows CR LF as one break
    }

    // Option2 button 1 switches the candidate set to traditional forms, so shu offers 書 with a
    // one-character key. Button 0 switches back to simplified 书.
    void theFinderSwitchesTheSetForEveryPinyinBox()
    {
        input::CharacterIndex& index = input::characterIndex();
        index.LoadSimplifiedTables();
        index.LoadSimplifiedCodeTexts();
        auto& finder = static_cast<FindCharacter&>(m_windows->get<windows::CharacterFinderWindow>());
        control<QRadioButton>(finder, "Option2", 1)->click();
        QCOMPARE(choiceKey("shu", QStringLiteral("書")).size(), 1);
        // With the traditional set on, the code text at the start of the shu syllable range reads
        // as a non-zero number.
        QVERIFY(index.CodeTextTable(int(index.FindSyllableRange(u"shu").FirstIndex)).toInt() != 0);
        control<QRadioButton>(finder, "Option2", 0)->click();
        QCOMPARE(choiceKey("shu", QStringLiteral("书")).size(), 1);
    }

    void aCaptureDrawsTheCharacterInTheChosenFont()
    {
        auto& capture = static_cast<authoring::createanimation&>(m_windows->get<windows::CharacterCaptureWindow>());
        // A successful capture unloads the capture window and writes inkorg/0.bmp.
        QVERIFY(capture.captureCharacter(QStringLiteral("永 ")));
        QVERIFY(!m_windows->isLoaded<windows::CharacterCaptureWindow>());
        // Reads only the first two bytes; BM is the standard bitmap file signature, and an
        // unopenable file gives an empty array that fails the comparison.
        const QByteArray head = [this] {
            QFile f(m_folder->filePath("inkorg/0.bmp"));
            return f.open(QIODevice::ReadOnly) ? f.read(2) : QByteArray();
        }();
        QCOMPARE(head, QByteArray("BM"));
        const QImage first = this->capture();
        QWidget probe;
        // The picture is 7005 twips wide in pixels for this screen; at 96 DPI, 15 twips per pixel,
        // that is 467 pixels.
        QCOMPARE(first.width(), platform::twipsToPixels(&probe, 7005));
        QVERIFY(inkShare(first) > 0.005);
        savePicture(first, "capture.png");

        // After a font is named, a newly fetched capture window shows the character in that
        // family, and its capture must differ from the default-font one.
        authoring::setCaptureFontName(QStringLiteral("WenQuanYi Micro Hei"));
        auto& again = static_cast<authoring::createanimation&>(m_windows->get<windows::CharacterCaptureWindow>());
        QCOMPARE(control<QLabel>(again, "TextBox1")->font().families().front(), QStringLiteral("WenQuanYi Micro Hei"));
        QVERIFY(again.captureCharacter(QStringLiteral("永 ")));
        QVERIFY(this->capture() != first);
    }
};

int main(int argc, char** argv)
{
    // Runs the suite without a display through the support helper and returns its result as the
    // exit status.
    return testsupport::runHeadless<TestStrokeLists>(argc, argv);
}

#include "stroke_lists_test.moc"
