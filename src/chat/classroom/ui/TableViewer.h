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
    // First, so that the controls below are made before they are named.
    ViewerControls m_controls;

public:
    TableViewer(platform::AppContext& context, const QString& name, int heightTwips, int browserTop)
        : Interface(context)
        , m_controls(buildViewer(this, name, heightTwips, browserTop))
    {
    }

    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QLabel* Image15 = m_controls.image15;
    QLabel* Label3 = m_controls.label3;
    QLabel* Label4 = m_controls.label4;
    QTreeWidget* tvwTables = m_controls.tvwTables;
    QTreeWidget* lvwFields = m_controls.lvwFields;
    // NOLINTEND(readability-identifier-naming)

protected:
    QWidget* client() const { return m_controls.client; }
    QMenu* fileMenu() const { return m_controls.file; }
    TableBrowser& browser() const { return *m_controls.browser; }

    void resizeEvent(QResizeEvent* event) override
    {
        Interface::resizeEvent(event);
        tileViewer(this, m_controls);
    }
};

} // namespace chat::classroom
