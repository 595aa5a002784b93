/*
 * Builds and runs the body of a missing-animation list window: a File menu with Return, plus a
 * text browser and two yellow buttons placed in twips on a client widget below the menu. "Create
 * file" scans the study list table or the traditional forms, as the window's kind selects. It then
 * writes a page into the program folder and shows it. Each new browser address goes to
 * Browser_NavigateComplete2, which turns a picked link into a character key and hands it to the
 * stroke editor. load restarts the service and shows start.html; unload deletes the written pages.
 */
#include "authoring/ui/MissingAnimationListView.h"

#include "authoring/PagePick.h"
#include "authoring/ui/HandOver.h"
#include "authoring/ui/MissingAnimationListViewControls.h"
#include "dictionary/DictionaryFiles.h"
#include "platform/Database.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"
#include "widgets/TileBackground.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace authoring {

namespace {

// Sets the button colour through the palette; auto-fill makes the widget paint its background from
// that palette.
QPushButton* yellowButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // &H00C0FFFF&: light yellow.
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, QColor(0xFF, 0xFF, 0xC0));
    palette.setColor(QPalette::ButtonText, Qt::black);
    button->setPalette(palette);
    button->setAutoFillBackground(true);
    return button;
}

} // namespace

// The service gets a lambda rather than a fixed host, so the host is read from the window's
// program state whenever the lambda runs.
MissingAnimationListView::MissingAnimationListView(platform::Window& window, ListKind kind)
    : QObject(&window)
    , m_ui(std::make_unique<Controls>())
    , m_window(window)
    , m_kind(kind)
    , m_service([&window] { return window.context().state.serviceHost(); })
{
    window.setWindowTitle(QStringLiteral("Stroke Order List"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menu = new QMenuBar(&window);
    QMenu* file = menu->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("file"));
    QAction* back = file->addAction(QStringLiteral("Return"));
    back->setObjectName(QStringLiteral("Return"));
    connect(back, &QAction::triggered, this, [this] { m_window.context().windows->unload(&m_window); });
    layout->setMenuBar(menu);
    m_client = new QWidget(&window);
    layout->addWidget(m_client);

    m_ui->Image15 = new platform::PlainLabel(m_client);
    m_ui->Image15->setObjectName(QStringLiteral("Image15"));
    platform::place(m_ui->Image15, 4080, 3960, 1215, 495);
    m_ui->Command2 = yellowButton(m_client, "Command2", QStringLiteral("Back"));
    platform::place(m_ui->Command2, 3960, 0, 1215, 495);
    m_ui->Browser = new QTextBrowser(m_client);
    m_ui->Browser->setObjectName(QStringLiteral("Browser"));
    // Local pages only: a link to anything else is not followed.
    m_ui->Browser->setOpenExternalLinks(false);
    platform::place(m_ui->Browser, 240, 600, 8895, 7215);
    m_ui->Command1 = yellowButton(m_client, "Command1", QStringLiteral("Create file"));
    platform::place(m_ui->Command1, 240, 7920, 8895, 495);
    // The client widget is fixed at 9405 by 8460 twips, and adjustSize then fits the window around
    // it and the menu bar.
    m_client->setFixedSize(platform::twipsToPixels(m_client, 9405), platform::twipsToPixels(m_client, 8460));
    window.adjustSize();

    connect(m_ui->Command1, &QPushButton::clicked, this, &MissingAnimationListView::Command1_Click);
    connect(m_ui->Command2, &QPushButton::clicked, this, &MissingAnimationListView::Command2_Click);
    // Every source change, including the setSource calls in load and Command1_Click, reaches
    // Browser_NavigateComplete2; pickedKey decides which addresses are picks.
    connect(m_ui->Browser, &QTextBrowser::sourceChanged, this, &MissingAnimationListView::Browser_NavigateComplete2);
}

MissingAnimationListView::~MissingAnimationListView() = default;

QString MissingAnimationListView::folder() const
{
    return m_window.context().folder.path();
}

QString MissingAnimationListView::listTable() const
{
    return m_window.context().state.currentListTable();
}

void MissingAnimationListView::tell(const QString& text)
{
    if (platform::Dialogs* dialogs = m_window.context().dialogs)
        dialogs->message(&m_window, QStringLiteral("ZIVEve"), text);
}

void MissingAnimationListView::load()
{
    // The service is restarted on every load, so each opening of the window starts it afresh.
    m_service.restart();
    // Centres the window on the primary screen's available area; with no primary screen it stays
    // where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_window.move(screen->availableGeometry().center() - m_window.rect().center());
    m_ui->Browser->setSource(QUrl::fromLocalFile(m_window.context().folder.file(QStringLiteral("start.html"))));
    widgets::TileFormBackground(m_client, m_ui->Image15, folder());
}

void MissingAnimationListView::unload()
{
    // The pages written by Create file are deleted when the window unloads.
    MissingAnimationList::deletePages(folder());
}

void MissingAnimationListView::Command1_Click()
{
    const QString table = listTable();
    ListScan scan;
    // Only the study-list branch deletes the old pages first. Each branch opens its database files
    // with a null second argument and holds the handles only until the branch ends.
    if (m_kind == ListKind::StudyList) {
        MissingAnimationList::deletePages(folder());
        const auto lists =
            platform::Database::open(m_window.context().folder.file(dictionary::studyListFile()), nullptr);
        const auto characters =
            platform::Database::open(m_window.context().folder.file(dictionary::characterDatabaseFile()), nullptr);
        scan = MissingAnimationList::studyList(lists.get(), characters.get(), table);
    } else {
        const auto characters =
            platform::Database::open(m_window.context().folder.file(dictionary::characterDatabaseFile()), nullptr);
        scan = MissingAnimationList::traditionalForms(characters.get());
    }
    // A scan error stops before any page is written, and the browser keeps its current page.
    if (!scan.error.isEmpty()) {
        tell(scan.error);
        return;
    }
    const ListPageWrite page = MissingAnimationList::write(m_kind, folder(), table, scan.listed);
    if (!page.ok) {
        tell(QStringLiteral("The list page could not be written: ") + page.error);
        return;
    }
    const QUrl address = QUrl::fromLocalFile(page.path);
    if (m_ui->Browser->source() == address)
        m_ui->Browser->reload(); // the same address again would not read the new page
    else
        m_ui->Browser->setSource(address);
    // The title becomes the number of listed characters, for example "12" for twelve entries.
    m_window.setWindowTitle(QString::number(scan.listed.size()));
}

void MissingAnimationListView::Command2_Click()
{
    m_ui->Browser->backward();
}

void MissingAnimationListView::Browser_NavigateComplete2(const QUrl& address)
{
    // An empty address is not a pick and is ignored.
    if (address.isEmpty())
        return;
    const std::optional<QString> key = pickedKey(address, listTable());
    if (!key)
        return;
    m_window.setWindowTitle(*key);
    // The window unloads only when the editor took the character and a registry exists. After a
    // refusal the list stays open so another link can be picked.
    if (handOverCharacter(m_window, m_service, *key) && m_window.context().windows)
        m_window.context().windows->unload(&m_window);
}

} // namespace authoring
