// The main window's tray icon and its window state: minimising into the
// tray, coming back from it, and the resize that lays out the translator.
#include "shell/ui/omvandling.h"

#include "platform/Twips.h"
#include "platform/ui/TrayIcon.h"
#include "shell/TileAreaLayout.h"
#include "shell/ui/omvandlingControls.h"
#include "translator/ui/TranslatorTab.h"

#include <QTabWidget>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace shell {

void omvandling::AddTrayIcon()
{
    const platform::TrayIconFactory& factory = platform::trayIconFactory();
    if (!factory)
        return;
    m_tray = factory();
    if (!m_tray)
        return;
    connect(m_tray.get(), &platform::TrayIcon::leftButtonReleased, this, &omvandling::restoreFromTray);
    m_tray->add(windowIcon());
}

void omvandling::RemoveTrayIcon()
{
    if (m_tray)
        m_tray->remove();
}

void omvandling::restoreFromTray()
{
    show();
    // Hidden into the tray, the window was never minimised as far as its
    // layout goes: bringing it back is no resize.
    m_hidingToTray = true;
    if (windowState() & Qt::WindowMinimized)
        setWindowState(LastState == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
    m_hidingToTray = false;
    raise();
    activateWindow();
}

void omvandling::changeEvent(QEvent* event)
{
    platform::Window::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Only a change between normal, minimised and maximised counts.
    constexpr Qt::WindowStates sizes = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if ((static_cast<QWindowStateChangeEvent*>(event)->oldState() & sizes) == (windowState() & sizes))
        return;
    if (windowState() & Qt::WindowMinimized) {
        if (m_tray && m_tray->isShown()) {
            // Minimising hides the window into the tray; it stays in its
            // last state, so the icon brings it back as it was.
            QTimer::singleShot(0, this, [this] {
                if (windowState() & Qt::WindowMinimized) {
                    m_hidingToTray = true;
                    setWindowState(windowState() & ~Qt::WindowMinimized);
                    m_hidingToTray = false;
                    hide();
                }
            });
            return;
        }
        // Without a tray the window minimises as any other does.
    }
    // A hidden window is in the tray; the desktop may still report states
    // for it, which are no resize of what the user sees.
    if (!m_hidingToTray && isVisible())
        Form_Resize();
}

void omvandling::showEvent(QShowEvent* event)
{
    platform::Window::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        Form_Resize();
    }
}

void omvandling::Form_Resize()
{
    m_ui->SSTab1->setCurrentIndex(2);
    const bool minimised = windowState() & Qt::WindowMinimized;
    if (!minimised)
        LastState = (windowState() & Qt::WindowMaximized) ? 2 : 0;
    if (minimised)
        return;
    layOutTileArea();
    if (!m_firstLayoutDone) {
        m_ui->SSTab1->setCurrentIndex(0);
        m_firstLayoutDone = true;
    }
}

// Fits the translator's tile area to the window's size.
void omvandling::layOutTileArea()
{
    const translator::TranslatorTab::TileAreaSize area = m_translatorTab->tileAreaSize();
    const double dpi = platform::Twips::dpiOf(this);
    auto twips = [dpi](double pixels) { return platform::Twips::fromPixels(pixels, dpi); };
    TileAreaLayout::Input in;
    in.outerHeight = twips(area.frameHeight);
    in.outerScaleHeight = twips(area.frameHeight - 2 * area.frameBorder);
    in.innerHeight = twips(area.pageHeight);
    in.windowScaleWidth = twips(width());
    in.windowScaleHeight = twips(height());
    in.barWidth = twips(area.barWidth);
    const TileAreaLayout layout = TileAreaLayout::compute(in);
    // The area's place counts from the window's top, above the tab strip.
    const QPoint origin = m_translatorTab->mapFrom(this, QPoint(0, 0));
    auto px = [dpi](double t) { return platform::Twips::toPixelsRounded(t, dpi); };
    const QRect frame(origin.x() + px(layout.left), origin.y() + px(layout.top), px(layout.width), px(layout.height));
    std::optional<QRect> bar;
    if (layout.barVisible)
        bar = QRect(origin.x() + px(layout.barLeft), origin.y() + px(layout.top), area.barWidth, px(layout.height));
    m_translatorTab->placeTileArea(frame, bar);
}

} // namespace shell
