/*
 * A SpeechEngine for tests, driven and read through public fields: the test sets what it reports
 * (voices, outputs, format, rate, volume, an init error, failing speech), and lists record each
 * voice, output, format and speak call.
 */
#pragma once

#include "platform/SpeechEngine.h"

#include <QList>
#include <QPair>

namespace testsupport {

// A voice that records what it is told and sends events when the test says.
class FakeSpeechEngine : public platform::SpeechEngine {
    Q_OBJECT
public:
    struct Spoken {
        QString text;
        int flags;
    };

    // Fails exactly when initError is set, and copies it out only when a pointer is given.
    bool initialize(QString* error) override
    {
        if (!initError.isEmpty() && error)
            *error = initError;
        return initError.isEmpty();
    }
    QList<platform::SpeechVoice> voices() const override { return installed; }
    int voiceIndex() const override { return current; }
    bool setVoice(int index) override
    {
        // Every requested index is logged, even one out of range. setAudioOutput logs only valid
        // indexes.
        voiceCalls << index;
        if (index < 0 || index >= installed.size())
            return false;
        current = index;
        return true;
    }
    QStringList audioOutputs() const override { return outputs; }
    bool setAudioOutput(int index, QString*) override
    {
        if (index < 0 || index >= outputs.size())
            return false;
        outputCalls << index;
        return true;
    }
    int audioFormat() const override { return format; }
    bool setAudioFormat(int type, QString*) override
    {
        formatCalls << type;
        format = type;
        return true;
    }
    int rate() const override { return rateValue; }
    void setRate(int r) override { rateValue = r; }
    int volume() const override { return volumeValue; }
    void setVolume(int v) override { volumeValue = v; }
    int speak(const QString& text, int flags, QString*) override
    {
        spoken.append({text, flags});
        // The text is recorded either way. The result is the count of speak calls so far, so the
        // third call returns 3, or 0 when failSpeak is set.
        return failSpeak ? 0 : spoken.size();
    }
    void resume() override { ++resumes; }

    QString initError;
    QList<platform::SpeechVoice> installed{{QStringLiteral("English"), QStringLiteral("en"), QStringLiteral("en")}};
    QStringList outputs;
    // voiceIndex reports -1 until a setVoice call succeeds.
    int current = -1;
    int format = 0;
    int rateValue = 0;
    int volumeValue = 100;
    bool failSpeak = false;
    int resumes = 0;
    QList<int> voiceCalls;
    QList<int> outputCalls;
    QList<int> formatCalls;
    QList<Spoken> spoken;
};

} // namespace testsupport
