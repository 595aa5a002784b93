#pragma once

#include "platform/ui/AppContext.h"
#include "platform/ui/Window.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

// One instance per window class. Touching a window that is not loaded creates
// it hidden and runs its Load; windows are kept in load order.
//
// A window of another subsystem is reached through an interface of its own
// (an abstract Window subclass); the program registers which class makes it,
// so no library has to link the windows it opens.
namespace platform {

class WindowRegistry : public QObject {
    Q_OBJECT
public:
    explicit WindowRegistry(AppContext& context) : m_context(context) {}
    ~WindowRegistry() override;

    template <class T>
    T& get()
    {
        if (T* existing = find<T>())
            return *existing;
        T* window = nullptr;
        const auto factory = m_factories.find(std::type_index(typeid(T)));
        if (factory != m_factories.end()) {
            window = static_cast<T*>(factory->second(m_context));
        } else {
            if constexpr (std::is_abstract_v<T>)
                qFatal("no window class is registered for %s", typeid(T).name());
            else
                window = new T(m_context);
        }
        add(std::type_index(typeid(T)), window);
        window->onLoad();
        return *window;
    }

    // Makes `Impl` the class that stands behind the interface `T`.
    template <class T, class Impl>
    void registerWindow()
    {
        static_assert(std::is_base_of_v<T, Impl>);
        m_factories[std::type_index(typeid(T))] = [](AppContext& context) -> Window* { return new Impl(context); };
    }

    // Makes the interface `T` with `make`: for a window that is handed what
    // it shows.
    template <class T>
    void registerWindow(std::function<T*(AppContext&)> make)
    {
        m_factories[std::type_index(typeid(T))] = [make = std::move(make)](AppContext& context) -> Window* {
            return make(context);
        };
    }

    template <class T>
    T* find() const
    {
        for (const Entry& e : m_entries)
            if (e.type == std::type_index(typeid(T)) && e.window && !e.unloading)
                return static_cast<T*>(e.window.data());
        return nullptr;
    }

    template <class T>
    bool isLoaded() const
    {
        return find<T>() != nullptr;
    }
    template <class T>
    void unload()
    {
        if (T* window = find<T>())
            unload(window);
    }

    // QueryUnload, Unload, then the window is gone: its timers stop at once,
    // the window itself is deleted by the event loop. Unloading a window that
    // is already being unloaded does nothing.
    void unload(Window* window);
    // Every loaded window, last loaded first.
    void unloadAll();

    std::vector<Window*> loaded() const;

signals:
    // The last loaded window has been unloaded: the program ends.
    void allUnloaded();

private:
    struct Entry {
        std::type_index type;
        QPointer<Window> window;
        bool unloading = false;
    };
    void add(std::type_index type, Window* window);

    AppContext& m_context;
    std::vector<Entry> m_entries;
    std::map<std::type_index, std::function<Window*(AppContext&)>> m_factories;
};

} // namespace platform
