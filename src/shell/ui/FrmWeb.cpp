/*
 * Shows the borderless Info window, which displays local pages in a text browser and hands
 * addresses that platform::isExternalLink accepts to the desktop. The address to open lives in one
 * function-local string: showWebWindow writes it before showing the window, and onLoad reads it,
 * so it must be set before the window loads. Links clicked inside a page are resolved against the
 * current page and routed the same way, because the browser is told not to follow them itself.
 */
#include "shell/ui/FrmWeb.h"

#include "platform/ExternalLinks.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/ui/FrmWebControls.h"
#include "widgets/BorderlessSkin.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>

namespace shell {

namespace {

bool isLocalPage(const QUrl& url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
}

} // namespace

// One string shared by every caller for the program's whole run; each call to showWebWindow
// overwrites it.
QString& FrmWebUrl()
{
    static QString address;
    return address;
}

void showWebWindow(platform::AppContext& context, const QString& address)
{
    FrmWebUrl() = address;
    context.windows->get<FrmWeb>().show();
}

FrmWeb::FrmWeb(platform::AppContext& context) : platform::Window(context), m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("FrmWeb"));
    setWindowTitle(QStringLiteral("Info"));
    setMouseTracking(false);
    resize(platform::twipsToPixels(this, 12015), platform::twipsToPixels(this, 10515));

    m_ui->brwWebBrowser = new QTextBrowser(this);
    m_ui->brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    // Link following is switched off so that every click arrives at followLink instead of the
    // browser loading the target.
    m_ui->brwWebBrowser->setOpenLinks(false);
    platform::place(m_ui->brwWebBrowser, 240, 1080, 11520, 9240);
    connect(m_ui->brwWebBrowser, &QTextBrowser::anchorClicked, this, &FrmWeb::followLink);

    new widgets::BorderlessSkin(this, QStringLiteral("Info")); // a child of the window, which deletes it
}

FrmWeb::~FrmWeb() = default;

void FrmWeb::onLoad()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centres on the whole screen area, task bars included. For example, a 1920 by 1080 screen
        // at 0,0 and an 800 by 700 window give move(560, 190).
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    navigate(FrmWebUrl());
}

void FrmWeb::navigate(const QString& address)
{
    QUrl url = QUrl::fromUserInput(address);
    // An absolute file path is forced to a local file URL so it is never read as a web address.
    if (QFileInfo(address).isAbsolute())
        url = QUrl::fromLocalFile(address);
    if (isLocalPage(url)) {
        m_ui->brwWebBrowser->setSource(url);
        return;
    }
    if (platform::isExternalLink(url)) {
        const bool opened = platform::openExternalLink(url);
        m_ui->brwWebBrowser->setPlainText(
            opened ? QStringLiteral("This page has opened in your web browser:\n%1").arg(url.toDisplayString())
                   : QStringLiteral("Your web browser could not be started for:\n%1").arg(url.toDisplayString()));
        return;
    }
    // Anything else shows one line naming the address; an empty address leaves the view blank.
    m_ui->brwWebBrowser->setPlainText(
        address.isEmpty() ? QString() : QStringLiteral("This address cannot be opened:\n%1").arg(address));
}

void FrmWeb::followLink(const QUrl& link)
{
    // Relative links resolve against the page now shown; a link that is neither an existing local
    // file nor external is dropped with no message.
    const QUrl url = m_ui->brwWebBrowser->source().resolved(link);
    if (isLocalPage(url))
        m_ui->brwWebBrowser->setSource(url);
    else if (platform::isExternalLink(url))
        platform::openExternalLink(url);
}

} // namespace shell
