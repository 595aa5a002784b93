/*
 * A list viewer window over the study-list store: onLoad opens the store at the folder's
 * study-list file and fills the browser with its tables through ReadTables. Create, remove, choose
 * and remove-line buttons each change the store or the current list and then re-read the listing.
 * A create also starts Timer1, which re-reads the view three more times two seconds apart and then
 * stops. Choosing a list makes it the current one and hands it to a server window if one is open.
 */
#include "chat/classroom/ui/frmTrace.h"

#include "chat/classroom/ListStore.h"
#include "chat/classroom/ui/TableBrowser.h"
#include "chat/classroom/ui/ViewerParts.h"
#include "chat/classroom/ui/frmTraceControls.h"
#include "dictionary/DictionaryFiles.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "windows/ChatServerWindow.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace chat::classroom {

namespace {

// Places a button at a left, top and width given in twips, with a fixed height of 375 twips.
QPushButton* placedButton(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    platform::place(b, left, top, width, 375);
    return b;
}

} // namespace

frmTrace::frmTrace(platform::AppContext& context)
    : TableViewer<windows::ListViewerWindow>(context, QStringLiteral("frmTrace"), 7170, 1530)
    , m_ui(std::make_unique<Controls>())
{
    build();
}

frmTrace::~frmTrace() = default;

void frmTrace::build()
{
    addCloseItem(this, fileMenu(), QStringLiteral("Exit"), QStringLiteral("Exit"));
    QWidget* client = this->client();
    // The name and its button on one row, the other buttons under them, so
    // that every caption shows whole.
    m_ui->Label1 =
        placedLabel(client, QStringLiteral("Label1"), QStringLiteral("Name of the list"), 120, 735, 1500, 285);
    m_ui->Text1 = new QLineEdit(client);
    m_ui->Text1->setObjectName(QStringLiteral("Text1"));
    platform::place(m_ui->Text1, 1680, 705, 2400, 315);
    m_ui->Command1 = placedButton(client, "Command1", QStringLiteral("Create new List"), 4200, 675, 2000);
    m_ui->Command2 = placedButton(client, "Command2", QStringLiteral("Remove selected List"), 120, 1110, 2300);
    m_ui->Command3 = placedButton(client, "Command3", QStringLiteral("Use selected List"), 2520, 1110, 2000);
    m_ui->Command4 = placedButton(client, "Command4", QStringLiteral("Remove selected line"), 4620, 1110, 2300);
    m_ui->Command5 = placedButton(client, "Command5", QStringLiteral("Update  View"), 7020, 1110, 1600);

    m_ui->Timer1 = new QTimer(this);
    m_ui->Timer1->setObjectName(QStringLiteral("Timer1"));
    // Two seconds between the re-reads that follow a create.
    m_ui->Timer1->setInterval(2000);

    connect(m_ui->Command1, &QPushButton::clicked, this, &frmTrace::Command1_Click);
    connect(m_ui->Command2, &QPushButton::clicked, this, &frmTrace::Command2_Click);
    connect(m_ui->Command3, &QPushButton::clicked, this, &frmTrace::Command3_Click);
    connect(m_ui->Command4, &QPushButton::clicked, this, &frmTrace::Command4_Click);
    // Update View re-reads at once, without the timer.
    connect(m_ui->Command5, &QPushButton::clicked, this, &frmTrace::ReadTables);
    connect(m_ui->Timer1, &QTimer::timeout, this, &frmTrace::Timer1_Timer);
}

QString frmTrace::databasePath() const
{
    return context().folder.file(dictionary::studyListFile());
}

void frmTrace::onLoad()
{
    // The current list is read before the store is opened, so the path label names it even if the
    // open fails.
    m_current = currentListTable(this);
    QString error;
    m_store = ListStore::open(databasePath(), &error);
    // A failed open is reported; ReadTables then clears the browser.
    if (!m_store)
        tell(error);
    ReadTables();
    centreOnScreen(this);
}

void frmTrace::tell(const QString& text)
{
    if (context().dialogs)
        context().dialogs->message(this, QStringLiteral("ZIVEve"), text);
}

void frmTrace::ReadTables()
{
    // The label shows the database's absolute path followed by a slash and the current list,
    // whether or not a store is open.
    viewer().Label3->setText(QFileInfo(databasePath()).absoluteFilePath() + QStringLiteral("/") + m_current);
    if (!m_store) {
        browser().clear();
        return;
    }
    // Each table's contents are asked of the store through the lambda, which reads m_store each
    // time it runs.
    browser().fill(m_store->tables(), [this](const QString& table) { return m_store->table(table); });
}

void frmTrace::Command1_Click()
{
    QString error;
    // With no store nothing is created and no error is shown, yet the re-reads below still run.
    if (m_store && !m_store->createList(m_ui->Text1->text(), &error))
        tell(error);
    // Re-read after the create, refused or not, as the list may come late.
    m_rereads = 0;
    // Starting a running timer restarts it, and the count goes back to 0, so a second create gets
    // three full re-reads of its own.
    m_ui->Timer1->start();
    m_ui->Text1->clear();
}

void frmTrace::Timer1_Timer()
{
    ReadTables();
    // The third tick stops the timer: ticks at 2, 4 and 6 seconds bring m_rereads to 1, 2 and 3,
    // and it is reset for the next create.
    if (++m_rereads >= 3) {
        m_ui->Timer1->stop();
        m_rereads = 0;
    }
}

void frmTrace::Command2_Click()
{
    const QString list = browser().selectedTable();
    if (!m_store || list.isEmpty())
        return;
    QString error;
    // Only an error equal to modelListText is shown and stops here; any other failure goes on to
    // the re-read without a message.
    if (!m_store->removeList(list, &error) && error == ListStore::modelListText()) {
        tell(error);
        return;
    }
    ReadTables();
}

void frmTrace::Command3_Click()
{
    // With no list there is nothing to choose.
    const QString list = browser().selectedTable();
    if (list.isEmpty())
        return;
    m_current = list;
    // The choice is stored through setCurrentListTable, which onLoad reads back with
    // currentListTable.
    setCurrentListTable(this, list);
    ReadTables();
    // An open server window takes the list at once; a closed one is left
    // closed, and takes the current list when it is opened.
    if (platform::WindowRegistry* registry = context().windows)
        if (auto* server = registry->find<windows::ChatServerWindow>())
            server->setTestTable(list);
}

void frmTrace::Command4_Click()
{
    const QString list = browser().selectedTable();
    bool number = false;
    // Column 0 of the selected row holds its id. If no row is selected or the cell is not a
    // number, nothing is removed, but the view is still re-read.
    const qint64 id = browser().selectedRow().value(0).toLongLong(&number);
    if (m_store && number)
        m_store->removeRow(list, id);
    ReadTables();
}

} // namespace chat::classroom
