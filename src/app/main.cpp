// Velmora: a desktop toolkit for people who learn or teach Chinese.

#include "app/Windows.h"
#include "exchange/ui/ServiceBusyNotice.h"
#include "platform/Clipboard.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramState.h"
#include "platform/QtClipboardBackend.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/KeyLocks.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/ui/Startup.h"
#include "webservice/SOAPSender.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setOrganizationName(QStringLiteral("velmora"));
    // The program ends when its last window is unloaded, not when the splash hides.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::QtDialogs dialogs;
    platform::X11KeyLocks keyLocks;
    const platform::SpeechEngineFactory speech = shell::defaultSpeechFactory();
    // Outlives every window: they read it until the last one is gone.
    platform::ProgramState state(speech);
    platform::AppContext context{state,    platform::ProgramFolder::resolve(QApplication::applicationDirPath()),
                                 &dialogs, nullptr,
                                 speech,   nullptr};
    context.keyLocks = &keyLocks;
    platform::WindowRegistry windows(context);
    context.windows = &windows;
    platform::Clipboard clipboard(std::make_unique<platform::QtClipboardBackend>());
    context.clipboard = &clipboard;
    context.terminate = [](int code) { QCoreApplication::exit(code); };
    QObject::connect(&windows, &platform::WindowRegistry::allUnloaded, &app, [] { QCoreApplication::quit(); });

    // Every request to the exchange service shows the busy pointer while it waits.
    webservice::SOAPSender::setWaitHook([](bool waiting) {
        if (waiting)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    // While the service is busy, the window that waits says so and how long is left.
    webservice::SOAPSender::setBusyHook(exchange::ServiceBusyNotice::show);

    app::registerWindows(windows);
    shell::Main(context);
    return QApplication::exec();
}
