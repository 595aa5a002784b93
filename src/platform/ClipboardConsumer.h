#pragma once

#include "platform/ClipboardContent.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <optional>

// One user of the clipboard watcher (the "Auto Lookup" search, the auto
// translator): its own poll, which hands it the newest text that arrived
// while it was switched on, one text per tick. A tick that comes while the
// consumer is still busy with the last text starts nothing.
namespace platform {

class Clipboard;

class ClipboardConsumer : public QObject {
    Q_OBJECT
public:
    ClipboardConsumer(Clipboard& clipboard, std::chrono::milliseconds interval, QObject* parent = nullptr);
    ~ClipboardConsumer() override;

    // Switched on, the poll runs and the text already on the clipboard waits
    // for its first tick; switched off, it stops and forgets what waited.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_timer.isActive(); }
    // The consumer's window came back: the text on the clipboard waits again.
    void restored();
    // Empties the clipboard through the watcher (never a secret).
    bool emptyClipboard();

    bool hasWaiting() const { return m_waiting.has_value(); }
    std::chrono::milliseconds interval() const { return m_timer.intervalAsDuration(); }

signals:
    void textArrived(const platform::ClipboardContent& content);

private:
    friend class Clipboard;
    void offer(const ClipboardContent& content);
    void offerCurrent();
    void tick();

    QPointer<Clipboard> m_clipboard;
    QTimer m_timer;
    std::optional<ClipboardContent> m_waiting;
    bool m_busy = false;
};

} // namespace platform
