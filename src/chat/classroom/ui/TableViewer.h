#pragma once

#include "chat/classroom/ui/ViewerParts.h"

#include <QResizeEvent>
#include <QString>

namespace platform {
struct AppContext;
}

namespace chat::classroom {

// A window with the viewers' frame: the "File" menu, the tiled client area,
// the path and instruction labels and the table browser. `Interface` is the
// window interface the viewer stands behind.
template <class Interface>
class TableViewer : public Interface {
public:
    TableViewer(platform::AppContext& context, const QString& name, int heightTwips, int browserTop)
        : Interface(context)
        , m_viewer(buildViewer(this, name, heightTwips, browserTop))
    {
    }

protected:
    const ViewerControls& viewer() const { return m_viewer; }
    QWidget* client() const { return m_viewer.client; }
    QMenu* fileMenu() const { return m_viewer.file; }
    TableBrowser& browser() const { return *m_viewer.browser; }

    void resizeEvent(QResizeEvent* event) override
    {
        Interface::resizeEvent(event);
        tileViewer(this, m_viewer);
    }

private:
    ViewerControls m_viewer;
};

} // namespace chat::classroom
