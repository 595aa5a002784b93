#pragma once

#include <QWidget>

namespace platform {

struct AppContext;
class WindowRegistry;

// A top-level window with the design's life cycle: Load runs once when the
// window is first touched, QueryUnload and Unload when it is closed or
// unloaded. Closing a window unloads it through the registry.
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(AppContext& context, QWidget* parent = nullptr);

    AppContext& context() const { return m_context; }

    virtual void onLoad() {}
    virtual void onQueryUnload() {}
    virtual void onUnload() {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AppContext& m_context;
};

} // namespace platform
