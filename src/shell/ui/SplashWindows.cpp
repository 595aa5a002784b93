/*
 * Splash windows that introduce the main window, the chat client and the chat server. SplashWindow
 * builds its captions and logo from a Design record. onLoad centres the window, grows it from 1 x
 * 1 through SplashGeometry's steps, then starts tmrShow. The timer's first tick calls the
 * subclass's handOver, guarded by m_handedOver so it runs at most once, and each subclass shows
 * its target window and unloads the splash. paintEvent draws a cached background picture and
 * twip-placed shapes beneath the child labels.
 */
#include "shell/ui/SplashWindows.h"

#include "platform/ProgramState.h"
#include "platform/Twips.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/SplashGeometry.h"
#include "shell/ui/SplashWindowControls.h"
#include "shell/ui/omvandling.h"
#include "windows/ChatClientWindow.h"
#include "windows/ChatServerWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace shell {

namespace {

// Builds a white caption on a transparent background in a fixed face; a heading is both bold and
// italic, the byline neither.
QLabel* splashLabel(QWidget* parent, const QString& text, double pointSize, bool heading)
{
    auto* label = new platform::PlainLabel(text, parent);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    font.setBold(heading);
    font.setItalic(heading);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

// The labels size themselves to their caption (AutoSize): a centred one
// keeps its centre, the others their left edge.
void fitToCaption(QLabel* label)
{
    // The size comes from the caption's size hint, so a label is placed first and fitted after.
    // Example: a centred label spanning x 40 to 440 (centre 240) whose caption needs 200 px moves
    // to x 140 and becomes 200 wide. The height only ever grows.
    const QSize text = label->sizeHint();
    QRect place = label->geometry();
    const int centre = place.center().x();
    place.setWidth(text.width());
    if (label->alignment() & Qt::AlignHCenter)
        place.moveLeft(centre - text.width() / 2);
    place.setHeight(std::max(place.height(), text.height()));
    label->setGeometry(place);
}

// The 500 x 333 background picture of the splash design, painted here.
QPixmap splashBackground()
{
    QPixmap picture(500, 333);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 333);
    sky.setColorAt(0.0, QColor(24, 40, 92));
    sky.setColorAt(0.6, QColor(46, 96, 150));
    sky.setColorAt(1.0, QColor(160, 60, 50));
    painter.fillRect(picture.rect(), sky);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    // Each line rises at 45 degrees from the bottom edge to the top, 18 px apart. Starting 333 px
    // left of the picture lets the leftmost lines still cross its top-left corner.
    for (int x = -333; x < 500; x += 18)
        painter.drawLine(x, 333, x + 333, 0);
    return picture;
}

// The 81 x 112 logo: a brush character on a paper card.
QPixmap splashLogo()
{
    QPixmap logo(81, 112);
    logo.fill(QColor(250, 244, 226));
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 30, 30), 3));
    painter.drawRect(logo.rect().adjusted(2, 2, -3, -3));
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(54);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("文"));
    return logo;
}

} // namespace

