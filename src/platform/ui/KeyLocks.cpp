/*
 * Reads the Caps Lock and Num Lock indicators through Xkb on the X display Qt already holds. read
 * returns none when there is no X display or when the server knows neither indicator. An indicator
 * that is missing or unreadable on its own counts as off.
 */
#include "platform/ui/KeyLocks.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace platform {

namespace {

// None when the server has no atom of that name or when Xkb cannot read the indicator's state.
std::optional<bool> indicator(Display* display, const char* name)
{
    // Only an indicator the server already knows: asking never makes one.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return std::nullopt;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on != False;
}

} // namespace

std::optional<KeyLocks> X11KeyLocks::read() const
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    const auto caps = indicator(display, "Caps Lock");
    const auto num = indicator(display, "Num Lock");
    if (!caps && !num)
        return std::nullopt;
    return KeyLocks{caps.value_or(false), num.value_or(false)};
}

} // namespace platform
