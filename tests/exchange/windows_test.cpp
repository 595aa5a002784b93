/*
 * Drives the five exchange windows through their buttons and checks what each exchange leaves
 * behind. The windows are the missing-word list, the animation download, the contribution ranking,
 * the new-word entry and the bulk animation upload. Each case runs against the loopback service, a
 * paced or cut-off fake HTTP server, or a proxy that drops chosen answers. Before every case, init
 * seeds the local word dictionary, the character database and the two stamp settings, then
 * registers the window classes. A case then presses buttons found by object name and compares the
 * recorded message boxes, service rows, local files, settings and list contents.
 */
#include "../webservice/ClosingProxy.h"
#include "../webservice/FakeHttpServer.h"
#include "ExchangeFixtures.h"
#include "service/ServiceLoopback.h"
#include "support/Controls.h"
#include "support/HeadlessTestMain.h"
#include "support/PinyinChoice.h"
#include "support/RecordingDialogs.h"
#include "support/ServiceWindows.h"
#include "support/ShownText.h"
#include "support/WindowShots.h"

#include "dictionary/Schemas.h"
#include "dictionary/WordDictionary.h"
#include "dictionary/ui/Strokeorder.h"
#include "exchange/AnimationDownload.h"
#include "exchange/MissingWordsFile.h"
#include "exchange/StrokeCollection.h"
#include "exchange/ui/Dstrokes.h"
#include "exchange/ui/Form1.h"
#include "exchange/ui/Form2.h"
#include "exchange/ui/FrmStats.h"
#include "exchange/ui/Nots.h"
#include "exchange/ui/ServiceBusyNotice.h"
#include "input/CharacterIndex.h"
#include "platform/Database.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"
#include "strokes/AnimationPage.h"
#include "strokes/PageFile.h"
#include "strokes/ui/StrokePlayer.h"
#include "support/SettingsRecord.h"
#include "webservice/SOAPSender.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace exchangetest;
using namespace exchange;
using testsupport::choiceKey;
using testsupport::control;
using testsupport::saveShot;

namespace {

// Counts the paint events of a widget.
struct PaintCount : QObject {
    // Paint events seen since the filter was installed. The progress tests read it while an answer
    // is still arriving, to show that the window repaints during a long exchange and not only at
    // its end.
    int count = 0;
    // Returns false for every event, so the widget still gets and handles each one; the filter
    // only counts.
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Text of every row of a list widget, top to bottom, so a whole list can be compared in one
// QCOMPARE; an empty list gives an empty QStringList.
QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The lines a list over a model shows.
QStringList items(const QListView* list)
{
    // Reads the display role of column 0 straight from the model, so any progress line the model
    // puts at row 0 is part of the result.
    QStringList out;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        out << list->model()->index(i, 0).data().toString();
    return out;
}

} // namespace

// Each private slot is one Qt Test case, wrapped by init and cleanup. The service, program state,
// window registry, recorded dialogs and temporary folder come from the privately inherited
// ServiceWindows, which init starts and cleanup stops.
class TestExchangeWindows : public QObject, private testsupport::ServiceWindows {
    Q_OBJECT
private:
    // Reads one named setting from the test folder. The cases use it for "lastpost" and
    // "lastpost2", the stamps that word and animation downloads move forward.
    QString setting(const QString& name) { return testsupport::readSetting(folder(), name); }
    // Opens a database file of the test folder with no schema, so it takes the tables as the
    // windows left them. Each call gives a new handle, so a count read through it sees every write
    // made before the call.
    std::unique_ptr<platform::Database> local(const QString& name)
    {
        return platform::Database::open(m_folder->filePath(name), nullptr);
    }

