#include "StopSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace service {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// Where the handler writes; -1 while none is set.
volatile sig_atomic_t g_writeEnd = -1;

// Only calls that are safe in a handler: the next of either signal has the
// default action, and ends the program at once.
void onSignal(int signal)
{
    const int saved = errno;
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (const int s : kSignals)
        ::sigaction(s, &byDefault, nullptr);
    const auto number = static_cast<unsigned char>(signal);
    if (g_writeEnd >= 0 && ::write(g_writeEnd, &number, 1) < 0) {
        // Nothing more can be done here; the call then never comes.
    }
    errno = saved;
}

} // namespace

StopSignals::StopSignals(std::function<void(int signal)> received, QObject* parent)
    : QObject(parent)
    , m_received(std::move(received))
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

StopSignals::~StopSignals()
{
    for (const int s : kSignals)
        std::signal(s, SIG_DFL);
    g_writeEnd = -1;
    delete m_notifier;
    for (const int fd : m_pipe)
        if (fd >= 0)
            ::close(fd);
}

void StopSignals::readSignal()
{
    unsigned char number = 0;
    while (::read(m_pipe[0], &number, 1) == 1)
        if (m_received)
            m_received(number);
}

} // namespace service
