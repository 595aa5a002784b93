#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// The voice a window speaks with. The real engine is built on espeak-ng;
// tests use fakes.
namespace platform {

class SpeechEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SpeechEngine() override = default;

    // Creates the voice. False, with a description, when no voice can be had.
    virtual bool initialize(QString* error) = 0;
};

using SpeechEngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;

} // namespace platform
