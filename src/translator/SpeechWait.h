#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

namespace platform {
class SpeechEngine;
}

// Waits for one spoken stream without holding up the event loop: it ends at
// the end of that stream, or, should the voice never say so, after a time
// limit that grows with the text, when the voice is purged. Other events run
// meanwhile; the owner decides which of them may start anything.
namespace translator {

class SpeechWait : public QObject {
    Q_OBJECT
public:
    enum class End { EndOfStream, TimedOut, Cancelled };
    Q_ENUM(End)

    explicit SpeechWait(platform::SpeechEngine& voice, QObject* parent = nullptr);

    // The limit is base + perCharacter x the characters spoken.
    void setLimit(std::chrono::milliseconds base, std::chrono::milliseconds perCharacter);
    std::chrono::milliseconds limitFor(int characters) const;

    // Waits for the end of `stream` (or of any later one).
    void begin(int stream, int characters);
    bool isWaiting() const { return m_stream > 0; }
    // Ends the wait at once, as if the speech had ended.
    void cancel();

signals:
    void finished(translator::SpeechWait::End end);

private:
    void end(End how);

    QPointer<platform::SpeechEngine> m_voice;
    QTimer m_timer;
    std::chrono::milliseconds m_base{2000};
    std::chrono::milliseconds m_perCharacter{1000};
    int m_stream = 0;
};

} // namespace translator
