#pragma once

#include "platform/AppContext.h"
#include "platform/Window.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <typeindex>
#include <vector>

// One instance per window class. Touching a window that is not loaded creates
// it hidden and runs its Load; windows are kept in load order.
namespace platform {

class WindowRegistry : public QObject {
    Q_OBJECT
public:
    explicit WindowRegistry(AppContext& context) : m_context(context) {}
    ~WindowRegistry() override;

    template <class T> T& get()
    {
        if (T* existing = find<T>())
            return *existing;
        auto* window = new T(m_context);
        add(std::type_index(typeid(T)), window);
        window->onLoad();
        return *window;
    }

    template <class T> T* find() const
    {
        for (const Entry& e : m_entries)
            if (e.type == std::type_index(typeid(T)) && e.window && !e.unloading)
                return static_cast<T*>(e.window.data());
        return nullptr;
    }

    template <class T> bool isLoaded() const { return find<T>() != nullptr; }
    template <class T> void unload()
    {
        if (T* window = find<T>())
            unload(window);
    }

    // QueryUnload, Unload, then the window is gone. Unloading a window that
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
};

} // namespace platform
