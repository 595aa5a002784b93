/*
 * Builds the student records viewer on the shared table-viewer frame. Four pick lists and four
 * search boxes choose a report, and the table browser shows every table of the student store. On
 * load, the store is opened only if its file exists; ReadTables and fillLists then show nothing
 * while no store is open. A list choice, the Report button or a row click becomes a ReportChoice
 * for showReport. showReport asks the store for the rows and shows them in one report window,
 * reused across calls.
 */
#include "chat/classroom/ui/FrmStudents.h"

#include "chat/classroom/ClassroomFiles.h"
#include "chat/classroom/StudentStore.h"
#include "chat/classroom/TestReport.h"
#include "chat/classroom/ui/FrmStudentsControls.h"
#include "chat/classroom/ui/TableBrowser.h"
#include "chat/classroom/ui/ViewerParts.h"
#include "chat/classroom/ui/rptTest.h"
#include "platform/OutsideText.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TwipsLayout.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace chat::classroom {

namespace {

// Nothing is chosen, so the caption shows as placeholder text until a value is picked.
QComboBox* pickList(QWidget* parent, const char* name, const QString& text, int left, int width)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setPlaceholderText(text);
    combo->setCurrentIndex(-1);
    platform::place(combo, left, 780, width, 315);
    return combo;
}

// The label is named after the box plus "Label", and the box starts where the label ends:
// TxtName's label starts at 120 and its box at 120 + 620 = 740.
QLineEdit* searchBox(QWidget* parent, const char* name, const QString& caption, int left, int labelWidth, int width)
{
    placedLabel(parent, QLatin1String(name) + QStringLiteral("Label"), caption, left, 1290, labelWidth, 285);
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    platform::place(box, left + labelWidth, 1260, width, 315);
    return box;
}

// A heading names the kind of search and the value as chosen: an id choice of "42" gives "ID: 42".
// The empty result is reached only for a value outside the four kinds.
QString headingOf(const ReportChoice& choice)
{
    switch (choice.by) {
    case ReportBy::Test: return QStringLiteral("Test: ") + choice.value;
    case ReportBy::Id: return QStringLiteral("ID: ") + choice.value;
    case ReportBy::Nickname: return QStringLiteral("Nickname: ") + choice.value;
    case ReportBy::Name: return QStringLiteral("Name: ") + choice.value;
    }
    return {};
}

} // namespace

// 7350 is the window height in twips and 1770 the browser's top, as TableViewer takes them. The
// base frame is built before build() runs, so client() and fileMenu() already exist there.
FrmStudents::FrmStudents(platform::AppContext& context)
    : TableViewer<windows::StudentRecordsWindow>(context, QStringLiteral("FrmStudents"), 7350, 1770)
    , m_ui(std::make_unique<Controls>())
{
    build();
}

FrmStudents::~FrmStudents() = default;

void FrmStudents::build()
{
    addCloseItem(this, fileMenu(), QStringLiteral("Edit"), QStringLiteral("Edit database"));
    addCloseItem(this, fileMenu(), QStringLiteral("Exit"), QStringLiteral("Exit"));
    QWidget* client = this->client();
    // The lists sit in one row, 120 apart: Name ends at 120 + 2500 = 2620, and Nickname starts at
    // 2740.
    m_ui->Combo4 = pickList(client, "Combo4", QStringLiteral("Name"), 120, 2500);
    m_ui->Combo3 = pickList(client, "Combo3", QStringLiteral("Nickname"), 2740, 2300);
    m_ui->Combo2 = pickList(client, "Combo2", QStringLiteral("Id"), 5160, 1400);
    m_ui->Combo1 = pickList(client, "Combo1", QStringLiteral("Test Name:"), 6680, 3805);
    m_ui->TxtName = searchBox(client, "TxtName", QStringLiteral("Name:"), 120, 620, 1500);
    m_ui->TxtNick = searchBox(client, "TxtNick", QStringLiteral("Nickname:"), 2340, 900, 1400);
    m_ui->TxtId = searchBox(client, "TxtId", QStringLiteral("ID:"), 4760, 330, 800);
    m_ui->TxtTestName = searchBox(client, "TxtTestName", QStringLiteral("Test Name:"), 6010, 1000, 1800);
    m_ui->Command6 = new QPushButton(QStringLiteral("Report"), client);
    m_ui->Command6->setObjectName(QStringLiteral("Command6"));
    platform::place(m_ui->Command6, 8930, 1230, 1555, 375);

    // At most one search box holds text: the one the teacher goes to.
    for (QLineEdit* box : {m_ui->TxtId, m_ui->TxtName, m_ui->TxtNick})
        box->installEventFilter(this);
    // The test name box has no focus filter, so the other three are emptied when its text changes
    // rather than when it gains focus.
    connect(m_ui->TxtTestName, &QLineEdit::textChanged, this, [this] {
        m_ui->TxtId->clear();
        m_ui->TxtNick->clear();
        m_ui->TxtName->clear();
    });
    // QComboBox::activated fires only on a user's choice, so clearing and refilling the lists
    // starts no report. The value reported is the item's data, the value as stored, not its
    // one-line text.
    const auto choose = [this](QComboBox* list, ReportBy by) {
        connect(list, &QComboBox::activated, this, [this, list, by](int index) {
            showReport({by, list->itemData(index).toString()});
        });
    };
    choose(m_ui->Combo1, ReportBy::Test);
    choose(m_ui->Combo2, ReportBy::Id);
    choose(m_ui->Combo3, ReportBy::Nickname);
    choose(m_ui->Combo4, ReportBy::Name);
    connect(m_ui->Command6, &QPushButton::clicked, this, &FrmStudents::Command6_Click);
    // The row's values as read go to reportForRow; a row that yields no choice shows nothing.
    connect(&browser(), &TableBrowser::rowClicked, this, [this](const QStringList& row) {
        if (const auto choice = reportForRow(row))
            showReport(*choice);
    });
}

