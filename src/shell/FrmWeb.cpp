/*
 * A frameless tool window that shows a page. A local file is shown in the text browser, a web
 * address is handed to the desktop's browser with a note left in its place, and anything else gets
 * a message. onLoad centres the window on the primary screen and opens the address held by
 * FrmWebUrl, so that address must be set before the window is loaded. The window paints its own
 * gradient, is dragged by its background, and unloads from the registry when its close picture is
 * clicked.
 */
#include "shell/FrmWeb.h"

#include "platform/AppContext.h"
#include "platform/ExternalLinks.h"
#include "platform/TwipsLayout.h"
#include "platform/WindowRegistry.h"
#include "shell/DragForm.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextBrowser>

namespace shell {

namespace {

// A white cross drawn 3 pixels in from the sides and 2 from the top and bottom, on a transparent
// picture the size of the close label.
QPixmap closePicture(QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255), 2));
    p.drawLine(QPointF(3, 2), QPointF(size.width() - 3, size.height() - 2));
    p.drawLine(QPointF(size.width() - 3, 2), QPointF(3, size.height() - 2));
    return picture;
}

// Local only if the URL names a file that exists and is a regular file, not a folder.
bool isLocalPage(const QUrl& url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
}

} // namespace

QString& FrmWebUrl()
{
    // One address shared by every FrmWeb; empty until something sets it.
    static QString address;
    return address;
}

FrmWeb::FrmWeb(platform::AppContext& context) : platform::Window(context)
{
    setObjectName(QStringLiteral("FrmWeb"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setMouseTracking(false);
    resize(platform::twipsToPixels(this, 12015), platform::twipsToPixels(this, 10515));

    brwWebBrowser = new QTextBrowser(this);
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    // The browser follows no link by itself; followLink decides where each one goes.
    brwWebBrowser->setOpenLinks(false);
    platform::place(brwWebBrowser, 240, 1080, 11520, 9240);
    connect(brwWebBrowser, &QTextBrowser::anchorClicked, this, &FrmWeb::followLink);

    lblCaption = new QLabel(QStringLiteral("Info"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont bold = lblCaption->font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    lblCaption->setFont(bold);
    lblCaption->setStyleSheet(QStringLiteral("color: #ffff00; background: transparent;"));
    lblCaption->adjustSize();

    imgClose = new QLabel(this);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setToolTip(QStringLiteral("Close"));
    imgClose->resize(platform::twipsToPixels(this, 240), platform::twipsToPixels(this, 180));
    imgClose->setPixmap(closePicture(imgClose->size()));
    imgClose->setCursor(Qt::PointingHandCursor);
    imgClose->installEventFilter(this);
}

void FrmWeb::onLoad()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    navigate(FrmWebUrl());
}

void FrmWeb::navigate(const QString& address)
{
    // An absolute path is always taken as a local file, whatever fromUserInput would have made of
    // it.
    QUrl url = QUrl::fromUserInput(address);
    if (QFileInfo(address).isAbsolute())
        url = QUrl::fromLocalFile(address);
    if (isLocalPage(url)) {
        brwWebBrowser->setSource(url);
        return;
    }
    if (platform::isExternalLink(url)) {
        const bool opened = platform::openExternalLink(url);
        brwWebBrowser->setPlainText(opened ? QStringLiteral("This page has opened in your web browser:\n%1")
                                                 .arg(url.toDisplayString())
                                           : QStringLiteral("Your web browser could not be started for:\n%1")
                                                 .arg(url.toDisplayString()));
        return;
    }
    // An empty address leaves the browser empty rather than showing an error.
    brwWebBrowser->setPlainText(address.isEmpty() ? QString()
                                                  : QStringLiteral("This address cannot be opened:\n%1").arg(address));
}

void FrmWeb::followLink(const QUrl& link)
{
    // Resolved against the page shown, so a relative link in a local file finds its neighbour. A
    // link that is neither local nor external is ignored.
    const QUrl url = brwWebBrowser->source().resolved(link);
    if (isLocalPage(url))
        brwWebBrowser->setSource(url);
    else if (platform::isExternalLink(url))
        platform::openExternalLink(url);
}

void FrmWeb::resizeEvent(QResizeEvent* event)
{
    platform::Window::resizeEvent(event);
    // Keeps the close picture 70 twips from the top and right edges after every resize, and the
    // caption near the top left.
    imgClose->move(width() - imgClose->width() - platform::twipsToPixels(this, 70), platform::twipsToPixels(this, 70));
    lblCaption->move(platform::twipsToPixels(this, 140), platform::twipsToPixels(this, 100));
}

void FrmWeb::mouseMoveEvent(QMouseEvent* event)
{
    // Exactly the left button: the background drags the window.
    if (event->buttons() == Qt::LeftButton)
        DragForm(this, event->globalPosition());
}

void FrmWeb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(20, 60, 110));
    shade.setColorAt(1, QColor(90, 20, 30));
    painter.fillRect(rect(), shade);
}

bool FrmWeb::eventFilter(QObject* watched, QEvent* event)
{
    // A left press on the close picture unloads the window and is consumed so it goes no further.
    if (watched == imgClose && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        context().windows->unload(this);
        return true;
    }
    return platform::Window::eventFilter(watched, event);
}

} // namespace shell
