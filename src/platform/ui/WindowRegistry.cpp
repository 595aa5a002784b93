#include "platform/ui/WindowRegistry.h"

#include <QTimer>

#include <algorithm>

namespace platform {

WindowRegistry::~WindowRegistry()
{
    for (Entry& e : m_entries)
        delete e.window.data();
}

void WindowRegistry::add(std::type_index type, Window* window)
{
    m_entries.push_back({type, window, false});
}

void WindowRegistry::unload(Window* window)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [window](const Entry& e) { return e.window == window; });
    if (it == m_entries.end() || it->unloading)
        return;
    it->unloading = true;
    window->onQueryUnload();
    window->onUnload();
    window->hide();
    // The window is only deleted once an event loop comes round, and until
    // then its timers would still run its handlers. A nested event loop inside
    // such a handler (a load, a modal box) then deletes the window under it.
    for (QTimer* timer : window->findChildren<QTimer*>())
        timer->stop();
    m_entries.erase(
        std::find_if(m_entries.begin(), m_entries.end(), [window](const Entry& e) { return e.window == window; }));
    window->deleteLater();
    if (m_entries.empty())
        emit allUnloaded();
}

void WindowRegistry::unloadAll()
{
    // Last to first; a window's unload may unload others, so look again each time.
    while (!m_entries.empty()) {
        auto it = std::find_if(m_entries.rbegin(), m_entries.rend(), [](const Entry& e) { return !e.unloading; });
        if (it == m_entries.rend())
            break;
        if (!it->window) {
            m_entries.erase(std::next(it).base());
            continue;
        }
        unload(it->window.data());
    }
}

std::vector<Window*> WindowRegistry::loaded() const
{
    std::vector<Window*> windows;
    for (const Entry& e : m_entries)
        if (e.window && !e.unloading)
            windows.push_back(e.window.data());
    return windows;
}

} // namespace platform
