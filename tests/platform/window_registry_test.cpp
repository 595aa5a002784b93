/*
 * Exercises WindowRegistry through small Window subclasses that log their load and unload hooks
 * into the shared `events` list. get<T>() creates and loads a window once and keeps it hidden,
 * unloadAll() tears windows down newest first, and registerWindow binds an abstract window type to
 * the class that builds it. Unloading a window also stops the timers owned by it and by its
 * children, so no handler runs against a window that is waiting to be deleted.
 */
#include "platform/ProgramState.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QStringList events;

class WindowA : public platform::Window {
public:
    using platform::Window::Window;
    void onLoad() override { events << "load A"; }
    // Only WindowA answers onQueryUnload, so the expected log shows its query immediately before
    // its unload.
    void onQueryUnload() override { events << "query A"; }
    void onUnload() override { events << "unload A"; }
};

class WindowB : public platform::Window {
public:
    using platform::Window::Window;
    void onLoad() override { events << "load B"; }
    void onUnload() override { events << "unload B"; }
};

class Greeter : public platform::Window {
public:
    using platform::Window::Window;
    virtual QString greet() = 0;
};

class GreeterImpl : public Greeter {
public:
    using Greeter::Greeter;
    QString greet() override { return "hello"; }
};

// A window whose timer handler lets pending events run, as a splash's does
// when it loads the window it hands over to.
int ticks = 0;
// Counts handler runs that found their window gone once processEvents returned, as detected
// through the QPointer.
int deletedUnderItsHandler = 0;

class Ticking : public platform::Window {
public:
    explicit Ticking(platform::AppContext& context) : platform::Window(context)
    {
        // One timer belongs to the window and one to a child widget, so the test also covers
        // timers the window does not own directly.
        auto* outer = new QWidget(this);
        for (QObject* owner : {static_cast<QObject*>(this), static_cast<QObject*>(outer)}) {
            auto* timer = new QTimer(owner);
            timer->setInterval(0);
            connect(timer, &QTimer::timeout, this, [this] {
                QPointer<Ticking> self(this);
                ++ticks;
                // A load posts events of its own before it lets them run.
                QCoreApplication::postEvent(this, new QEvent(QEvent::User));
                // Running pending events inside the handler is the point at which the window could
                // be deleted underneath it.
                QCoreApplication::processEvents();
                if (!self)
                    ++deletedUnderItsHandler;
            });
            timer->start();
        }
    }
};

} // namespace

TEST(WindowRegistryTest, TouchingLoadsOnceHiddenAndUnloadAllGoesLastToFirst)
{
    events.clear();
    platform::ProgramState state{platform::SpeechEngineFactory()};
    platform::AppContext context{state, platform::ProgramFolder(QString()), nullptr, nullptr, {}, {}};
    platform::WindowRegistry windows(context);
    // The context can point back at the registry only after the registry has been built from it.
    context.windows = &windows;
    WindowA& a = windows.get<WindowA>();
    windows.get<WindowB>();
    // A second get<WindowA>() returns the same instance and does not load it again.
    EXPECT_EQ(&windows.get<WindowA>(), &a);
    EXPECT_FALSE(a.isVisible());
    EXPECT_EQ(events, QStringList({"load A", "load B"}));

    int ended = 0;
    QObject::connect(&windows, &platform::WindowRegistry::allUnloaded, [&] { ++ended; });
    windows.unloadAll();
    // WindowB, loaded last, unloads first, and allUnloaded fires once at the end.
    EXPECT_EQ(events, QStringList({"load A", "load B", "unload B", "query A", "unload A"}));
    EXPECT_FALSE(windows.isLoaded<WindowA>());
    EXPECT_EQ(ended, 1);
}

TEST(WindowRegistryTest, AnInterfaceIsMadeByItsRegisteredClass)
{
    platform::ProgramState state{platform::SpeechEngineFactory()};
    platform::AppContext context{state, platform::ProgramFolder(QString()), nullptr, nullptr, {}, {}};
    platform::WindowRegistry windows(context);
    context.windows = &windows;
    // get<Greeter>() then builds a GreeterImpl, since Greeter itself is abstract.
    windows.registerWindow<Greeter, GreeterImpl>();
    EXPECT_EQ(windows.get<Greeter>().greet(), "hello");
    windows.get<Greeter>().close(); // closing unloads through the registry
    EXPECT_FALSE(windows.isLoaded<Greeter>());
}

TEST(WindowRegistryTest, AnUnloadedWindowRunsNoMoreTimerHandlersSoNoneOfThemSeesItDeleted)
{
    ticks = 0;
    deletedUnderItsHandler = 0;
    platform::ProgramState state{platform::SpeechEngineFactory()};
    platform::AppContext context{state, platform::ProgramFolder(QString()), nullptr, nullptr, {}, {}};
    platform::WindowRegistry windows(context);
    context.windows = &windows;
    QPointer<Ticking> window = &windows.get<Ticking>();
    const QList<QTimer*> timers = window->findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 2);

    // Unloaded outside any event loop, as a program's load or a test does:
    // the deletion waits for the next loop, however deep.
    windows.unload(window.data());
    // The unload itself stops both timers, including the one owned by the child widget.
    for (QTimer* timer : timers)
        EXPECT_FALSE(timer->isActive());
    QCoreApplication::processEvents();
    // No tick ran, so no handler could have seen the window deleted.
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(deletedUnderItsHandler, 0);

    // Forcing the pending deferred deletions destroys the window, which the QPointer then reports
    // as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}
