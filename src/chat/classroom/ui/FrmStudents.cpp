#include "chat/classroom/ui/FrmStudents.h"

#include "chat/classroom/ClassroomFiles.h"
#include "chat/classroom/StudentStore.h"
#include "chat/classroom/TestReport.h"
#include "chat/classroom/ui/TableBrowser.h"
#include "chat/classroom/ui/ViewerParts.h"
#include "chat/classroom/ui/rptTest.h"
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

QComboBox* pickList(QWidget* parent, const char* name, const QString& text, int left, int width)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setPlaceholderText(text);
    combo->setCurrentIndex(-1);
    platform::place(combo, left, 780, width, 315);
    return combo;
}

QLineEdit* searchBox(QWidget* parent, const char* name, const QString& caption, int left, int labelWidth, int width)
{
    placedLabel(parent, QLatin1String(name) + QStringLiteral("Label"), caption, left, 1290, labelWidth, 285);
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    platform::place(box, left + labelWidth, 1260, width, 315);
    return box;
}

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

FrmStudents::FrmStudents(platform::AppContext& context)
    : TableViewer<windows::StudentRecordsWindow>(context, QStringLiteral("FrmStudents"), 7350, 1770)
{
    build();
}

FrmStudents::~FrmStudents() = default;

void FrmStudents::build()
{
    addCloseItem(this, fileMenu(), QStringLiteral("Edit"), QStringLiteral("Edit database"));
    addCloseItem(this, fileMenu(), QStringLiteral("Exit"), QStringLiteral("Exit"));
    QWidget* client = this->client();
    Combo4 = pickList(client, "Combo4", QStringLiteral("Name"), 120, 2500);
    Combo3 = pickList(client, "Combo3", QStringLiteral("Nickname"), 2740, 2300);
    Combo2 = pickList(client, "Combo2", QStringLiteral("Id"), 5160, 1400);
    Combo1 = pickList(client, "Combo1", QStringLiteral("Test Name:"), 6680, 3805);
    TxtName = searchBox(client, "TxtName", QStringLiteral("Name:"), 120, 620, 1500);
    TxtNick = searchBox(client, "TxtNick", QStringLiteral("Nickname:"), 2340, 900, 1400);
    TxtId = searchBox(client, "TxtId", QStringLiteral("ID:"), 4760, 330, 800);
    TxtTestName = searchBox(client, "TxtTestName", QStringLiteral("Test Name:"), 6010, 1000, 1800);
    Command6 = new QPushButton(QStringLiteral("Report"), client);
    Command6->setObjectName(QStringLiteral("Command6"));
    platform::place(Command6, 8930, 1230, 1555, 375);

    // At most one search box holds text: the one the teacher goes to.
    for (QLineEdit* box : {TxtId, TxtName, TxtNick})
        box->installEventFilter(this);
    connect(TxtTestName, &QLineEdit::textChanged, this, [this] {
        TxtId->clear();
        TxtNick->clear();
        TxtName->clear();
    });
    const auto choose = [this](QComboBox* list, ReportBy by) {
        connect(list, &QComboBox::activated, this, [this, list, by](int index) {
            showReport({by, list->itemText(index)});
        });
    };
    choose(Combo1, ReportBy::Test);
    choose(Combo2, ReportBy::Id);
    choose(Combo3, ReportBy::Nickname);
    choose(Combo4, ReportBy::Name);
    connect(Command6, &QPushButton::clicked, this, &FrmStudents::Command6_Click);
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
    Label3->setText(QFileInfo(databasePath()).absoluteFilePath() + QStringLiteral("/") + currentListTable(this));
    if (!m_store) {
        browser().clear();
        return;
    }
    browser().fill(m_store->tables(), [this](const QString& table) { return m_store->table(table); });
}

void FrmStudents::fillLists()
{
    for (QComboBox* list : {Combo1, Combo2, Combo3, Combo4})
        list->clear();
    if (!m_store)
        return;
    Combo1->addItems(m_store->testNames());
    Combo2->addItems(m_store->studentIds());
    Combo3->addItems(m_store->nicknames());
    Combo4->addItems(m_store->names());
    for (QComboBox* list : {Combo1, Combo2, Combo3, Combo4})
        list->setCurrentIndex(-1);
}

void FrmStudents::Command6_Click()
{
    if (const auto choice = reportForBoxes(TxtName->text(), TxtNick->text(), TxtId->text(), TxtTestName->text()))
        showReport(*choice);
}

void FrmStudents::showReport(const ReportChoice& choice)
{
    if (!m_store)
        return;
    QString error;
    auto rows = m_store->report(choice.by, choice.value, &error);
    if (!rows) {
        if (context().dialogs)
            context().dialogs->message(this, windowTitle(), error);
        return;
    }
    if (!m_report)
        m_report = new rptTest(context().dialogs, this);
    m_report->showReport(TestReport(std::move(*rows), headingOf(choice)));
    m_report->show();
    m_report->raise();
}

bool FrmStudents::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (QLineEdit* box : {TxtId, TxtName, TxtNick, TxtTestName})
            if (box != watched)
                box->clear();
    }
    return TableViewer<windows::StudentRecordsWindow>::eventFilter(watched, event);
}

} // namespace chat::classroom
