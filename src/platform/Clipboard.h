#pragma once

#include "platform/ClipboardContent.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

// The program's one clipboard watcher. Each new text on the clipboard is
// handed to every consumer that is switched on; a consumer switched on later
// (or whose window comes back) gets the text still on the clipboard. With
// every consumer off a change costs nothing: the clipboard is read only when
// someone asks. Rich text is read (or, where the clipboard offers none, made
// from the plain text) only when a paste asks for it; a paste reads rich text
// offered alone too. A text a password
// manager marks secret is handed to nobody and the watcher never empties it.
namespace platform {

class ClipboardBackend;
class ClipboardConsumer;

class Clipboard : public QObject {
    Q_OBJECT
public:
    explicit Clipboard(std::unique_ptr<ClipboardBackend> backend, QObject* parent = nullptr);
    ~Clipboard() override;

    // The text on the clipboard now; nothing when it is empty, holds no
    // text, or holds a secret.
    const std::optional<ClipboardContent>& current() const;
    bool holdsSecret() const;
    // The rich text on the clipboard now, for a paste of at most `limit`
    // characters: the rich text offered (with a plain text or without), else
    // one made from current()'s text; nothing when neither is there.
    ClipboardRichText richText(int limit) const;

    // Empties the clipboard; refused (false) while it holds a secret.
    bool empty();

    // The format and value by which password managers mark a secret.
    static constexpr const char* kSecretHintFormat = "x-kde-passwordManagerHint";
    static constexpr const char* kSecretHintValue = "secret";

private:
    friend class ClipboardConsumer;
    void attach(ClipboardConsumer* consumer);
    void detach(ClipboardConsumer* consumer);
    void changed();
    // Reads the clipboard once after each change, when someone asks.
    void readIfChanged() const;

    std::unique_ptr<ClipboardBackend> m_backend;
    std::vector<QPointer<ClipboardConsumer>> m_consumers;
    mutable bool m_unread = true;
    mutable std::optional<ClipboardContent> m_current;
    mutable bool m_secret = false;
};

} // namespace platform
