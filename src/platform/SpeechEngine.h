#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The voice a window speaks with. The real engine is built on espeak-ng;
// tests use fakes. Every signal arrives on the thread that owns the engine
// (the GUI thread), never inside a call of speak().
namespace platform {

// Bits of the flags word passed with speak().
enum SpeakFlag : int {
    SpeakAsync = 1,            // return at once; without it speak() returns when the text has been spoken
    SpeakPurgeBeforeSpeak = 2, // drop what is queued or being spoken first
    SpeakIsXml = 8,            // the caller's text is escaped, never read as markup
    SpeakPunctuation = 64,     // say the punctuation marks aloud
};

struct SpeechVoice {
    QString description; // shown in voice lists
    QString language;    // e.g. "cmn" for Mandarin, "yue" for Cantonese
    QString id;          // the engine's own name for the voice
};

class SpeechEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SpeechEngine() override = default;

    // Creates the voice. False, with a description, when no voice can be had.
    virtual bool initialize(QString* error) = 0;

    // Installed voices, in the engine's order.
    virtual QList<SpeechVoice> voices() const { return {}; }
    virtual int voiceIndex() const { return -1; }
    virtual bool setVoice(int index) { return index < 0 ? false : index < voices().size(); }

    // Descriptions of the sound devices; empty when there is none.
    virtual QStringList audioOutputs() const { return {}; }
    virtual bool setAudioOutput(int index, QString* error);

    // Audio format type, 4 ("8kHz8BitMono") to 39 ("48kHz16BitStereo").
    virtual int audioFormat() const { return 0; }
    virtual bool setAudioFormat(int type, QString* error);

    // Rate -10 (slowest) to 10 (fastest), 0 normal; volume 0 to 100.
    virtual int rate() const { return 0; }
    virtual void setRate(int) {}
    virtual int volume() const { return 100; }
    virtual void setVolume(int) {}

    // Queues the text; returns its stream number (1, 2, ...) or 0 with a
    // description on failure. An empty text with SpeakPurgeBeforeSpeak only
    // stops what is being spoken.
    virtual int speak(const QString& text, int flags, QString* error = nullptr);
    virtual void pause() {}
    virtual void resume() {}
    // True from speak() until the last queued stream has been played. Safe to
    // poll in a loop that handles no events.
    virtual bool isSpeaking() const { return false; }

signals:
    void startStream(int stream);
    void endStream(int stream);
    // position and length in UTF-16 units of the spoken text, from 0
    void word(int stream, int position, int length);
    void voiceChange(int stream, const QString& description);
};

inline bool SpeechEngine::setAudioOutput(int, QString* error)
{
    if (error)
        *error = QStringLiteral("No audio output is available.");
    return false;
}

inline bool SpeechEngine::setAudioFormat(int, QString* error)
{
    if (error)
        *error = QStringLiteral("The audio format cannot be changed.");
    return false;
}

inline int SpeechEngine::speak(const QString&, int, QString* error)
{
    if (error)
        *error = QStringLiteral("This voice cannot speak.");
    return 0;
}

using SpeechEngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;

} // namespace platform