QString FrmStudents::databasePath() const
{
    return context().folder.file(studentsFile());
}

void FrmStudents::onLoad()
{
    // The viewer only reads: a missing file stays missing and shows nothing.
    const QString path = databasePath();
    if (QFileInfo::exists(path))
        m_store = StudentStore::open(path);
    ReadTables();
    fillLists();
    centreOnScreen(this);
}

void FrmStudents::ReadTables()
{
    viewer().Label3->setText(QFileInfo(databasePath()).absoluteFilePath() + QStringLiteral("/")
                             + currentListTable(this));
    // With no store open, the browser is emptied and no reader is handed to it.
    if (!m_store) {
        browser().clear();
        return;
    }
    // The browser keeps this reader and calls it each time a table is shown, so it reads from
    // m_store at that moment.
    browser().fill(m_store->tables(), [this](const QString& table) { return m_store->table(table); });
}

void FrmStudents::fillLists()
{
    // The lists are emptied even with no store, so a reload leaves no values from before.
    for (QComboBox* list : {m_ui->Combo1, m_ui->Combo2, m_ui->Combo3, m_ui->Combo4})
        list->clear();
    if (!m_store)
        return;
    // Each value on one line, a break in it shown as its mark; a choice
    // reports the value as stored.
    const auto fill = [](QComboBox* list, const QStringList& values) {
        for (const QString& value : values)
            list->addItem(platform::onOneLine(value), value);
    };
    fill(m_ui->Combo1, m_store->testNames());
    fill(m_ui->Combo2, m_store->studentIds());
    fill(m_ui->Combo3, m_store->nicknames());
    fill(m_ui->Combo4, m_store->names());
    // Adding the first item makes it current, so each list is reset to index -1 to show its
    // placeholder again.
    for (QComboBox* list : {m_ui->Combo1, m_ui->Combo2, m_ui->Combo3, m_ui->Combo4})
        list->setCurrentIndex(-1);
}

void FrmStudents::Command6_Click()
{
    if (const auto choice = reportForBoxes(m_ui->TxtName->text(), m_ui->TxtNick->text(), m_ui->TxtId->text(),
                                           m_ui->TxtTestName->text()))
        showReport(*choice);
}

void FrmStudents::showReport(const ReportChoice& choice)
{
    // With no store, a choice does nothing and no message is shown.
    if (!m_store)
        return;
    QString error;
    auto rows = m_store->report(choice.by, choice.value, &error);
    // The store's error text goes to a message box only when the context has dialogs; otherwise
    // the refusal is silent.
    if (!rows) {
        if (context().dialogs)
            context().dialogs->message(this, windowTitle(), error);
        return;
    }
    // The report window is made once, owned by this form, and reused; each report replaces the
    // last and is brought to the front.
    if (!m_report)
        m_report = new rptTest(context().dialogs, this);
    m_report->showReport(TestReport(std::move(*rows), headingOf(choice)));
    m_report->show();
    m_report->raise();
}

bool FrmStudents::eventFilter(QObject* watched, QEvent* event)
{
    // Clearing a non-empty test name box here also fires its textChanged handler, which empties
    // the three other boxes too.
    if (event->type() == QEvent::FocusIn) {
        for (QLineEdit* box : {m_ui->TxtId, m_ui->TxtName, m_ui->TxtNick, m_ui->TxtTestName})
            if (box != watched)
                box->clear();
    }
    // The event is passed on and never consumed, so the box still takes focus.
    return TableViewer<windows::StudentRecordsWindow>::eventFilter(watched, event);
}

} // namespace chat::classroom
