#include "chat/common/ui/RefusalNotice.h"

#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"

namespace chat::common {

RefusalNotice::RefusalNotice(platform::Window& window) : QObject(&window), m_window(window) {}

void RefusalNotice::tell(const QString& text)
{
    if (m_waiting)
        return;
    m_waiting = true;
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            if (m_window.context().dialogs)
                m_window.context().dialogs->message(&m_window, QStringLiteral("Brushtalk"), text);
            m_waiting = false;
        },
        Qt::QueuedConnection);
}

} // namespace chat::common
