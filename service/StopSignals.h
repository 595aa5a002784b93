#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM (what `kill` and a service manager send) and SIGINT (Ctrl+C) as a
// call on the thread whose event loop made this. The handler gives both
// signals back their default action, so that a second one ends the program
// at once, and writes the signal's number into a pipe (calls that are safe
// in a handler); the pipe's notifier makes the call. One at a time in a
// process.
namespace service {

class StopSignals : public QObject {
    Q_OBJECT
public:
    // `received` is given the signal's number.
    explicit StopSignals(std::function<void(int signal)> received, QObject* parent = nullptr);
    // Gives both signals their default action again.
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Whether the signals are caught (the pipe could be made).
    bool ok() const { return m_notifier != nullptr; }

private:
    void readSignal();

    std::function<void(int)> m_received;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace service
