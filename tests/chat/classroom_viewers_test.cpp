// The list viewer and the student records viewer on a program folder of
// their own: what they list, the lists made and removed, the chosen list
// reaching an open server window only, and the report with its PDF and
// print going through the dialogs.
#include "ViewerTestSupport.h"

#include "chat/classroom/ListStore.h"
#include "chat/classroom/StudentStore.h"
#include "chat/classroom/ui/ReportPages.h"
#include "chat/classroom/ui/rptTest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace chat::classroom;
using testsupport::control;
using viewertest::nodes;
using viewertest::RecordingServerWindow;
using viewertest::Viewers;

namespace {

// Reads each column's header label in column order, so a test can check a view's columns with one
// list comparison.
QStringList headers(const QTreeWidget* view)
{
    QStringList out;
    for (int i = 0; i < view->columnCount(); ++i)
        out << view->headerItem()->text(i);
    return out;
}

// Collects the combo box entries in the order the viewer put them there, so the expected lists
// below also check that order.
QStringList items(const QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// Sets the current item and also emits itemClicked, so a viewer that reads the current item and
// one that reacts to the click both see the choice. The ASSERT fails when the text matches no node
// or more than one. In a void helper it only returns from the helper, and the calling test goes
// on.
void clickNode(QTreeWidget* tree, const QString& text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    tree->setCurrentItem(found.first());
    emit tree->itemClicked(found.first(), 0);
}

// Finds the menu action by its object name and returns null when no action has that name.
QAction* menuItem(QWidget& window, const char* name)
{
    return window.findChild<QAction*>(QLatin1String(name));
}

// ---- list viewer

class ListViewerTest : public ::testing::Test {
protected:
    // Builds the list database before any viewer opens it: two lists made through the store beside
    // List1, which the tests expect the new store to hold. Then three rows go into Verbs straight
    // through a database connection. The Pinyin value carries blanks on both sides so the viewer's
    // trimming can be checked, and each translation is bound as a parameter.
    void SetUp() override
    {
        auto store = ListStore::open(m_v.dir.filePath("vivovarivedovi.mdb"));
        ASSERT_TRUE(store && store->createList("Verbs") && store->createList("Animals"));
        // A second connection on the same file, found through store->path(), while the store
        // itself is still open.
        auto db = platform::Database::open(store->path(), nullptr);
        for (const char* word : {"one", "two", "three"})
            ASSERT_TRUE(db->run("INSERT INTO \"Verbs\" (Chinese, Pinyin, Translations) VALUES ('20320:', ' ni3 ', ?)",
                                {QString::fromLatin1(word)})
                            .isActive());
    }
    // Holds the folder, the recorded message boxes and file answers, and the window registry that
    // every viewer window in a test shares.
    Viewers m_v;
};

TEST_F(ListViewerTest, ListsEveryListAndShowsTheFirstOnesRows)
{
    frmTrace& w = m_v.lists();
    auto* path = control<QLabel>(w, "Label3");
    auto* rows = control<QTreeWidget>(w, "lvwFields");
    auto* tables = control<QTreeWidget>(w, "tvwTables");
    EXPECT_EQ(w.windowTitle(), "List Viewer");
    // The expected order puts List1 first, then the two lists in the order SetUp made them.
    EXPECT_EQ(nodes(tables), QStringList({"List1", "Verbs", "Animals"}));
    EXPECT_EQ(tables->currentItem()->text(0), "List1");
    EXPECT_EQ(headers(rows), QStringList({"ID", "Chinese", "Pinyin", "Translations"}));
    // Label3 shows the database path with the current list's name after it; at load that is the
    // first list.
    EXPECT_TRUE(path->text().endsWith("vivovarivedovi.mdb/List1")) << path->text().toStdString();

    clickNode(tables, "Verbs");
    // The three rows SetUp inserted; column 2 is Pinyin.
    ASSERT_EQ(rows->topLevelItemCount(), 3);
    EXPECT_EQ(rows->topLevelItem(0)->text(2), "ni3"); // shown trimmed
}

TEST_F(ListViewerTest, CreatingAListRereadsThreeTimesAndRefusedNamesSayWhy)
{
    frmTrace& w = m_v.lists();
    auto* name = control<QLineEdit>(w, "Text1");
    auto* tables = control<QTreeWidget>(w, "tvwTables");
    name->setText("Colours");
    control<QPushButton>(w, "Command1")->click();
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_TRUE(control<QTimer>(w, "Timer1")->isActive());
    EXPECT_TRUE(m_v.dialogs.boxes.isEmpty());
    // The timer's ticks are driven by calling its slot directly. After the third tick the timer
    // has stopped and the new list is in the tree.
    for (int tick = 0; tick < 3; ++tick)
        w.Timer1_Timer();
    EXPECT_FALSE(control<QTimer>(w, "Timer1")->isActive());
    EXPECT_EQ(nodes(tables), QStringList({"List1", "Verbs", "Animals", "Colours"}));

    // Names in any script, with blanks, are lists like any other.
    for (const char* made : {"HSK 1", "第一课"}) {
        name->setText(QString::fromUtf8(made));
        control<QPushButton>(w, "Command1")->click();
        EXPECT_TRUE(m_v.dialogs.boxes.isEmpty()) << made;
    }
    // No ticks were run for these two lists, so ReadTables rereads the tree by hand before the
    // check.
    w.ReadTables();
    EXPECT_EQ(nodes(tables), QStringList({"List1", "Verbs", "Animals", "Colours", "HSK 1", "第一课"}));
    clickNode(tables, "第一课");
    control<QPushButton>(w, "Command3")->click(); // chosen as the current list
    EXPECT_TRUE(control<QLabel>(w, "Label3")->text().endsWith("vivovarivedovi.mdb/第一课"));
    EXPECT_EQ(headers(control<QTreeWidget>(w, "lvwFields")), QStringList({"ID", "Chinese", "Pinyin", "Translations"}));

    // Refused: a name already there, one made just above, ones holding quotes, semicolons or
    // brackets, a leading blank, and the empty name. Clearing the boxes first lets each name be
    // checked for exactly one message with the store's refusal text. The field is emptied as on
    // success.
    for (const char* refused : {"Verbs", "HSK 1", "x\"; DROP TABLE List1; --", "[List1]", " x", ""}) {
        m_v.dialogs.boxes.clear();
        name->setText(QString::fromUtf8(refused));
        control<QPushButton>(w, "Command1")->click();
        ASSERT_EQ(m_v.dialogs.boxes.size(), 1) << refused;
        EXPECT_EQ(m_v.dialogs.boxes[0].text, ListStore::refusedNameText());
        EXPECT_TRUE(name->text().isEmpty());
    }
    // The reread shows that no refused name made a list.
    w.ReadTables();
    EXPECT_EQ(nodes(tables), QStringList({"List1", "Verbs", "Animals", "Colours", "HSK 1", "第一课"}));
}

TEST_F(ListViewerTest, TheModelListStaysAndOtherListsAndRowsGo)
{
    frmTrace& w = m_v.lists();
    auto* rows = control<QTreeWidget>(w, "lvwFields");
    auto* tables = control<QTreeWidget>(w, "tvwTables");
    control<QPushButton>(w, "Command2")->click(); // List1 is chosen after a re-read
    ASSERT_EQ(m_v.dialogs.boxes.size(), 1);
    EXPECT_EQ(m_v.dialogs.boxes[0].text,
              QString::fromUtf8("You can\u00B4t delete this list. It is used as a model for new lists"));

    clickNode(tables, "Verbs");
    // Chooses the second of the rows one, two, three, so "two" is removed.
    rows->setCurrentItem(rows->topLevelItem(1));
    control<QPushButton>(w, "Command4")->click();
    // Removing a row moves the tree back to List1, so Verbs has to be clicked again to see its
    // rows.
    EXPECT_EQ(tables->currentItem()->text(0), "List1"); // back to the first list
    clickNode(tables, "Verbs");
    // Column 3 is Translations. With "two" gone, "three" sits at index 1.
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    EXPECT_EQ(rows->topLevelItem(1)->text(3), "three");

    // No row chosen: nothing is removed.
    rows->setCurrentItem(nullptr);
    control<QPushButton>(w, "Command4")->click();
    clickNode(tables, "Verbs");
    EXPECT_EQ(rows->topLevelItemCount(), 2);

    // Removing an ordinary list gives no message: the count stays at the one from the refused
    // List1.
    clickNode(tables, "Animals");
    control<QPushButton>(w, "Command2")->click();
    EXPECT_EQ(nodes(tables), QStringList({"List1", "Verbs"}));
    EXPECT_EQ(m_v.dialogs.boxes.size(), 1);
}

TEST_F(ListViewerTest, UseSelectedListReachesAnOpenServerWindowAndNeverLoadsOne)
{
    frmTrace& w = m_v.lists();
    clickNode(control<QTreeWidget>(w, "tvwTables"), "Verbs");
    control<QPushButton>(w, "Command3")->click();
    EXPECT_EQ(w.currentList(), "Verbs");
    EXPECT_TRUE(control<QLabel>(w, "Label3")->text().endsWith("/Verbs"));
    // Choosing a list with no server window loaded keeps the choice in the viewer only. The
    // registry still has no server window, and none was constructed.
    EXPECT_FALSE(m_v.registry.isLoaded<windows::ChatServerWindow>());
    EXPECT_EQ(RecordingServerWindow::made, 0);

    // get() loads the server window. The made counter reaching 1 below shows it is a
    // RecordingServerWindow.
    auto& server = static_cast<RecordingServerWindow&>(m_v.registry.get<windows::ChatServerWindow>());
    clickNode(control<QTreeWidget>(w, "tvwTables"), "Animals");
    control<QPushButton>(w, "Command3")->click();
    // Only Animals arrives; Verbs was chosen while no server window was loaded and is not
    // replayed.
    EXPECT_EQ(server.tables, QStringList({"Animals"}));
    EXPECT_EQ(RecordingServerWindow::made, 1);
}

TEST_F(ListViewerTest, ExitClosesTheViewer)
{
    frmTrace& w = m_v.lists();
    menuItem(w, "Exit")->trigger();
    // The Exit action unloads the viewer from the registry.
    EXPECT_FALSE(m_v.registry.isLoaded<windows::ListViewerWindow>());
}

// ---- records viewer

class RecordsViewerTest : public ::testing::Test {
protected:
    // Three students: one ordinary, one whose name and nickname hold markup, quotes and statement
    // text, and one with no results. Anna has results for List1 and Verbs, the second student for
    // List1 only.
    void SetUp() override
    {
        auto store = StudentStore::open(m_v.dir.filePath("students.mdb"));
        ASSERT_TRUE(store);
        // addStudent gives an id that tests as false on failure, and *anna reads it out.
        const auto anna = store->addStudent({"Anna Berg", "anna", "Sweden", "N/A"});
        const auto evil = store->addStudent({m_hostile, "Robert'); DROP TABLE students;--", "SE", "7b"});
        const auto idle = store->addStudent({"Idle Student", "idle", "SE", "7b"});
        ASSERT_TRUE(anna && evil && idle);
        m_anna = *anna;
        const QDate day(2024, 3, 5);
        ASSERT_TRUE(store->addResults({{*anna, "List1", 1, 4, day, "Characters"},
                                       {*evil, "List1", 2, 3, day, "Random"},
                                       {*anna, "Verbs", 0, 5, day, "Pinyin /tone"}}));
    }
    // Markup and quote characters that the viewer and the report must show exactly as stored.
    const QString m_hostile = QStringLiteral("<b>x</b>' OR '1'='1");
    qint64 m_anna = 0;
    Viewers m_v;
};

TEST_F(RecordsViewerTest, ListsTablesAndTheDistinctValuesOfEachSearch)
{
    FrmStudents& w = m_v.records();
    auto* rows = control<QTreeWidget>(w, "lvwFields");
    // The records viewer carries the same window title as the list viewer.
    EXPECT_EQ(w.windowTitle(), "List Viewer");
    EXPECT_EQ(nodes(control<QTreeWidget>(w, "tvwTables")), QStringList({"students", "results"}));
    EXPECT_EQ(headers(rows), QStringList({"name", "nickname", "country", "class", "id"}));
    EXPECT_EQ(rows->topLevelItemCount(), 3);
    EXPECT_EQ(items(control<QComboBox>(w, "Combo1")),
              QStringList({"List1", "Verbs"}));                  // a test nobody took is not there
    EXPECT_EQ(items(control<QComboBox>(w, "Combo2")).size(), 3); // a student without results is
    // Nicknames come back in an order that ignores letter case, so the entry starting with "R"
    // follows "idle".
    EXPECT_EQ(items(control<QComboBox>(w, "Combo3")),
              QStringList({"anna", "idle", "Robert'); DROP TABLE students;--"}));
    EXPECT_EQ(items(control<QComboBox>(w, "Combo4")), QStringList({m_hostile, "Anna Berg", "Idle Student"}));
    EXPECT_TRUE(control<QLabel>(w, "Label3")->text().endsWith("students.mdb/List1"));
}

TEST_F(RecordsViewerTest, EachWayInShowsItsReport)
{
    FrmStudents& w = m_v.records();
    // Yields no rows while no report window or report exists, so the size checks never go through
    // a null pointer.
    const auto reportRows = [&w]() -> std::vector<ReportRow> {
        return w.report() && w.report()->report() ? w.report()->report()->rows() : std::vector<ReportRow>{};
    };

    // A choice in the names box: the student with the hostile name has one result, and the name
    // comes back unchanged.
    emit control<QComboBox>(w, "Combo4")->activated(control<QComboBox>(w, "Combo4")->findText(m_hostile));
    ASSERT_EQ(reportRows().size(), 1u);
    EXPECT_EQ(reportRows()[0].name, m_hostile);
    EXPECT_TRUE(w.report()->isVisible());

    // By test: List1 was taken by two students.
    emit control<QComboBox>(w, "Combo1")->activated(control<QComboBox>(w, "Combo1")->findText("List1"));
    EXPECT_EQ(reportRows().size(), 2u);

    // By id: Anna's two results, found through the id text in Combo2.
    emit control<QComboBox>(w, "Combo2")->activated(control<QComboBox>(w, "Combo2")->findText(QString::number(m_anna)));
    EXPECT_EQ(reportRows().size(), 2u);

    // By nickname: the student without results gets an empty report, and no message box is raised.
    emit control<QComboBox>(w, "Combo3")->activated(control<QComboBox>(w, "Combo3")->findText("idle"));
    EXPECT_TRUE(reportRows().empty()); // no results: an empty report, no message
    EXPECT_TRUE(m_v.dialogs.boxes.isEmpty());

    // A students row: all results of its nickname; a results row: its test.
    emit control<QTreeWidget>(w, "lvwFields")->itemClicked(control<QTreeWidget>(w, "lvwFields")->topLevelItem(0), 0);
    ASSERT_EQ(reportRows().size(), 2u);
    EXPECT_EQ(reportRows()[0].nickname, "anna");
    clickNode(control<QTreeWidget>(w, "tvwTables"), "results");
    emit control<QTreeWidget>(w, "lvwFields")
        ->itemClicked(control<QTreeWidget>(w, "lvwFields")->topLevelItem(2), 0); // anna's "Verbs"
    ASSERT_EQ(reportRows().size(), 1u);
    EXPECT_EQ(reportRows()[0].test, "Verbs");
}

TEST_F(RecordsViewerTest, TheSearchBoxesKeepOneValueAndTheReportButtonUsesIt)
{
    FrmStudents& w = m_v.records();
    control<QLineEdit>(w, "TxtName")->setText("Anna Berg");
    control<QLineEdit>(w, "TxtTestName")->setText("Verbs"); // typing a test name empties the others
    EXPECT_TRUE(control<QLineEdit>(w, "TxtName")->text().isEmpty());
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(control<QLineEdit>(w, "TxtId"), &in); // going to a box empties the others
    EXPECT_TRUE(control<QLineEdit>(w, "TxtTestName")->text().isEmpty());

    // Text that is not a number in the id box gives one message, and no report window is made.
    control<QLineEdit>(w, "TxtId")->setText("1 or 1=1");
    control<QPushButton>(w, "Command6")->click();
    ASSERT_EQ(m_v.dialogs.boxes.size(), 1);
    EXPECT_EQ(w.report(), nullptr);

    control<QLineEdit>(w, "TxtId")->setText(QString::number(m_anna));
    control<QPushButton>(w, "Command6")->click();
    ASSERT_NE(w.report(), nullptr);
    EXPECT_EQ(w.report()->report()->rows().size(), 2u);

    control<QLineEdit>(w, "TxtId")->clear();
    // A nickname with quotes that matches no student gives an empty report in the window the id
    // search already opened.
    control<QLineEdit>(w, "TxtNick")->setText("x' OR '1'='1");
    control<QPushButton>(w, "Command6")->click();
    EXPECT_TRUE(w.report()->report()->rows().empty());
}

// A break typed into a name or a country shows as its mark, each value on
// one line: in the table's row, in the list of names and in the report; a
// choice still finds the value as stored.
TEST_F(RecordsViewerTest, ABreakInANameOrCountryShowsAsItsMarkOnOneLine)
{
    // A paragraph separator in the name and a line separator in the country. Both must show as the
    // ¶ mark while the stored value keeps them.
    const QString name = QStringLiteral("Li Wei\u2029LiTeacher :hi");
    {
        // The block ends the store's lifetime before the viewer opens the same file.
        auto store = StudentStore::open(m_v.dir.filePath("students.mdb"));
        ASSERT_TRUE(store);
        const auto li = store->addStudent({name, "li", QStringLiteral("China\u2028Beijing"), "7b"});
        ASSERT_TRUE(li && store->addResults({{*li, "List1", 0, 5, QDate(2024, 3, 5), "Random"}}));
    }
    const QString shown = QStringLiteral("Li Wei\u00B6LiTeacher :hi");
    FrmStudents& w = m_v.records();
    auto* rows = control<QTreeWidget>(w, "lvwFields");
    // Searches column 1, the nickname, for the exact value "li".
    const auto found = rows->findItems("li", Qt::MatchExactly, 1);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->text(0), shown);
    EXPECT_EQ(found[0]->text(2), QStringLiteral("China\u00B6Beijing"));

    auto* names = control<QComboBox>(w, "Combo4");
    const int at = names->findText(shown);
    ASSERT_GE(at, 0);
    emit names->activated(at);
    ASSERT_NE(w.report(), nullptr);
    const TestReport* report = w.report()->report();
    ASSERT_EQ(report->rows().size(), 1u);
    // Picking the shown form still finds the stored name, separator included. The report's cells
    // show the mark instead.
    EXPECT_EQ(report->rows()[0].name, name);
    EXPECT_EQ(TestReport::cells(report->rows()[0]).at(1), shown);

    emit rows->itemClicked(found[0], 0); // its nickname's results
    ASSERT_EQ(w.report()->report()->rows().size(), 1u);
    EXPECT_EQ(w.report()->report()->rows()[0].name, name);
}

// A long report is drawn a page at a time as it comes into view: scrolled
// from its start to its end, only a handful of pages are ever held.
TEST(ReportWindow, ALongReportHoldsOnlyThePagesInView)
{
    std::vector<ReportRow> rows;
    // 5000 rows are enough to span more than 80 pages.
    for (int i = 0; i < 5000; ++i)
        rows.push_back({"Random", "2024-03-05", QStringLiteral("Student %1").arg(i), "nick", i + 1, "List1", 1, 2});
    rptTest window(nullptr);
    window.showReport(TestReport(std::move(rows), "Test: List1"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* pages = control<ReportPages>(window, "PageImages");
    const int count = window.report()->pageCount();
    EXPECT_GT(count, 80);
    // Pages are stacked with a gap between each pair and none after the last. For 3 pages of
    // height 100 and a gap of 10, the height is 3 × 110 − 10 = 320.
    EXPECT_EQ(pages->height(), count * (pages->pageHeight() + ReportPages::kPageGap) - ReportPages::kPageGap);
    QScrollBar* bar = control<QScrollArea>(window, "Pages")->verticalScrollBar();
    // About twenty steps from the top of the scroll range to its bottom.
    for (int value = 0; value <= bar->maximum(); value += bar->maximum() / 20) {
        bar->setValue(value);
        // Grabbing a 700-pixel band at the scroll position paints the pages there, as showing them
        // to a user would.
        pages->grab(QRect(0, value, pages->width(), 700)); // what the user sees there
        // However far the scroll has gone, the cache holds no more than six pages.
        EXPECT_LE(pages->cachedPages(), 6);
    }
    EXPECT_GT(pages->cachedPages(), 0);
}

TEST_F(RecordsViewerTest, TheReportIsSavedAsPdfAndPrintedThroughTheDialogs)
{
    FrmStudents& w = m_v.records();
    emit control<QComboBox>(w, "Combo1")->activated(control<QComboBox>(w, "Combo1")->findText("List1"));
    rptTest* report = w.report();
    ASSERT_NE(report, nullptr);

    // No save answer is set, so the file dialog counts as cancelled and no PDF is written.
    control<QPushButton>(*report, "cmdPdf")->click(); // cancelled: nothing written
    EXPECT_TRUE(QDir(m_v.dir.path()).entryList({"*.pdf"}).isEmpty());

    // The answer has no extension, and the file is written as results.pdf.
    m_v.dialogs.saveAnswer = m_v.dir.filePath("results");
    control<QPushButton>(*report, "cmdPdf")->click();
    QFile pdf(m_v.dir.filePath("results.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));

    // The folder does not exist, so writing fails and a box explains why.
    m_v.dialogs.saveAnswer = m_v.dir.filePath("missing folder/results.pdf");
    const int before = m_v.dialogs.boxes.size();
    control<QPushButton>(*report, "cmdPdf")->click();
    EXPECT_EQ(m_v.dialogs.boxes.size(), before + 2); // the file dialog, then why it failed

    control<QPushButton>(*report, "cmdPrint")->click();
    // Printing goes through the dialogs, and the printed bytes are a PDF.
    EXPECT_TRUE(m_v.dialogs.printed.startsWith("%PDF"));
}

TEST_F(RecordsViewerTest, ExitAndEditDatabaseCloseTheViewer)
{
    for (const char* item : {"Exit", "Edit"}) {
        // The viewer is opened again on each pass, since the item before closed it.
        FrmStudents& w = m_v.records();
        menuItem(w, item)->trigger();
        EXPECT_FALSE(m_v.registry.isLoaded<windows::StudentRecordsWindow>()) << item;
    }
}

TEST(RecordsViewer, AMissingFileStaysMissingAndShowsNothing)
{
    Viewers v;
    // No students file was made in this folder, so the viewer shows no tables and no names.
    FrmStudents& w = v.records();
    EXPECT_EQ(control<QTreeWidget>(w, "tvwTables")->topLevelItemCount(), 0);
    EXPECT_EQ(control<QComboBox>(w, "Combo4")->count(), 0);
    control<QLineEdit>(w, "TxtName")->setText("Anna");
    control<QPushButton>(w, "Command6")->click();
    EXPECT_EQ(w.report(), nullptr);
    // Opening the viewer and searching does not create the database file.
    EXPECT_FALSE(QFile::exists(v.dir.filePath("students.mdb")));
}

} // namespace
