#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList events;

class WindowA : public platform::Window {
public:
    using platform::Window::Window;
    void onLoad() override { events << "load A"; }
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

} // namespace

TEST(WindowRegistryTest, TouchingLoadsOnceHiddenAndUnloadAllGoesLastToFirst)
{
    events.clear();
    platform::AppContext context{platform::ProgramFolder(QString()), nullptr, nullptr, {}, {}};
    platform::WindowRegistry windows(context);
    context.windows = &windows;
    WindowA& a = windows.get<WindowA>();
    windows.get<WindowB>();
    EXPECT_EQ(&windows.get<WindowA>(), &a);
    EXPECT_FALSE(a.isVisible());
    EXPECT_EQ(events, QStringList({"load A", "load B"}));

    int ended = 0;
    QObject::connect(&windows, &platform::WindowRegistry::allUnloaded, [&] { ++ended; });
    windows.unloadAll();
    EXPECT_EQ(events, QStringList({"load A", "load B", "unload B", "query A", "unload A"}));
    EXPECT_FALSE(windows.isLoaded<WindowA>());
    EXPECT_EQ(ended, 1);
}

TEST(WindowRegistryTest, AnInterfaceIsMadeByItsRegisteredClass)
{
    platform::AppContext context{platform::ProgramFolder(QString()), nullptr, nullptr, {}, {}};
    platform::WindowRegistry windows(context);
    context.windows = &windows;
    windows.registerWindow<Greeter, GreeterImpl>();
    EXPECT_EQ(windows.get<Greeter>().greet(), "hello");
    windows.get<Greeter>().close(); // closing unloads through the registry
    EXPECT_FALSE(windows.isLoaded<Greeter>());
}