    // Words 1 to `count` on the service, new since 2030, each of its own character.
    void offerWords(int count)
    {
        // A recursive CTE yields i = 1 to count. Each word's code is "&H" plus four hex digits of
        // 19968 + i, so i = 1 gives "&H4E01", and its pinyin is "pin" followed by i. All words
        // share one stamp, far after the "lastpost" init writes, so a first listing offers every
        // one of them.
        central(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT i, "
                               "printf('&H%04X', 19968 + i), 'pin' || i, '2030-01-01 00:00:00' FROM n")
                    .arg(count));
    }

private slots:
    // Qt Test calls this before each case. The windows must be running before the databases in
    // their folder are opened and seeded.
    void init()
    {
        QVERIFY(startServiceWindows());
        const platform::Schema words = dictionary::wordDictionarySchema();
        const platform::Schema characters = dictionary::characterDatabaseSchema();
        // Opening with a schema creates the tables the inserts below need; both handles must be
        // valid before anything is inserted.
        auto w = platform::Database::open(m_folder->filePath("kinesiskBIG5kod.mdb"), &words);
        auto c = platform::Database::open(m_folder->filePath("Zozazad.era"), &characters);
        QVERIFY(w && c);
        // The dictionary starts with exactly one word, chinaid 1 with the translation "to eat".
        // Several cases count rows of chinese against this baseline of 1.
        QVERIFY(w->run("INSERT INTO chinese (chinaid, chinese, pinyin) VALUES (1, '&H5403', 'chi1')").isActive());
        QVERIFY(w->run("INSERT INTO transl (chinaid, transls) VALUES (1, 'to eat')").isActive());
        // A (U+963F) has no other form; U+4E66 has the traditional form U+66F8.
        QVERIFY(c->run("INSERT INTO chinese (ChineseID, nummer, teckenkod, traditionellform) VALUES "
                       "(1, -27073, '&H963F', ''), (2, 20070, '&H4E66', '&H66F8'), (3, 19968, '&H4E00', NULL)")
                    .isActive());
        // Character 3 gets two translations and character 1 one, inserted out of id order.
        QVERIFY(c->run("INSERT INTO transl (ChineseID, Transls) VALUES (3, 'one'), (1, 'prefix'), (3, 'a single')")
                    .isActive());
        QVERIFY(c->run("INSERT INTO pinyin (ChineseID, pinyin) VALUES (3, 'yi1'), (1, 'a1')").isActive());
        // Both stamps lie before every stamp the cases put on the service, so a first listing sees
        // everything. The failure case checks that these exact values are still there afterwards.
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));
        QVERIFY(testsupport::writeSetting(folder(), "lastpost2", "2000-01-02 00:00:00"));

        // Ties each window id to the class that get<>() builds for it. The stroke-order viewer is
        // left out here and registered only in the case that plays an animation.
        m_windows->registerWindow<windows::MissingWordsWindow, Nots>();
        m_windows->registerWindow<windows::AnimationDownloadWindow, Dstrokes>();
        m_windows->registerWindow<windows::ContributionStatsWindow, FrmStats>();
        m_windows->registerWindow<windows::NewWordEntryWindow, Form2>();
        m_windows->registerWindow<windows::BulkAnimationUploadWindow, Form1>();
    }
    // Runs after each case, whether it passed or failed, so the next case's init starts the
    // windows again.
    void cleanup() { stopServiceWindows(); }

    // The missing-word file is listed sorted in the window, erased one row at a time, and sent to
    // the service, which empties both the file and the list.
    void missingWordsAreListedErasedAndSent()
    {
        // The empty word is appended too, but the title and the list below count only three words,
        // so it is never listed.
        for (const char* w : {"pear", "apple", "", "fig"})
            QVERIFY(MissingWordsFile::append(folder(), w));
        auto& nots = static_cast<Nots&>(m_windows->get<windows::MissingWordsWindow>());
        // The window title carries the number of listed words.
        QCOMPARE(nots.windowTitle(), QStringLiteral("3"));
        // The words were appended as pear, apple, fig; the list shows them sorted.
        QCOMPARE(items(control<QListWidget>(nots, "List1")), (QStringList{"apple", "fig", "pear"}));
        // Over the three clicks that follow, the spy sees three emissions, and the last one
        // carries 0 after the send.
        QSignalSpy counts(&nots, &windows::MissingWordsWindow::missingCountChanged);

        // "Erase" with nothing selected: the list's current row (shown with
        // no selection) is not erased; the file is written again, sorted.
        control<QListWidget>(nots, "List1")->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        // "Command3" is Erase. With a current row but no selection, nothing is erased, yet the
        // file is rewritten in sorted order with each word quoted and ended by CRLF.
        control<QPushButton>(nots, "Command3")->click();
        QCOMPARE(fileBytes(m_folder->filePath("text.txt")), QByteArray("\"apple\"\r\n\"fig\"\r\n\"pear\"\r\n"));
        QCOMPARE(nots.windowTitle(), QStringLiteral("3"));

        // Row 1 of the sorted list is "fig", so that is the word erased next.
        control<QListWidget>(nots, "List1")->setCurrentRow(1);
        control<QPushButton>(nots, "Command3")->click();
        QCOMPARE(fileBytes(m_folder->filePath("text.txt")), QByteArray("\"apple\"\r\n\"pear\"\r\n"));
        QCOMPARE(nots.windowTitle(), QStringLiteral("2"));

        // "Command1" sends every listed word to the service.
        control<QPushButton>(nots, "Command1")->click();
        QCOMPARE(boxes(), QStringList{"Upload complete"});
        // Ordered by id, the service rows show the order in which the words were sent.
        QSqlQuery q = m_service->db->run("SELECT word FROM missingwords ORDER BY id");
        QStringList onService;
        while (q.next())
            onService << q.value(0).toString();
        QCOMPARE(onService, (QStringList{"apple", "pear"}));
        // After a send the file is left at zero bytes rather than removed, and the list is
        // emptied.
        QCOMPARE(fileBytes(m_folder->filePath("text.txt")), QByteArray());
        QCOMPARE(items(control<QListWidget>(nots, "List1")), QStringList{});
        QCOMPARE(counts.size(), 3);
        QCOMPARE(counts.last().at(0).toInt(), 0);
        QCOMPARE(nots.windowTitle(), QStringLiteral("0"));
    }

    // New words are listed oldest first from the service and downloaded into the local word
    // dictionary. A word stamped in the same second as the last download is still picked up later.
    void newWordsAreListedAndDownloadedIntoTheWordDictionary()
    {
        // 吃 chi1 is in the dictionary already, as "to eat".
        central("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES "
                "(7, '&H4E00&H4E8C', 'yi1 er4', '2030-05-31 23:59:59'), (8, '&H963F', 'a1', '2030-01-01 10:00:00'), "
                "(9, '&H5403', 'chi1', '2030-01-01 10:00:01')");
        // The leading space of " twelve" is kept, and translationsOf returns it with the space.
        central("INSERT INTO newtransl (transls, chinaid) VALUES ('one two', 7), (' twelve', 7), ('prefix', 8), "
                "('to munch', 9)");
        auto& nots = static_cast<Nots&>(m_windows->get<windows::MissingWordsWindow>());
        // Download before any listing leaves the dictionary at its single seeded word.
        control<QPushButton>(nots, "Command2")->click(); // nothing listed yet: does nothing
        QCOMPARE(count(*local("kinesiskBIG5kod.mdb"), "SELECT count(*) FROM chinese"), 1);
        // "Command4" is Connect, which lists the new words.
        control<QPushButton>(nots, "Command4")->click();
        // Oldest first.
        QCOMPARE(items(control<QListView>(nots, "list2")),
                 (QStringList{QStringLiteral("阿"), QStringLiteral("吃"), QStringLiteral("一二")}));
        nots.show();
        saveShot(nots, "nots-listed.png");
        // The program's state is told, and the windows that read the dictionary take it again.
        QSignalSpy told(m_state.get(), &platform::ProgramState::dictionariesChanged);
        control<QPushButton>(nots, "Command2")->click();
        QCOMPARE(boxes(), QStringList{"Download complete"});
        QCOMPARE(told.size(), 1);
        QCOMPARE(items(control<QListView>(nots, "list2")), QStringList{});
        // The stamp becomes the datum of the newest downloaded word, 23:59:59 on 2030-05-31, not
        // the time of the download.
        QCOMPARE(setting("lastpost"), QStringLiteral("2030-05-31 23:59:59"));
        const auto words = local("kinesiskBIG5kod.mdb");
        const dictionary::WordDictionary dict(*words);
        // Containing-matching finds " twelve" inside the stored translation, and only one word
        // matches.
        const auto found = dict.findByTranslation("twelve", dictionary::Match::Containing);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found[0].chinese, QStringLiteral("&H4E00&H4E8C"));
        QCOMPARE(found[0].pinyin, QStringLiteral("yi1 er4"));
        QCOMPARE(dict.translationsOf(found[0].chinaid), (QStringList{"one two", " twelve"}));
        // Word 9 has the same code as the seeded word but comes in as a row of its own, so "to
        // munch" and "to eat" are each found exactly once.
        const auto munch = dict.findByTranslation("to munch", dictionary::Match::Exact);
        QCOMPARE(munch.size(), size_t(1));
        QCOMPARE(munch[0].chinese, QStringLiteral("&H5403"));
        QCOMPARE(dict.findByTranslation("to eat", dictionary::Match::Exact).size(), size_t(1));

        // The newest word's own second is asked again, since another word can
        // be stamped in it after the download; the word already here is
        // neither listed nor added again.
        m_dialogs->boxes.clear();
        // Connect again asks from the kept stamp, and the words of that second are already here,
        // so a box says there is nothing new and the list stays empty.
        control<QPushButton>(nots, "Command4")->click();
        QCOMPARE(boxes(), QStringList{"No new words available"});
        QCOMPARE(items(control<QListView>(nots, "list2")), QStringList{});
        // Word 10 carries the same stamp as "lastpost", so only a listing that asks again for that
        // second can find it.
        central("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (10, '&H4E09', 'san1', '2030-05-31 "
                "23:59:59')");
        central("INSERT INTO newtransl (transls, chinaid) VALUES ('three', 10)");
        m_dialogs->boxes.clear();
        control<QPushButton>(nots, "Command4")->click();
        // Only word 10 is listed; word 7, from the same second, is not offered a second time.
        QCOMPARE(items(control<QListView>(nots, "list2")), QStringList{QStringLiteral("三")});
        control<QPushButton>(nots, "Command2")->click();
        QCOMPARE(boxes(), QStringList{"Download complete"});
        QCOMPARE(dict.findByTranslation("twelve", dictionary::Match::Containing).size(), size_t(1));
        // Five rows: the seeded word, the three from the first download and word 10.
        QCOMPARE(count(*words, "SELECT count(*) FROM chinese"), 5);
    }

    // A listing that ends at its bound having shown no word: a service that
    // holds 1,300 words of a 40,000-letter pinyin (past what the new-word
    // window makes, so passed over), stamped before 10 honest words.
    // "Download" goes on past the rows that listing read and moves
    // "lastpost", so the next listing shows what follows and the next
    // download adds it; each message says what the button then does. Before
    // any listing, and after a whole one that showed no word, "Download"
    // does nothing and shows nothing.
    void aDownloadGoesOnAfterAListingThatShowedNoWordAtItsBound()
    {
        // 1300 oversized words: zeroblob(20000) in hex is 40000 zero digits, turned into an
        // equally long pinyin of 'a'. Word i is stamped i seconds after 2030-01-01 00:00:00, so i
        // = 1300 gives 00:21:40.
        central("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1300) "
                "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT i, '&H4E00', "
                "replace(hex(zeroblob(20000)), '0', 'a'), printf('2030-01-01 %02d:%02d:%02d', i / 3600, i / 60 % 60, "
                "i % 60) FROM n");
        // Ten ordinary words with ids 2001 to 2010, codes &H4E01 to &H4E0A, stamped at seconds 1
        // to 10 of 2030-01-02, so all come after the oversized ones.
        central("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT 2000 + i, printf('&H%04X', 19968 + i), "
                "'pin' || i, printf('2030-01-02 00:00:%02d', i) FROM n");
        // Only the ten ordinary words get translations, each "honest " followed by its id.
        central("INSERT INTO newtransl (transls, chinaid) SELECT 'honest ' || id, id FROM newchinese WHERE id > 2000");
        auto& nots = static_cast<Nots&>(m_windows->get<windows::MissingWordsWindow>());
        const auto click = [&nots](const char* button) { control<QPushButton>(nots, button)->click(); };
        // Pressed before any listing, Download shows nothing and leaves the stamp where init put
        // it.
        click("Command2");
        QCOMPARE(boxes(), QStringList{});
        QCOMPARE(setting("lastpost"), QStringLiteral("2000-01-01 00:00:00"));

        // The first listing reads only oversized words and shows none of them. Its single message
        // is kept before the boxes are cleared for the download.
        click("Command4");
        QCOMPARE(items(control<QListView>(nots, "list2")), QStringList{});
        const QStringList listed = boxes();
        m_dialogs->boxes.clear();
        click("Command2");
        // The download moves the stamp past at least the first ten minutes of oversized rows. The
        // comparison is done on the strings, which the fixed stamp format keeps in time order.
        QVERIFY2(setting("lastpost") > QStringLiteral("2030-01-01 00:10:00"), qPrintable(setting("lastpost")));
        QCOMPARE(listed.size(), 1);
        QVERIFY2(listed.first().startsWith("The list shows no new word, but more are waiting after the words this "
                                           "listing read. A download goes on after them"),
                 qPrintable(listed.first()));
        QCOMPARE(boxes().size(), 1);
        QVERIFY2(boxes().first().startsWith("Download complete\n\n0 new words were added, and more are waiting"),
                 qPrintable(boxes().first()));

        m_dialogs->boxes.clear();
        // The next listing starts after the rows the download passed and shows exactly the ten
        // ordinary words in stamp order.
        click("Command4");
        QStringList honest;
        // The expected characters, U+4E01 to U+4E0A, are built from the same numbers the insert
        // used.
        for (int i = 1; i <= 10; ++i)
            honest << QString(QChar(char16_t(19968 + i)));
        QCOMPARE(items(control<QListView>(nots, "list2")), honest);
        m_dialogs->boxes.clear();
        click("Command2");
        QCOMPARE(boxes().size(), 1);
        QVERIFY2(boxes().first().startsWith("Download complete"), qPrintable(boxes().first()));
        // After this download the stamp is that of the last ordinary word, second 10.
        QCOMPARE(setting("lastpost"), QStringLiteral("2030-01-02 00:00:10"));
        QCOMPARE(count(*local("kinesiskBIG5kod.mdb"), "SELECT count(*) FROM transl WHERE transls LIKE 'honest %'"), 10);

        m_dialogs->boxes.clear();
        // A whole listing that shows no word marks no place to go on from, so the Download after
        // it shows nothing and keeps the stamp.
        click("Command4");
        QCOMPARE(boxes(), QStringList{"No new words available"});
        m_dialogs->boxes.clear();
        click("Command2");
        QCOMPARE(boxes(), QStringList{});
        QCOMPARE(setting("lastpost"), QStringLiteral("2030-01-02 00:00:10"));
    }

    // A contributor's word is listed and shown in its tool tip as the
    // characters it holds, however its codes spell markup; the picture it
    // names is nowhere on disk.
    void aWordSpellingMarkupIsShownAsTyped()
    {
        // Markup text used as a word. The picture it names is never loaded; the case checks that
        // the text is shown exactly as typed.
        const QString word = QStringLiteral("<img src=\"/nonexistent/velmora-test.png\" width=900 height=900>");
        QString codes;
        // Each UTF-16 unit becomes "&H" and four uppercase hex digits, so '<' gives "&H003C". This
        // is the same code form the service stores.
        for (const QChar c : word)
            codes += QStringLiteral("&H") + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        central(QStringLiteral("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (7, '%1', 'tu2', "
                               "'2030-01-01 10:00:00')")
                    .arg(codes));
        auto& nots = static_cast<Nots&>(m_windows->get<windows::MissingWordsWindow>());
        control<QPushButton>(nots, "Command4")->click();
        auto* list = control<QListView>(nots, "list2");
        QCOMPARE(items(list), QStringList{word});
        const QModelIndex row = list->model()->index(0, 0);
        // shownAsTip turns the tool tip into the text a user would see; that text must equal the
        // raw markup, character for character.
        QCOMPARE(testsupport::shownAsTip(row.data(Qt::ToolTipRole).toString()), word);
    }

    // A long list of new words (every word on the service, at a first
    // download) shows how far it has got while it arrives, and the window
    // repaints; then the list holds the words alone.
    void aLongListOfNewWordsShowsHowFarItHasGot()
    {
        // 3000 words make an answer large enough to arrive over many paced chunks.
        constexpr int kWords = 3000;
        offerWords(kWords);
        auto& nots = static_cast<Nots&>(m_windows->get<windows::MissingWordsWindow>());
        auto* list = control<QListView>(nots, "list2");
        QVERIFY(list);
        nots.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nots));
        // The answer the real service would give for the current "lastpost", built ahead of time
        // so that the paced server can hand it out slowly.
        const QByteArray answer =
            animationAnswer(*m_service->service, setting("lastpost"), webservice::Shape::NewWords);
        FakeHttpServer paced(FakeHttpServer::Mode::Paced, answer);
        // 8 KiB every 20 ms, which spreads the answer over many reports.
        paced.setPace(8 * 1024, 20);
        PaintCount paints;
        // Paints are counted on the viewport because the list's rows are drawn there.
        list->viewport()->installEventFilter(&paints);
        QStringList shown;
        int paintsWhileShown = 0;
        // At each chunk sent, the callback records row 0's text and the paint count so far. The
        // window (half, half + 8 KiB] holds exactly one value of sent for 8 KiB chunks, so a
        // single shot is saved near the middle.
        paced.sent = [&](qsizetype sent) {
            shown << list->model()->index(0, 0).data().toString();
            paintsWhileShown = paints.count;
            if (sent > answer.size() / 2 && sent <= answer.size() / 2 + 8 * 1024)
                saveShot(nots, "nots-listing.png");
        };
        // Points the window's next exchange at the paced server instead of the loopback service.
        m_state->setServiceHost(paced.host());
        control<QPushButton>(nots, "Command4")->click();

        // A listing that shows words ends without a message box.
        QCOMPARE(boxes(), QStringList{});
        const QStringList listed = items(list);
        QCOMPARE(listed.size(), kWords);
        // The first listed word is offerWords' i = 1, code U+4E01.
        QCOMPARE(listed.first(), QString(QChar(char16_t(19968 + 1))));
        QVERIFY2(shown.size() > 5, qPrintable(shown.join('\n')));
        // The count line starts at zero before any word has arrived.
        QCOMPARE(shown.first(), QStringLiteral("Listing: 0 words, 0.0 MB"));
        const QString halfway = shown.at(shown.size() / 2);
        // The second space-separated field is the word count, so "Listing: 1200 words, 2.3 MB"
        // yields 1200. A middle report must lie strictly between none and all of the words.
        const int words = halfway.section(' ', 1, 1).toInt();
        QVERIFY2(halfway.startsWith("Listing: ") && words > 0 && words < kWords, qPrintable(halfway));
        // More than three paints while reports were coming shows that the list repaints during the
        // listing.
        QVERIFY2(paintsWhileShown > 3, qPrintable(QString::number(paintsWhileShown)));
    }

    // A download asks for each word's translations on its own: the list's
    // first line counts them while they arrive, in sight however far the
    // learner had scrolled the list, and the window repaints.
    void aDownloadCountsTheTranslationsWhileTheyArrive()
    {
        // 1200 words with one translation each; the download fetches each word's translations with
        // a request of its own.
        constexpr int kWords = 1200;
        offerWords(kWords);
        central(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO newtransl (transls, chinaid) SELECT 'meaning ' || i, i FROM n")
                    .arg(kWords));
        auto& nots = static_cast<Nots&>(m_windows->get<windows::MissingWordsWindow>());
        auto* list = control<QListView>(nots, "list2");
        QVERIFY(list);
        nots.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nots));
        // The listing runs against the real service first so that Download has words to fetch.
        control<QPushButton>(nots, "Command4")->click();
        QCOMPARE(list->model()->rowCount(), kWords);

        // Scrolling to the bottom puts row 0 out of view. The case then checks that the window
        // brings its count line back into sight.
        list->scrollToBottom();
        PaintCount paints;
        list->viewport()->installEventFilter(&paints);
        QStringList shown;
        QList<int> paintsShown;
        // Keeps each "Translations:" line of row 0 once, skipping a repeat of the line just before
        // it, together with the paint count at that moment.
        const auto record = [&] {
            const QString line = list->model()->index(0, 0).data().toString();
            if (line.startsWith("Translations: ") && (shown.isEmpty() || shown.last() != line)) {
                shown << line;
                paintsShown << paints.count;
            }
        };
        // Direct connections, so record runs inside the model's change, before the view has
        // handled it.
        connect(list->model(), &QAbstractItemModel::dataChanged, this, record);
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, record);
        // Whether the count is in sight, looked at once the window has taken
        // each change, as it is drawn.
        int looked = 0;
        int outOfSight = 0;
        // Queued, so it runs once the window has taken the change. It counts each look at the
        // count line and each look where row 0's rectangle is not inside the viewport.
        const auto inSight = [&] {
            const QModelIndex first = list->model()->index(0, 0);
            if (!first.data().toString().startsWith("Translations: "))
                return;
            ++looked;
            outOfSight += !list->viewport()->rect().contains(list->visualRect(first));
            if (looked == 3)
                saveShot(nots, "nots-downloading-scrolled.png");
        };
        // Processing events after the click drains the queued calls still pending. Disconnecting
        // then stops the lambda, which captures locals of this case, from running after they are
        // gone.
        const QMetaObject::Connection changed =
            connect(list->model(), &QAbstractItemModel::dataChanged, this, inSight, Qt::QueuedConnection);
        control<QPushButton>(nots, "Command2")->click();
        QCoreApplication::processEvents();
        disconnect(changed);

        QCOMPARE(boxes(), QStringList{"Download complete"});
        QCOMPARE(count(*local("kinesiskBIG5kod.mdb"), "SELECT count(*) FROM transl WHERE transls LIKE 'meaning %'"),
                 kWords);
        QVERIFY2(shown.size() >= 3, qPrintable(shown.join('\n')));
        // The count runs from "0 of 1200" to "1200 of 1200"; the halfway field must lie strictly
        // between.
        QCOMPARE(shown.first(), QStringLiteral("Translations: 0 of %1").arg(kWords));
        QCOMPARE(shown.last(), QStringLiteral("Translations: %1 of %1").arg(kWords));
        const int halfway = shown.at(shown.size() / 2).section(' ', 1, 1).toInt();
        QVERIFY2(halfway > 0 && halfway < kWords, qPrintable(shown.join('\n')));
        // Paints grew between the first and last count line, so the window repainted while
        // translations arrived.
        QVERIFY2(paintsShown.last() > paintsShown.first(), qPrintable(QString::number(paintsShown.last())));
        QVERIFY(looked > 0);
        // Every look found the count line inside the viewport, although the list had been scrolled
        // to its end.
        QCOMPARE(outOfSight, 0);
    }

    // The lines that say how far a listing or a download has got fit the
    // narrow list whole at the largest honest figures: 270,000 words, an
    // answer at its 64 MiB bound.
    void theProgressLinesFitTheList()
    {
        auto& nots = static_cast<Nots&>(m_windows->get<windows::MissingWordsWindow>());
        auto* list = control<QListView>(nots, "list2");
        QVERIFY(list);
        nots.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nots));
        const QFontMetrics metrics(list->font());
        // The item's text has a few pixels of margin each side, and a
        // desktop's font may be a tenth wider than the test's.
        const int room = (list->viewport()->width() - 8) * 9 / 10;
        // The three static builders are called with the largest figures: a 64 MiB answer and
        // 270,000 words or translations.
        for (const QString& line : {Nots::listingText(64 * 1024 * 1024, 270000), Nots::downloadingText(270000),
                                    Nots::translatingText(270000, 270000)})
            QVERIFY2(
                metrics.horizontalAdvance(line) <= room,
                qPrintable(
                    QStringLiteral("%1: %2 of %3 pixels").arg(line).arg(metrics.horizontalAdvance(line)).arg(room)));
    }

    // The words went in but the time of the download could not be kept: the
    // window says the words are in, never that nothing was added.
    void newWordsInWithoutTheirTimeAreReportedAsIn()
    {
        central("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (9, '&H5403', 'chi1', '2030-01-01 "
                "10:00:01')");
        central("INSERT INTO newtransl (transls, chinaid) VALUES ('to munch', 9)");
        // The trigger aborts any update of "lastpost" in the settings database, so the download's
        // last step fails after the words are already stored.
        const auto settings = local("Ownsettings.mdb");
        QVERIFY(settings
                && settings
                       ->run("CREATE TRIGGER frozen BEFORE UPDATE OF lastpost ON Settings "
                             "BEGIN SELECT RAISE(ABORT, 'frozen'); END")
                       .isActive());
        auto& nots = static_cast<Nots&>(m_windows->get<windows::MissingWordsWindow>());
        control<QPushButton>(nots, "Command4")->click();
        control<QPushButton>(nots, "Command2")->click();
        // Exactly one box, and it reports the words as added, together with the reason the finish
        // failed.
        QCOMPARE(boxes().size(), 1);
        QVERIFY2(boxes().first().startsWith("The new words were added, but the download could not be finished: "),
                 qPrintable(boxes().first()));
        // The list is emptied and the word is in the dictionary, although the stamp could not be
        // stored.
        QCOMPARE(items(control<QListView>(nots, "list2")), QStringList{});
        QCOMPARE(count(*local("kinesiskBIG5kod.mdb"), "SELECT count(*) FROM transl WHERE transls = 'to munch'"), 1);
    }

    void animationsAreDownloadedAndPlay()
    {
        // Single quotes are doubled so that the page can sit inside an SQL string literal.
        const QString quoted = QString(kPage).replace("'", "''");
        // Two uploads: the character paired with &H963F holds text that is no stroke page, and the
        // one at 19968 holds kPage. Their different stamps make the second the newest.
        central(QStringLiteral("INSERT INTO chinese (chineseid, nummer, uploaded, strokes) VALUES "
                               "(1, -27073, '2030-01-01 10:00:00', 'no page'), "
                               "(2, 19968, '2030-01-02 00:00:00', '%1')")
                    .arg(quoted));
        auto& d = static_cast<Dstrokes&>(m_windows->get<windows::AnimationDownloadWindow>());
        // Download stays disabled until a listing has found something.
        QVERIFY(!control<QPushButton>(d, "Command2")->isEnabled());
        control<QPushButton>(d, "Command4")->click();
        QVERIFY(control<QPushButton>(d, "Command2")->isEnabled());
        QCOMPARE(items(control<QListWidget>(d, "list2")), (QStringList{QStringLiteral("阿"), QStringLiteral("一")}));
        control<QPushButton>(d, "Command2")->click();
        // After a download the list holds the single line "Downloaded" instead of the characters.
        QCOMPARE(items(control<QListWidget>(d, "list2")), QStringList{"Downloaded"});
        // The upload that was no page is counted in the box and skipped; it does not fail the
        // download.
        QCOMPARE(boxes(), QStringList{"1 of the animations were no stroke animation and were skipped."});
        // "lastpost2" becomes the stamp of the newest upload, not that of the skipped one.
        QCOMPARE(setting("lastpost2"), QStringLiteral("2030-01-02 00:00:00"));
        const auto characters = local("Zozazad.era");
        // Only the character with a real page gets an animation stored, and it is stored exactly
        // as sent.
        QSqlQuery q = characters->run("SELECT nummer, strokeanimation FROM chinese WHERE strokeanimation IS NOT NULL");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), 19968);
        QCOMPARE(q.value(1).toString(), kPage);
        QVERIFY(!q.next());
        // The busy cursor set during the exchange has been taken away again.
        QVERIFY(!QGuiApplication::overrideCursor());
        d.show();
        saveShot(d, "dstrokes-downloaded.png");

        // The stroke-order viewer plays what came down.
        m_windows->registerWindow<windows::StrokeOrderViewerWindow, dictionary::Strokeorder>();
        auto& viewer = static_cast<dictionary::Strokeorder&>(m_windows->get<windows::StrokeOrderViewerWindow>());
        // Loading the code into the viewer plays the stored animation; its stroke data must match
        // kPage read directly.
        viewer.Writehtml("&H4E00");
        QCOMPARE(control<strokes::StrokePlayer>(viewer, "Browser")->strokeData().text(),
                 strokes::AnimationPage::read(kPage)->text());

        // The newest upload's own second is asked again, but what came is
        // not listed again: none, until an upload comes, in that second too.
        m_dialogs->boxes.clear();
        control<QPushButton>(d, "Command4")->click();
        QCOMPARE(items(control<QListWidget>(d, "list2")), QStringList{});
        // The leading space is part of this message as the window shows it.
        QCOMPARE(boxes(), QStringList{" There are no new animations available"});
        // Row 1 now carries a real page and the same stamp as the newest upload, so only a listing
        // that asks for that second again can find it.
        central(
            QStringLiteral("UPDATE chinese SET uploaded = '2030-01-02 00:00:00', strokes = '%1' WHERE chineseid = 1")
                .arg(quoted));
        m_dialogs->boxes.clear();
        control<QPushButton>(d, "Command4")->click();
        QCOMPARE(items(control<QListWidget>(d, "list2")), QStringList{QStringLiteral("阿")});
        control<QPushButton>(d, "Command2")->click();
        // Both characters now hold an animation.
        QCOMPARE(count(*characters, "SELECT count(*) FROM chinese WHERE strokeanimation IS NOT NULL"), 2);
        // Listing once more offers nothing, since both uploads of that second are already here.
        control<QPushButton>(d, "Command4")->click();
        QCOMPARE(items(control<QListWidget>(d, "list2")), QStringList{});
        QCOMPARE(boxes(), QStringList{" There are no new animations available"});
    }

    // While a long answer arrives ("Connect to server" or "Download" on a
    // slow link), the list's first line says how far it has got, and the
    // window repaints; then the list holds the characters alone, or says
    // "Downloaded".
    void aLongAnswerShowsHowFarItHasGot_data()
    {
        // Each row says whether Connect or Download is paced, how many bytes go out every 20 ms,
        // the expected first progress line and the shot's file name. The listing answer is
        // smaller, so it is sent in smaller chunks to give enough reports.
        QTest::addColumn<bool>("listing");
        QTest::addColumn<int>("paceBytes"); // every 20 ms
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("shot");
        QTest::newRow("listing") << true << 2 * 1024 << QStringLiteral("Listing: 0 new animations (0.00 MB)")
                                 << QStringLiteral("dstrokes-listing.png");
        QTest::newRow("download") << false << 16 * 1024 << QStringLiteral("Downloading: 0 animations (0.0 MB)")
                                  << QStringLiteral("dstrokes-downloading.png");
    }
    void aLongAnswerShowsHowFarItHasGot()
    {
        QFETCH(bool, listing);
        QFETCH(int, paceBytes);
        QFETCH(QString, first);
        QFETCH(QString, shot);
        // The fixture prepares 1200 animations through the local character database and the
        // service database; both rows below expect 1200.
        QVERIFY(animate(*local("Zozazad.era"), *m_service->db, 1200));
        auto& d = static_cast<Dstrokes&>(m_windows->get<windows::AnimationDownloadWindow>());
        auto* list = control<QListWidget>(d, "list2");
        // For the download row, a listing over the real service comes first, since Download needs
        // a listed set.
        if (!listing) {
            control<QPushButton>(d, "Command4")->click();
            QCOMPARE(list->count(), 1200);
        }
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));

        // Asked from the stamp init wrote to "lastpost2", so the answer holds all 1200 animations.
        const QByteArray answer =
            animationAnswer(*m_service->service, QStringLiteral("2000-01-02 00:00:00"),
                            listing ? webservice::Shape::NewAnimationList : webservice::Shape::NewAnimations);
        FakeHttpServer paced(FakeHttpServer::Mode::Paced, answer);
        paced.setPace(paceBytes, 20);
        PaintCount paints;
        list->viewport()->installEventFilter(&paints);
        QStringList shown;
        int paintsWhileShown = 0;
        paced.sent = [&](qsizetype sent) {
            shown << list->item(0)->text();
            paintsWhileShown = paints.count;
            // As in the word listing, the window (half, half + paceBytes] holds a single report,
            // so one shot is taken near the middle.
            if (sent > answer.size() / 2 && sent <= answer.size() / 2 + paceBytes)
                saveShot(d, qPrintable(shot));
        };
        m_state->setServiceHost(paced.host());
        // The paced server answers whichever button the row tests.
        control<QPushButton>(d, listing ? "Command4" : "Command2")->click();

        QCOMPARE(boxes(), QStringList{});
        if (listing) {
            QCOMPARE(list->count(), 1200);
            // Row 0 must be an animation's character again, not the progress line.
            QCOMPARE(list->item(0)->text(), QString(AnimationDownload::character(30000)));
        } else {
            QCOMPARE(items(list), QStringList{"Downloaded"});
            QCOMPARE(count(*local("Zozazad.era"), "SELECT count(*) FROM chinese WHERE strokeanimation IS NOT NULL"),
                     1200);
        }
        QVERIFY2(shown.size() > 5, qPrintable(shown.join('\n')));
        QVERIFY2(shown.first() == first, qPrintable(shown.first()));
        const QString halfway = shown.at(shown.size() / 2);
        // The second field is the animation count. The halfway line must begin with the same first
        // word as the expected first line, for example "Listing:".
        const int animations = halfway.section(' ', 1, 1).toInt();
        QVERIFY2(halfway.startsWith(first.section(' ', 0, 0)) && animations > 0 && animations < 1200,
                 qPrintable(halfway));
        QVERIFY2(paintsWhileShown > 3, qPrintable(QString::number(paintsWhileShown)));
    }

    // While the service answers "503", the window that waits says that it
    // is busy and that the program tries again, with the time left, as the
    // program shows it; the answer that then comes takes the line away.
    void aBusyServiceIsShownWhileTheWindowWaits()
    {
        // Three animations keep the answer small; this case is about the wait, not the size.
        QVERIFY(animate(*local("Zozazad.era"), *m_service->db, 3));
        auto& d = static_cast<Dstrokes&>(m_windows->get<windows::AnimationDownloadWindow>());
        d.show();
        d.activateWindow();
        // Waits until the window is active before asking, so the busy line is shown in a window
        // already on screen.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        FakeHttpServer busy;
        // The first request gets 503 with Retry-After: 1; every later request gets the listing
        // answer.
        busy.setFirstAnswers({FakeHttpServer::http(503, "busy", "Retry-After: 1\r\n")});
        busy.setAnswer(animationAnswer(*m_service->service, QStringLiteral("2000-01-02 00:00:00"),
                                       webservice::Shape::NewAnimationList));
        QStringList shown; // the line at each report; empty once it is gone
        // Sets the sender's busy hook for the life of this object and clears it in the destructor.
        // Later cases then never call a lambda that holds references to this case's locals.
        struct ShownBusy {
            explicit ShownBusy(const std::function<void(const std::optional<webservice::ServiceBusy>&)>& hook)
            {
                webservice::SOAPSender::setBusyHook(hook);
            }
            ~ShownBusy() { webservice::SOAPSender::setBusyHook({}); }
        } hook([&](const std::optional<webservice::ServiceBusy>& report) {
            // Each busy report goes to the notice first; then the "serviceBusy" label's text is
            // recorded, or an empty string when the label is absent or hidden.
            ServiceBusyNotice::show(report);
            const auto* line = d.findChild<QLabel*>(QStringLiteral("serviceBusy"));
            shown << (line && line->isVisible() ? line->text() : QString());
            if (shown.size() == 1)
                saveShot(d, "dstrokes-busy.png");
        });
        m_state->setServiceHost(busy.host());
        control<QPushButton>(d, "Command4")->click();

        QCOMPARE(boxes(), QStringList{});
        QCOMPARE(control<QListWidget>(d, "list2")->count(), 3);
        // Exactly two requests: the one answered 503 and the retry that got the list.
        QCOMPARE(busy.requests(), 2);
        QVERIFY2(shown.size() >= 3, qPrintable(shown.join('\n')));
        QVERIFY2(shown.first().startsWith(QStringLiteral("The web service is busy. Trying again in ")),
                 qPrintable(shown.first()));
        // The first line also gives the time left before the program gives up, starting at 1.
        QVERIFY2(shown.first().contains(QStringLiteral("; giving up in 1")), qPrintable(shown.first()));
        // The second-to-last report says the retry is starting now, and the last one, after the
        // answer, finds no line shown.
        QVERIFY2(shown.at(shown.size() - 2).startsWith(QStringLiteral("The web service is busy. Trying again now;")),
                 qPrintable(shown.join('\n')));
        QCOMPARE(shown.last(), QString());
        // The busy label is removed from the window, not only hidden.
        QVERIFY(!d.findChild<QLabel*>(QStringLiteral("serviceBusy")));
    }

    // A download cut off says so and what it stored; "Download" then goes
    // on from there.
    void aDownloadCutOffSaysSoAndGoesOn()
    {
        QVERIFY(animate(*local("Zozazad.era"), *m_service->db, 1200));
        auto& d = static_cast<Dstrokes&>(m_windows->get<windows::AnimationDownloadWindow>());
        control<QPushButton>(d, "Command4")->click();
        // HalfAnswer hands out only part of the download answer, so the exchange breaks partway
        // through.
        FakeHttpServer cut(FakeHttpServer::Mode::HalfAnswer,
                           animationAnswer(*m_service->service, QStringLiteral("2000-01-02 00:00:00")));
        m_state->setServiceHost(cut.host());
        control<QPushButton>(d, "Command2")->click();
        QCOMPARE(boxes().size(), 1);
        const QString box = boxes().first();
        QVERIFY2(box.startsWith("The download stopped before its end: The web service's answer was cut off: "),
                 qPrintable(box));
        const qint64 stored =
            count(*local("Zozazad.era"), "SELECT count(*) FROM chinese WHERE strokeanimation IS NOT NULL");
        // Some but not all animations were stored before the cut, so the count in the box is
        // neither 0 nor 1200.
        QVERIFY(stored > 0 && stored < 1200);
        const QString told = QStringLiteral(" %1 new animations that came before were stored; press \"Download\" "
                                            "to go on from there.")
                                 .arg(stored);
        // The reason is a sentence of its own, ended before the count.
        QVERIFY2(box.endsWith(QStringLiteral(".") + told) && !box.contains(QStringLiteral(".."))
                     && !box.contains(QStringLiteral(": .")),
                 qPrintable(box));
        // The list still holds the 1200 listed characters and not "Downloaded", so Download can be
        // pressed again.
        QCOMPARE(control<QListWidget>(d, "list2")->count(), 1200);
        // The stamp moved past the animations stored before the cut, which is where the next
        // download starts.
        QVERIFY(setting("lastpost2") > QStringLiteral("2030-01-01 00:00:00"));
        QVERIFY(!QGuiApplication::overrideCursor());

        m_dialogs->boxes.clear();
        // Back on the real service, Download stores the rest without a box, ending at the same
        // count and stamp as an uncut download.
        m_state->setServiceHost(m_service->host());
        control<QPushButton>(d, "Command2")->click();
        QCOMPARE(boxes(), QStringList{});
        QCOMPARE(items(control<QListWidget>(d, "list2")), QStringList{"Downloaded"});
        QCOMPARE(count(*local("Zozazad.era"), "SELECT count(*) FROM chinese WHERE strokeanimation IS NOT NULL"), 1200);
        // stampOf(1199) is the stamp the fixture gives the last animation, the same value an uncut
        // download ends at in the next case.
        QCOMPARE(setting("lastpost2"), stampOf(1199));
    }

    // After a whole download, "Download" pressed again asks from the last
    // listing's place once more and is cut part way: it stores nothing twice
    // and the place kept stays, so the next listing offers nothing, as after
    // any whole download.
    void aSecondDownloadCutOffKeepsThePlace()
    {
        QVERIFY(animate(*local("Zozazad.era"), *m_service->db, 1200));
        auto& d = static_cast<Dstrokes&>(m_windows->get<windows::AnimationDownloadWindow>());
        auto* list = control<QListWidget>(d, "list2");
        control<QPushButton>(d, "Command4")->click();
        // A whole download over the real service, which ends with "Downloaded" and the last stamp.
        control<QPushButton>(d, "Command2")->click();
        QCOMPARE(items(list), QStringList{"Downloaded"});
        QCOMPARE(setting("lastpost2"), stampOf(1199));

        FakeHttpServer cut(FakeHttpServer::Mode::HalfAnswer,
                           animationAnswer(*m_service->service, QStringLiteral("2000-01-02 00:00:00")));
        m_state->setServiceHost(cut.host());
        // Download pressed again asks once more from the listing's place; the cut server answers
        // half of that request.
        control<QPushButton>(d, "Command2")->click();
        // A single request shows that the window did not retry by itself.
        QCOMPARE(cut.requests(), 1);
        QCOMPARE(boxes().size(), 1);
        QVERIFY2(boxes().first().startsWith("The download stopped before its end: ")
                     && boxes().first().contains(" 0 new animations that came before were stored"),
                 qPrintable(boxes().first()));
        // Nothing new was stored, so the kept stamp stays at stampOf(1199).
        QCOMPARE(setting("lastpost2"), stampOf(1199));

        m_dialogs->boxes.clear();
        m_state->setServiceHost(m_service->host());
        // With the stamp unchanged, a listing on the real service offers nothing.
        control<QPushButton>(d, "Command4")->click();
        QCOMPARE(items(list), QStringList{});
        QCOMPARE(boxes(), QStringList{" There are no new animations available"});
        QCOMPARE(count(*local("Zozazad.era"), "SELECT count(*) FROM chinese WHERE strokeanimation IS NOT NULL"), 1200);
        QCOMPARE(setting("lastpost2"), stampOf(1199));
    }

    void statisticsListTheContributors()
    {
        // Four rows, one with an empty maker. The total line counts 3, so the row with the empty
        // maker is left out of the ranking.
        central("INSERT INTO chinese (nummer, madeby) VALUES (1, 'Ann'), (2, 'Ann'), (3, 'Bo'), (4, '')");
        auto& stats = static_cast<FrmStats&>(m_windows->get<windows::ContributionStatsWindow>());
        control<QPushButton>(stats, "Command4")->click();
        const QStringList shown = items(control<QListWidget>(stats, "list2"));
        // Four lines: the total, the line after it, and one ranked line per named contributor with
        // the larger count first.
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.at(0), QStringLiteral("Total Number of aninmations in database= 3 out of 21204 possible"));
        QVERIFY(shown.at(2).startsWith("#1 : Ann     2 = 00"));
        QVERIFY(shown.at(3).startsWith("#2 : Bo     1 = 00"));
        // A second fetch adds another block of four lines below the first instead of replacing it.
        control<QPushButton>(stats, "Command4")->click(); // a second block below the first
        QCOMPARE(control<QListWidget>(stats, "list2")->count(), 8);
        stats.show();
        saveShot(stats, "frmstats.png");
    }

    // A long ranking (a contributor for each character that can have an
    // animation) says how far it has got while it arrives, below the lines
    // shown before; then the window holds the lines alone.
    void aLongRankingShowsHowFarItHasGot()
    {
        // 3000 contributors with one row each, enough for the ranking answer to span many paced
        // chunks.
        constexpr int kContributors = 3000;
        central(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO chinese (nummer, madeby) SELECT i, 'contributor' || i FROM n")
                    .arg(kContributors));
        auto& stats = static_cast<FrmStats&>(m_windows->get<windows::ContributionStatsWindow>());
        auto* list = control<QListWidget>(stats, "list2");
        stats.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stats));
        // The ranking statement is run on the service directly, and its SOAP answer body is handed
        // to the paced server.
        const std::optional<webservice::ServiceStatement> ranking =
            webservice::serviceStatement(webservice::Shape::AnimationRanking, {});
        const service::SoapAnswer answer =
            m_service->service->handle(servicetest::envelope({ranking->text()}), webservice::protocol::kSoapAction);
        // The same answer stands in for the total, whose first field it reads.
        FakeHttpServer paced(FakeHttpServer::Mode::Paced, FakeHttpServer::http(200, answer.body));
        paced.setPace(8 * 1024, 20);
        QStringList shown;
        // Records the list's last line at each chunk, where the progress line is added below what
        // was shown before; an empty list records an empty string.
        paced.sent = [&](qsizetype) {
            shown << (list->count() > 0 ? list->item(list->count() - 1)->text() : QString());
        };
        m_state->setServiceHost(paced.host());
        control<QPushButton>(stats, "Command4")->click();

        // As with two contributors and four lines, 3000 contributors give 3002 lines, with the
        // last one ranked #3000.
        QCOMPARE(list->count(), kContributors + 2);
        QVERIFY(
            list->item(list->count() - 1)->text().startsWith(QStringLiteral("#%1 : contributor").arg(kContributors)));
        QVERIFY2(shown.size() > 5, qPrintable(shown.join('\n')));
        const QString halfway = shown.at(shown.size() / 2);
        // The second field of the "Fetching:" line counts the contributors so far; it must lie
        // strictly between none and all.
        const int contributors = halfway.section(' ', 1, 1).toInt();
        QVERIFY2(halfway.startsWith("Fetching: ") && contributors > 0 && contributors < kContributors,
                 qPrintable(halfway));
    }

    void newWordEntryFetchesTypesUploadsAndDeletes()
    {
        // Ids above anything else on the service, fetched in id order by Download word and Next.
        central("INSERT INTO missingwords (id, word) VALUES (40000, 'eat'), (40001, 'teapot')");
        // The traditional tables are loaded first, so the checks below show that opening the form
        // switched them.
        input::characterIndex().LoadTraditionalTables();
        auto& form = static_cast<Form2&>(m_windows->get<windows::NewWordEntryWindow>());
        // Its load switches the whole program to the simplified set.
        QVERIFY(!input::characterIndex().CharTable(0).isEmpty());
        // Index 7335 is empty once the simplified set is loaded.
        QCOMPARE(input::characterIndex().CharTable(7335), QString());
        QLineEdit* txtenter = control<QLineEdit>(form, "Txtenter");
        QLineEdit* textBox1 = control<QLineEdit>(form, "TextBox1");
        QLineEdit* textBox3 = control<QLineEdit>(form, "TextBox3");
        QLineEdit* text1 = control<QLineEdit>(form, "Text1");
        QLineEdit* text2 = control<QLineEdit>(form, "Text2");
        // The box of character codes exists on the form but is not shown.
        QVERIFY(!textBox3->isVisibleTo(&form));

        // "Command1" fetches the first missing word and is then disabled.
        control<QPushButton>(form, "Command1")->click();
        QVERIFY(!control<QPushButton>(form, "Command1")->isEnabled());
        QCOMPARE(text1->text(), QStringLiteral("eat")); // "to eat" ends with it
        QCOMPARE(form.MissingWordId(), 40000);
        // The dictionary already holds a translation ending in "eat", so a box warns that the word
        // exists; it is still shown for entry.
        QCOMPARE(boxes(), QStringList{"Word exist in database!"});
        control<QPushButton>(form, "Command4")->click();
        QCOMPARE(text1->text(), QStringLiteral("teapot"));
        QCOMPARE(form.MissingWordId(), 40001);
        // "teapot" matches no dictionary entry, so no further box is added.
        QCOMPARE(boxes().size(), 1);
        control<QPushButton>(form, "Command4")->click(); // no further word: both stay
        QCOMPARE(form.MissingWordId(), 40001);

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        txtenter->setFocus();
        // Typed into the box: "a" then Space takes the first candidate, 阿;
        // "shu" and the candidate of 书 takes its traditional form 書.
        QTest::keyClicks(txtenter, "a" + choiceKey("a", QStringLiteral("阿")));
        QCOMPARE(textBox1->text(), QStringLiteral("阿"));
        QCOMPARE(textBox3->text(), QStringLiteral("&H963F"));
        QTest::keyClicks(txtenter, "shu" + choiceKey("shu", QStringLiteral("书")));
        QCOMPARE(textBox1->text(), QStringLiteral("阿書"));
        QCOMPARE(textBox3->text(), QStringLiteral("&H963F&H66F8"));
        // One Backspace takes back the last character and its code together.
        QTest::keyClick(txtenter, Qt::Key_Backspace);
        QCOMPARE(textBox1->text(), QStringLiteral("阿"));
        QCOMPARE(textBox3->text(), QStringLiteral("&H963F"));
        QTest::keyClicks(txtenter, "yi" + choiceKey("yi", QStringLiteral("一")));
        QCOMPARE(textBox3->text(), QStringLiteral("&H963F&H4E00"));
        // Neither Return nor a comma adds a character or a code.
        QTest::keyClick(txtenter, Qt::Key_Return); // adds nothing here
        QTest::keyClick(txtenter, Qt::Key_Comma);
        QCOMPARE(textBox3->text(), QStringLiteral("&H963F&H4E00"));

        // The translations split at ';': "a one", " first" and a trailing empty part are stored as
        // three rows, with the leading space kept.
        text1->setText("a one; first;");
        text2->setText("a1 yi1");
        saveShot(form, "form2-typed.png");
        // "Command2" uploads the word. Success re-enables Download word and empties the
        // characters, codes, translations and pinyin.
        control<QPushButton>(form, "Command2")->click();
        QCOMPARE(boxes().last(), QStringLiteral("Your words has been send"));
        QVERIFY(control<QPushButton>(form, "Command1")->isEnabled());
        for (QLineEdit* box : {textBox1, textBox3, text1, text2})
            QCOMPARE(box->text(), QString());
        QVariant wordId;
        {
            QSqlQuery word = m_service->db->run("SELECT id, chinese, pinyin FROM newchinese");
            QVERIFY(word.next());
            wordId = word.value(0);
            QCOMPARE(word.value(1).toString(), QStringLiteral("&H963F&H4E00"));
            QCOMPARE(word.value(2).toString(), QStringLiteral("a1 yi1"));
            QVERIFY(!word.next());
        }
        // Ordered by rowid, the translations come back in the order they were sent.
        QSqlQuery tr = m_service->db->run("SELECT transls FROM newtransl WHERE chinaid = ? ORDER BY rowid", {wordId});
        QStringList translations;
        while (tr.next())
            translations << tr.value(0).toString();
        QCOMPARE(translations, (QStringList{"a one", " first", ""}));
        // The upload also deletes the missing word shown when it was pressed, 40001.
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM missingwords WHERE id = 40001"), 0);

        // Delete this word: by the id shown, the typed characters stay.
        central("INSERT INTO missingwords (id, word) VALUES (40002, 'tea')");
        control<QPushButton>(form, "Command4")->click();
        QCOMPARE(form.MissingWordId(), 40002);
        QTest::keyClicks(txtenter, "a" + choiceKey("a", QStringLiteral("阿")));
        // "Command3" deletes the missing word by the id shown and clears the translation box, but
        // leaves the typed characters.
        control<QPushButton>(form, "Command3")->click();
        QCOMPARE(boxes().last(), QStringLiteral("The word has been deleted"));
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM missingwords WHERE id = 40002"), 0);
        QCOMPARE(text1->text(), QString());
        QCOMPARE(textBox1->text(), QStringLiteral("阿"));
    }

    // An upload cut after the service stored a request of it, before its
    // answer came back (a proxy passes the request on and drops the answer),
    // then "Upload" again. While the characters and pinyin are those sent,
    // the word is completed: its translations are read by its id and only
    // those not there are sent. After another missing word, its deletion,
    // other characters or pinyin, or the window opened anew, a new word goes,
    // and so it does when the word's own answer was lost.
    void anUploadTriedAgainAfterACutAddsNothingTwice_data()
    {
        // The upload's request whose answer is lost: 1 the word, 2 to 4 its
        // translations, 5 the missing word's deletion.
        QTest::addColumn<int>("cut");
        // Which of the named actions runs between the cut upload and the retry; an empty string
        // means none.
        QTest::addColumn<QString>("between"); // what she does before "Upload" again
        QTest::addColumn<int>("words");       // on the service in the end
        QTest::addColumn<QString>("told");    // the box of the upload tried again
        const QString sent = QStringLiteral("Your words has been send");
        const QString one = sent
                            + "\n\nThe word was already on the service from your last upload, with 2 of its 3 "
                              "translations, so it was not sent again: only the missing one was sent now.";
        // Cut at request 2: the first translation reached the service but its answer was lost. The
        // service then holds 1 of 3, and the retry sends the other 2.
        QTest::newRow("first translation lost")
            << 2 << "" << 1
            << sent
                   + "\n\nThe word was already on the service from your last upload, with 1 of its 3 translations, "
                     "so it was not sent again: only the 2 missing ones were sent now.";
        QTest::newRow("second translation lost") << 3 << "" << 1 << one;
        const QString all = sent
                            + "\n\nThe word and all 3 of its translations were already on the service from your "
                              "last upload, so none of them was sent again.";
        QTest::newRow("last translation lost") << 4 << "" << 1 << all;
        QTest::newRow("deletion lost") << 5 << "" << 1 << all;
        // Before the real retry, one extra "Upload" loses the answer of its first request, the
        // reading of the translations, so it sends nothing; the retry after it still completes the
        // word.
        QTest::newRow("reading of the translations lost, then again") << 3 << "reading lost" << 1 << one;
        QTest::newRow("a character typed and taken back") << 3 << "character and Backspace" << 1 << one;
        QTest::newRow("pinyin typed and taken back") << 3 << "pinyin and Backspace" << 1 << one;
        // Cut at request 1: the word reached the service but its id never came back, so the retry
        // makes a second word.
        QTest::newRow("the word's own answer lost") << 1 << "" << 2 << sent;
        QTest::newRow("a character added by the input method") << 3 << "character" << 2 << sent;
        QTest::newRow("pinyin typed") << 3 << "pinyin typed" << 2 << sent;
        QTest::newRow("pinyin pasted") << 3 << "pinyin pasted" << 2 << sent;
        QTest::newRow("pinyin from the platform's input method") << 3 << "pinyin committed" << 2 << sent;
        QTest::newRow("Next") << 3 << "Next" << 2 << sent;
        QTest::newRow("Download word") << 3 << "Download word" << 2 << sent;
        QTest::newRow("Delete this word") << 3 << "Delete this word" << 2 << sent;
        QTest::newRow("the window closed and opened") << 3 << "reopened" << 2 << sent;
    }
    void anUploadTriedAgainAfterACutAddsNothingTwice()
    {
        QFETCH(int, cut);
        QFETCH(QString, between);
        QFETCH(int, words);
        QFETCH(QString, told);
        central("INSERT INTO missingwords (id, word) VALUES (5, 'one'), (6, 'two')");
        const QStringList translations{"one", " two", " three"};
        // The running number of the request whose answer the proxy drops; 0 drops none.
        int lost = 0; // the request through the proxy whose answer is dropped
        // Drops only the request whose running number, counted over every request through the
        // proxy, equals lost; every other request passes.
        ClosingProxy proxy(m_service->port(), [&lost](int, int inAll) {
            return inAll == lost ? ClosingProxy::Fate::Unanswered : ClosingProxy::Fate::Pass;
        });
        auto* form = &static_cast<Form2&>(m_windows->get<windows::NewWordEntryWindow>());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        control<QPushButton>(*form, "Command1")->click();
        QCOMPARE(form->MissingWordId(), 5);
        // Optionally types 阿, then sets the three translations joined by ';' and the pinyin "a1".
        // The form is captured by reference so that a reopened window is the one filled.
        const auto fill = [&form, &translations](bool characters) {
            if (characters) {
                QLineEdit* txtenter = control<QLineEdit>(*form, "Txtenter");
                txtenter->setFocus();
                QTest::keyClicks(txtenter, "a" + choiceKey("a", QStringLiteral("阿")));
            }
            control<QLineEdit>(*form, "Text1")->setText(translations.join(';'));
            control<QLineEdit>(*form, "Text2")->setText("a1");
        };
        fill(true);
        const auto upload = [&form] { control<QPushButton>(*form, "Command2")->click(); };

        m_state->setServiceHost(proxy.host());
        // The proxy saw exactly cut requests, so the upload stopped at the one whose answer was
        // lost.
        lost = cut;
        upload();
        QCOMPARE(proxy.requests(), cut);
        QVERIFY2(boxes().last().startsWith(" Something went wrong "), qPrintable(boxes().last()));
        // Once the word is known to be there, she is told how to go on.
        QCOMPARE(boxes().last().contains("Press \"Upload\" again"), cut > 1);

        QLineEdit* txtenter = control<QLineEdit>(*form, "Txtenter");
        QLineEdit* text2 = control<QLineEdit>(*form, "Text2");
        txtenter->setFocus();
        if (between == "reading lost") {
            // Drops the very next request, the first one the extra upload makes.
            lost = proxy.requests() + 1;
            upload();
            QVERIFY2(boxes().last().contains("could not be read, so nothing was sent"), qPrintable(boxes().last()));
            // The extra upload made exactly one request, the lost one, and stopped.
            QCOMPARE(proxy.requests(), cut + 1);
        } else if (between == "character and Backspace") {
            QTest::keyClicks(txtenter, "yi" + choiceKey("yi", QStringLiteral("一")));
            QCOMPARE(control<QLineEdit>(*form, "TextBox1")->text(), QStringLiteral("阿一"));
            QTest::keyClick(txtenter, Qt::Key_Backspace);
        } else if (between == "character") {
            QTest::keyClicks(txtenter, "yi" + choiceKey("yi", QStringLiteral("一")));
        } else if (between == "pinyin and Backspace" || between == "pinyin typed") {
            text2->setFocus();
            text2->end(false);
            // The tone key is appended at the end of "a1"; in the Backspace row it is taken back,
            // leaving the pinyin as sent.
            QTest::keyClick(text2, Qt::Key_4);
            if (between == "pinyin and Backspace")
                QTest::keyClick(text2, Qt::Key_Backspace);
        } else if (between == "pinyin pasted") {
            // Pasting "a4" replaces the whole selected pinyin.
            QGuiApplication::clipboard()->setText(QStringLiteral("a4"));
            text2->selectAll();
            text2->paste();
        } else if (between == "pinyin committed") {
            text2->setFocus();
            // A commit string sent as an input method event reaches the box the way a platform
            // input method would, without key events.
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("4"));
            QCoreApplication::sendEvent(text2, &commit);
        } else if (between == "Next" || between == "Download word") {
            // These actions exchange with the service themselves, so they must use the real
            // service, not the proxy.
            m_state->setServiceHost(m_service->host());
            control<QPushButton>(*form, between == "Next" ? "Command4" : "Command1")->click();
            fill(false);
        } else if (between == "Delete this word") {
            control<QPushButton>(*form, "Command3")->click();
            fill(false);
        } else if (between == "reopened") {
            form->close();
            // The form is looked up again after closing, and every lambda holds the pointer by
            // reference, so the rest of the case uses the form the registry gives now.
            form = &static_cast<Form2&>(m_windows->get<windows::NewWordEntryWindow>());
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            fill(true);
        }
        // Every row reaches the retry with the same translations in the box, so any difference in
        // the result comes from what the window remembers.
        QCOMPARE(control<QLineEdit>(*form, "Text1")->text(), translations.join(';'));
        m_state->setServiceHost(proxy.host());
        // No answer is dropped on the retry.
        lost = 0;
        upload();

        // Each word holds each of its translations once; the first holds
        // those that reached the service before the cut, or all of them.
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM newchinese"), words);
        QSqlQuery ids = m_service->db->run("SELECT id FROM newchinese ORDER BY id");
        QList<QStringList> held;
        while (ids.next()) {
            QSqlQuery tr =
                m_service->db->run("SELECT transls FROM newtransl WHERE chinaid = ? ORDER BY rowid", {ids.value(0)});
            held << QStringList();
            while (tr.next())
                held.last() << tr.value(0).toString();
        }
        // The newest word holds all three translations, each exactly once.
        QCOMPARE(held.last(), translations);
        // With two words, the first keeps only what reached the service before the cut: cut − 1
        // translations, clamped to 0 to 3. Cut 3 gives "one" and " two"; cut 1 gives none.
        if (words == 2)
            QCOMPARE(held.first(), translations.first(std::clamp(cut - 1, 0, 3)));
        // Her upload answers the missing word shown when she pressed it
        // (none in a window opened anew).
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM missingwords WHERE id = 5"),
                 between == "Next" || between == "reopened" ? 1 : 0);
        QCOMPARE(boxes().last(), told);
        // After the successful retry the characters and the pinyin are cleared.
        for (QLineEdit* box : {control<QLineEdit>(*form, "TextBox1"), control<QLineEdit>(*form, "Text2")})
            QCOMPARE(box->text(), QString());
    }

    void bulkUploadWalksTheCollectionAndSendsTheChosenPage()
    {
        {
            // Three collection entries: 11 holds kPage with an extra "</td>", 12 holds text that
            // is no page, and 13 holds kPage. The handle closes at the end of the block, before
            // the form opens the file.
            const platform::Schema schema = StrokeCollection::schema();
            auto entries = platform::Database::open(m_folder->filePath("strokeorder.mdb"), &schema);
            QVERIFY(entries);
            QVERIFY(entries
                        ->run("INSERT INTO entries (id, transl, pinyin, cordinates) VALUES (11, 'one', 'yi1', ?), "
                              "(12, 'a single;prefix ', 'yi1', 'no page'), (13, 'x; a', 'a1', ?)",
                              {kPage + "</td>", kPage})
                        .isActive());
        }
        // Service characters at 19968 and the one paired with &H963F, the only two an update can
        // reach.
        central("INSERT INTO chinese (chineseid, nummer) VALUES (1, 19968), (2, -27073)");
        auto& form = static_cast<Form1&>(m_windows->get<windows::BulkAnimationUploadWindow>());
        QCOMPARE(form.windowTitle(), QStringLiteral("Form1"));
        // "Command1" loads the first entry and matches its translation to a character.
        control<QPushButton>(form, "Command1")->click();
        QCOMPARE(control<QLineEdit>(form, "Text1")->text(), QStringLiteral("one"));
        // Text2 holds the query the match used, ending in the translation it compared.
        QVERIFY(control<QLineEdit>(form, "Text2")->text().endsWith("and transl.transls ='one'"));
        QCOMPARE(control<QLineEdit>(form, "TextBox1")->text(), QStringLiteral("一"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Form1"));
        // The page file holds the entry's text as stored, extra "</td>" included, plus CRLF.
        QCOMPARE(strokes::readPageFile(folder()).value_or(""), kPage + "</td>\r\n"); // as stored
        QCOMPARE(control<strokes::StrokePlayer>(form, "Browser")->strokeData().text(),
                 strokes::AnimationPage::read(kPage)->text());

        // "Command4" is Update. It sends the page without a box, and the service stores it with
        // one trailing space.
        control<QPushButton>(form, "Command4")->click();
        QCOMPARE(boxes(), QStringList{});
        QSqlQuery q = m_service->db->run("SELECT madeby, strokes FROM chinese WHERE nummer = 19968");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Penwright"));
        QCOMPARE(q.value(1).toString(), kPage + " ");

        // Entry 12's first ';' part, "a single", is a translation of character 3, so the match
        // gives 19968 with pinyin yi1.
        control<QPushButton>(form, "Command2")->click(); // first part "a single"
        QCOMPARE(control<QLineEdit>(form, "Text2")->text(), QStringLiteral("yi1"));
        QCOMPARE(control<QLineEdit>(form, "Text3")->text(), QStringLiteral("19968"));
        // The title holds the current entry's id.
        QCOMPARE(form.windowTitle(), QStringLiteral("12"));
        control<QPushButton>(form, "Command4")->click(); // "no page" is no stroke page: not sent
        QCOMPARE(boxes().size(), 1);
        QVERIFY(boxes().last().startsWith(" Something went wrong and your animations is not send. Try again"));

        // "Command5" searches the translation prefix in Text4; "pref" finds the character
        // translated "prefix".
        control<QLineEdit>(form, "Text4")->setText("pref");
        control<QPushButton>(form, "Command5")->click();
        QCOMPARE(control<QLineEdit>(form, "Text3")->text(), QStringLiteral("-27073"));
        // "Command3" steps to the next match, and there is none after the only one.
        control<QPushButton>(form, "Command3")->click(); // past the last match: unchanged
        QCOMPARE(control<QLineEdit>(form, "Text3")->text(), QStringLiteral("-27073"));
        // Characters whose pinyin contains "1": Command9 and Command8 step between yi1 and a1.
        control<QLineEdit>(form, "Text6")->setText("1"); // yi1, then a1
        control<QPushButton>(form, "Command9")->click();
        QCOMPARE(control<QLineEdit>(form, "Text3")->text(), QStringLiteral("19968"));
        control<QPushButton>(form, "Command8")->click();
        QCOMPARE(control<QLineEdit>(form, "Text3")->text(), QStringLiteral("-27073"));

        // Text5 is the number of entries Command7 steps; text that is not a number leaves the
        // entry where it is.
        control<QLineEdit>(form, "Text5")->setText("Text5"); // no number: no step
        control<QPushButton>(form, "Command7")->click();
        QCOMPARE(form.windowTitle(), QStringLiteral("12"));
        control<QLineEdit>(form, "Text5")->setText("1"); // to entry 13, pinyin containing "a"
        control<QPushButton>(form, "Command7")->click();
        QCOMPARE(form.windowTitle(), QStringLiteral("13"));
        QCOMPARE(control<QLineEdit>(form, "Text3")->text(), QStringLiteral("-27073"));
        form.show();
        saveShot(form, "form1-walked.png");
        // Stepping past the last entry leaves title and boxes as they were, but empties the page
        // file.
        control<QPushButton>(form, "Command2")->click(); // past the last entry: boxes stay, the preview empties
        QCOMPARE(form.windowTitle(), QStringLiteral("13"));
        QCOMPARE(control<QLineEdit>(form, "Text1")->text(), QStringLiteral("x; a"));
        QCOMPARE(strokes::readPageFile(folder()).value_or("<none>"), QString());
    }

    // An entry whose match finds nothing never sends the previous entry's
    // character: the boxes empty and "Update" refuses.
    void bulkUploadNeverPairsAPageWithAnEarlierEntrysCharacter()
    {
        {
            // Entry 12's translation has no ';' part, so matching it finds no character.
            const platform::Schema schema = StrokeCollection::schema();
            auto entries = platform::Database::open(m_folder->filePath("strokeorder.mdb"), &schema);
            QVERIFY(entries
                        ->run("INSERT INTO entries (id, transl, pinyin, cordinates) VALUES (11, 'one', 'yi1', ?), "
                              "(12, 'no second part', 'x', ?)",
                              {kPage, kPage})
                        .isActive());
        }
        central("INSERT INTO chinese (chineseid, nummer) VALUES (1, 19968)");
        auto& form = static_cast<Form1&>(m_windows->get<windows::BulkAnimationUploadWindow>());
        control<QPushButton>(form, "Command1")->click();
        QCOMPARE(control<QLineEdit>(form, "TextBox1")->text(), QStringLiteral("一"));
        control<QLineEdit>(form, "Text5")->setText("1"); // entry 12 has no ";" part to match on
        control<QPushButton>(form, "Command7")->click();
        QCOMPARE(form.windowTitle(), QStringLiteral("12"));
        // The character and number boxes empty instead of keeping entry 11's values.
        QCOMPARE(control<QLineEdit>(form, "TextBox1")->text(), QString());
        QCOMPARE(control<QLineEdit>(form, "Text3")->text(), QString());
        // With no character, Update refuses with the failure box and sends nothing.
        control<QPushButton>(form, "Command4")->click();
        QCOMPARE(boxes(), QStringList{" Something went wrong and your animations is not send. Try again"});
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM chinese WHERE strokes IS NOT NULL"), 0);
    }

    // A refusal or an answer from outside reaches the box as text the box
    // can show: the fault's own words, at most 300 characters of them.
    void bulkUploadShowsTheServicesRefusalCut_data()
    {
        // Each row gives the raw HTTP answer and the text the box must end with.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("quoted");
        const QString refusal = QStringLiteral("<b>Refused</b>: another contributor animated this character.");
        QTest::newRow("refusal") << FakeHttpServer::http(500, service::GetDataService::fault("Server", refusal).body)
                                 << refusal;
        // 400 'z's push the fault past the limit; the expected tail is its first 300 characters
        // followed by U+2026.
        const QString markup =
            QStringLiteral("<h1>Refused</h1><a href='http://evil.example/'>see</a>") + QString(400, QLatin1Char('z'));
        QTest::newRow("long markup fault")
            << FakeHttpServer::http(500, service::GetDataService::fault("Server", markup).body)
            << markup.left(300) + QChar(0x2026);
        // A 200 answer that is no SOAP at all: "<html><body>Sign in" is 19 characters, so 281 'p's
        // bring the quote to 300, then the ellipsis.
        QTest::newRow("512 KB page answered with 200")
            << FakeHttpServer::http(200, "<html><body>Sign in" + QByteArray(512 * 1024, 'p'))
            << QStringLiteral("<html><body>Sign in") + QString(281, QLatin1Char('p')) + QChar(0x2026);
    }
    void bulkUploadShowsTheServicesRefusalCut()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, quoted);
        {
            const platform::Schema schema = StrokeCollection::schema();
            auto entries = platform::Database::open(m_folder->filePath("strokeorder.mdb"), &schema);
            QVERIFY(entries->run("INSERT INTO entries (transl, pinyin, cordinates) VALUES ('one', 'yi1', ?)", {kPage})
                        .isActive());
        }
        auto& form = static_cast<Form1&>(m_windows->get<windows::BulkAnimationUploadWindow>());
        control<QPushButton>(form, "Command1")->click();
        FakeHttpServer fake;
        fake.setAnswer(answer);
        m_state->setServiceHost(fake.host());
        control<QPushButton>(form, "Command4")->click();
        QCOMPARE(boxes().size(), 1);
        const QString box = boxes().first();
        QVERIFY2(box.startsWith(" Something went wrong and your animations is not send. Try again"), qPrintable(box));
        QVERIFY2(box.endsWith(quoted), qPrintable(box));
        // The whole box, prefix included, stays under 500 characters, even for the half-megabyte
        // page.
        QVERIFY2(box.size() < 500, qPrintable(box));
    }

    void bulkUploadMakesAnEmptyCollectionWhenMissing()
    {
        auto& form = static_cast<Form1&>(m_windows->get<windows::BulkAnimationUploadWindow>());
        control<QPushButton>(form, "Command1")->click();
        // Download word with no collection file creates an empty one.
        QVERIFY(QFile::exists(m_folder->filePath("strokeorder.mdb")));
        QCOMPARE(count(*local("strokeorder.mdb"), "SELECT count(*) FROM entries"), 0);
        // With no entry loaded, Update fails with the generic box.
        control<QPushButton>(form, "Command4")->click();
        QCOMPARE(boxes(), QStringList{" Something went wrong and your animations is not send. Try again"});
    }

    // Each window's exchange against a service that is gone, faults or
    // answers garbage: it stops, says so (the statistics quietly), and
    // changes no file, setting or database here.
    void failuresChangeNothing_data()
    {
        // Failures 0, 1 and 2 are a stopped server, a SOAP fault and a 200 answer that is not what
        // was asked. With ten actions this gives 30 rows.
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("action");
        const char* failures[] = {"stopped", "fault", "garbage"};
        const QStringList actions{"Nots Send", "Nots Connect", "Nots Download", "Dstrokes Connect", "Dstrokes Download",
                                  "FrmStats",  "Form2 Next",   "Form2 Upload",  "Form2 Delete",     "Form1 Update"};
        for (int f = 0; f < 3; ++f)
            for (const QString& a : actions)
                QTest::addRow("%s, %s", failures[f], qPrintable(a)) << f << a;
    }
    void failuresChangeNothing()
    {
        QFETCH(int, failure);
        QFETCH(QString, action);
        // Something for each window to act on: one missing word in the file, one new word, one
        // uploaded animation with its maker, one missing word on the service and one collection
        // entry.
        QVERIFY(MissingWordsFile::append(folder(), "apple"));
        central("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (7, '&H4E00', 'yi1', '2030-01-01 "
                "00:00:00')");
        central(QStringLiteral("INSERT INTO chinese (chineseid, nummer, uploaded, strokes, madeby) VALUES "
                               "(1, 19968, '2030-01-01 00:00:00', '%1', 'Ann')")
                    .arg(QString(kPage).replace("'", "''")));
        central("INSERT INTO missingwords (id, word) VALUES (3, 'eat')");
        {
            const platform::Schema schema = StrokeCollection::schema();
            auto entries = platform::Database::open(m_folder->filePath("strokeorder.mdb"), &schema);
            QVERIFY(entries->run("INSERT INTO entries (transl, pinyin, cordinates) VALUES ('one', 'yi1', ?)", {kPage})
                        .isActive());
        }
        auto& nots = static_cast<Nots&>(m_windows->get<windows::MissingWordsWindow>());
        auto& dstrokes = static_cast<Dstrokes&>(m_windows->get<windows::AnimationDownloadWindow>());
        auto& stats = static_cast<FrmStats&>(m_windows->get<windows::ContributionStatsWindow>());
        auto& form2 = static_cast<Form2&>(m_windows->get<windows::NewWordEntryWindow>());
        auto& form1 = static_cast<Form1&>(m_windows->get<windows::BulkAnimationUploadWindow>());
        // What the actions need from a working service first.
        control<QPushButton>(nots, "Command4")->click();
        control<QPushButton>(dstrokes, "Command4")->click();
        control<QPushButton>(form2, "Command1")->click();
        control<QPushButton>(form1, "Command1")->click();
        QCOMPARE(items(control<QListView>(nots, "list2")).size(), 1);
        QCOMPARE(control<QListWidget>(dstrokes, "list2")->count(), 1);
        QCOMPARE(form2.MissingWordId(), 3);
        QCOMPARE(control<QLineEdit>(form1, "TextBox1")->text(), QStringLiteral("一"));
        m_dialogs->boxes.clear();
        // The file's bytes before the failure, compared byte for byte at the end.
        const QByteArray fileBefore = fileBytes(m_folder->filePath("text.txt"));

        FakeHttpServer fake;
        if (failure == 0) {
            // Dropping the loopback server leaves the host pointing at a port with no listener.
            m_service->server.reset(); // nothing listens there any more
        } else {
            fake.setAnswer(failure == 1
                               ? FakeHttpServer::http(500, service::GetDataService::fault("Server", "broken").body)
                               : FakeHttpServer::http(200, "<soap:Envelope>not what was asked"));
            m_state->setServiceHost(fake.host());
        }
        // Form2 gets a translation, pinyin and code, so its Upload has a whole word to send when
        // it fails.
        control<QLineEdit>(form2, "Text1")->setText("one");
        control<QLineEdit>(form2, "Text2")->setText("yi1");
        control<QLineEdit>(form2, "TextBox3")->setText("&H4E00");
        // The ranking list's text before the failure. A failed fetch must leave it exactly as it
        // was.
        const QString statsBefore = items(control<QListWidget>(stats, "list2")).join('\n');

        if (action == "Nots Send")
            control<QPushButton>(nots, "Command1")->click();
        else if (action == "Nots Connect")
            control<QPushButton>(nots, "Command4")->click();
        else if (action == "Nots Download")
            control<QPushButton>(nots, "Command2")->click();
        else if (action == "Dstrokes Connect")
            control<QPushButton>(dstrokes, "Command4")->click();
        else if (action == "Dstrokes Download")
            control<QPushButton>(dstrokes, "Command2")->click();
        else if (action == "FrmStats")
            control<QPushButton>(stats, "Command4")->click();
        else if (action == "Form2 Next")
            control<QPushButton>(form2, "Command4")->click();
        else if (action == "Form2 Upload")
            control<QPushButton>(form2, "Command2")->click();
        else if (action == "Form2 Delete")
            control<QPushButton>(form2, "Command3")->click();
        else if (action == "Form1 Update")
            control<QPushButton>(form1, "Command4")->click();

        // The statistics window fails without a box; every other window shows exactly one box, and
        // none of them begins with a success message.
        if (action == "FrmStats") {
            QCOMPARE(boxes(), QStringList{});
            QCOMPARE(items(control<QListWidget>(stats, "list2")).join('\n'), statsBefore);
        } else {
            QCOMPARE(boxes().size(), 1);
            for (const char* success :
                 {"Upload complete", "Download complete", "Your words has been send", "The word has been deleted"})
                QVERIFY(!boxes().first().startsWith(QLatin1String(success)));
        }
        // Whatever failed, the file, the missing-word list, both stamps, the dictionary row count,
        // the stored animations and the form's missing word are unchanged, and no busy cursor is
        // left.
        QCOMPARE(fileBytes(m_folder->filePath("text.txt")), fileBefore);
        QCOMPARE(control<QListWidget>(nots, "List1")->count(), 1);
        QCOMPARE(setting("lastpost"), QStringLiteral("2000-01-01 00:00:00"));
        QCOMPARE(setting("lastpost2"), QStringLiteral("2000-01-02 00:00:00"));
        QCOMPARE(count(*local("kinesiskBIG5kod.mdb"), "SELECT count(*) FROM chinese"), 1);
        QCOMPARE(count(*local("Zozazad.era"), "SELECT count(*) FROM chinese WHERE strokeanimation IS NOT NULL"), 0);
        QVERIFY(!items(control<QListWidget>(dstrokes, "list2")).contains("Downloaded"));
        QCOMPARE(form2.MissingWordId(), 3);
        QCOMPARE(control<QLineEdit>(form2, "Text1")->text(), QStringLiteral("one"));
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

int main(int argc, char** argv)
{
    // Runs every case of the class headless and returns Qt Test's result as the exit code.
    return testsupport::runHeadless<TestExchangeWindows>(argc, argv);
}

#include "windows_test.moc"