SplashWindow::SplashWindow(platform::AppContext& context, const Design& design)
    : platform::Window(context)
    , m_ui(std::make_unique<Controls>())
{
    // A frameless splash that does not take focus when it is shown.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont base(QStringLiteral("Arial"));
    base.setPointSizeF(8.25);
    setFont(base);

    auto* lblSup = splashLabel(this, design.title, 20.25, true);
    lblSup->setObjectName(QStringLiteral("lblSup"));
    lblSup->setAlignment(Qt::AlignCenter);
    platform::place(lblSup, design.titleLeft, design.titleTop, design.titleWidth, 480);
    fitToCaption(lblSup);
    // An empty subtitle leaves Label1 uncreated, as in frmStart's design.
    if (!design.subtitle.isEmpty()) {
        auto* label1 = splashLabel(this, design.subtitle, 20.25, true);
        label1->setObjectName(QStringLiteral("Label1"));
        label1->setAlignment(Qt::AlignCenter);
        platform::place(label1, design.subtitleLeft, 840, design.subtitleWidth, 480);
        fitToCaption(label1);
    }
    auto* lblBy = splashLabel(this, design.byline, 8.25, false);
    lblBy->setObjectName(QStringLiteral("lblBy"));
    platform::place(lblBy, 3360, 3360, 2400, 255);
    fitToCaption(lblBy);
    auto* picture1 = new platform::PlainLabel(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setPixmap(splashLogo());
    platform::placeAt(picture1, 3120, 1560);
    picture1->resize(81, 112);

    m_ui->tmrShow = new QTimer(this);
    m_ui->tmrShow->setInterval(design.waitMs);
    connect(m_ui->tmrShow, &QTimer::timeout, this, [this] {
        // Unloading the window ends the timer; until then it hands over once.
        if (m_handedOver)
            return;
        // The flag is set before handOver runs. A hand-over that returns without unloading, as
        // frmStart's does when the main window failed to start, therefore leaves every later tick
        // doing nothing.
        m_handedOver = true;
        handOver();
    });
}

SplashWindow::~SplashWindow() = default;

bool SplashWindow::isWaiting() const
{
    // True only once onLoad has started the timer, and only while it runs.
    return m_ui->tmrShow->isActive();
}

void SplashWindow::CenterSplash(QWidget* splash)
{
    // Falls back to the primary screen, then to a fixed 1024 x 768 area when no screen is known.
    // The screen size goes to SplashGeometry in twips, and the returned corner is converted back
    // and offset by the screen's origin, so the splash centres on whichever screen it is on.
    const QScreen* screen = splash->screen() ? splash->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const double dpi = platform::screenDpi(splash);
    const QPointF corner = SplashGeometry::centerSplash(platform::Twips::fromPixels(area.width(), dpi),
                                                        platform::Twips::fromPixels(area.height(), dpi));
    splash->move(area.x() + platform::Twips::toPixelsRounded(corner.x(), dpi),
                 area.y() + platform::Twips::toPixelsRounded(corner.y(), dpi));
}

void SplashWindow::onLoad()
{
    CenterSplash(this);
    const double dpi = platform::screenDpi(this);
    // Starting at 1 x 1 and processing events after each step makes every growth step show before
    // the next. The max keeps each size at least one pixel.
    resize(1, 1);
    show();
    for (const QSizeF& step : SplashGeometry::growSteps()) {
        resize(std::max(1, platform::Twips::toPixelsRounded(step.width(), dpi)),
               std::max(1, platform::Twips::toPixelsRounded(step.height(), dpi)));
        QCoreApplication::processEvents();
    }
    // The wait is counted only from the full size, after the growth loop.
    m_ui->tmrShow->start();
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    // Built once and shared by all splash windows. It stays 500 x 333 pixels while the shapes
    // below follow the screen's twip scale.
    static const QPixmap background = splashBackground();
    QPainter painter(this);
    painter.drawPixmap(0, 0, background);
    auto rect = [this](double l, double t, double w, double h) {
        return QRect(platform::twipsToPixels(this, l), platform::twipsToPixels(this, t),
                     platform::twipsToPixels(this, w), platform::twipsToPixels(this, h));
    };
    painter.fillRect(rect(2640, 840, 2175, 3135), QColor(0, 192, 192));
    // The red bar and the blue oval are drawn with a mask pen over what lies below.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.fillRect(rect(3000, 3360, 2295, 255), QColor(255, 0, 0));
    painter.setBrush(QColor(0, 0, 255));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(rect(120, 120, 6975, 1335));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The dialog frame around the client area.
    painter.setPen(QPen(QColor(200, 200, 200), 3));
    painter.setBrush(Qt::NoBrush);
    // The adjusted rectangle keeps the 3 px pen inside the window's edges.
    painter.drawRect(this->rect().adjusted(1, 1, -2, -2));
}

frmStart::frmStart(platform::AppContext& context)
    : SplashWindow(context, {QStringLiteral("Velmora v2.5.0"), QString(), QStringLiteral("From Quorvath"), 615, 405,
                             5985, 0, 0, 2500})
{
}

void frmStart::handOver()
{
    // When the main window reports a failed start, the splash is left open and nothing is shown.
    omvandling& main = context().windows->get<omvandling>();
    if (main.startFailed())
        return;
    main.show();
    context().windows->unload(this);
}

frmSup::frmSup(platform::AppContext& context)
    : SplashWindow(context, {QStringLiteral("Brushtalk v2.0"), QStringLiteral("Client"), QStringLiteral("By Quorvath"),
                             600, 400, 5775, 2925, 1125, 1500})
{
}

void frmSup::handOver()
{
    // The client's load already unloads this splash.
    context().windows->get<windows::ChatClientWindow>().show();
    context().windows->unload<frmSup>();
}

frmSupserver::frmSupserver(platform::AppContext& context)
    : SplashWindow(context, {QStringLiteral("Brushtalk v2.0"), QStringLiteral("Server"), QStringLiteral("By Quorvath"),
                             600, 400, 5775, 2955, 1305, 1500})
{
}

void frmSupserver::handOver()
{
    auto& server = context().windows->get<windows::ChatServerWindow>();
    // The server is given the program's current list table before it is shown.
    server.setTestTable(context().state.currentListTable());
    server.show();
    context().windows->unload(this);
}

} // namespace shell
