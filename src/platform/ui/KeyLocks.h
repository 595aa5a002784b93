#pragma once

#include <optional>

namespace platform {

// The keyboard's lock keys as the desktop's indicators show them.
struct KeyLocks {
    bool capsLock = false;
    bool numLock = false;
};

// Where a window reads the lock keys' state (tests give their own).
class KeyLockSource {
public:
    virtual ~KeyLockSource() = default;
    // None where the desktop does not tell.
    virtual std::optional<KeyLocks> read() const = 0;
};

// The X server's keyboard indicators "Caps Lock" and "Num Lock", read by
// name through Xkb on Qt's own X connection. Outside X11 (offscreen,
// Wayland), or on a server without those indicators, it reads none.
class X11KeyLocks : public KeyLockSource {
public:
    std::optional<KeyLocks> read() const override;
};

} // namespace platform
