/*
 * Forwards the window's load and unload to a MissingAnimationListView made for traditional forms;
 * the view does the listing and the window only passes the calls on.
 */
#include "authoring/ui/Strokeorderlist3.h"

#include "authoring/ui/MissingAnimationListView.h"

namespace authoring {

Strokeorderlist3::Strokeorderlist3(platform::AppContext& context)
    : windows::TraditionalAnimationsWindow(context)
    , m_view(new MissingAnimationListView(*this, ListKind::TraditionalForms))
{
    setObjectName(QStringLiteral("Strokeorderlist3"));
}

void Strokeorderlist3::onLoad()
{
    m_view->load();
}

void Strokeorderlist3::onUnload()
{
    m_view->unload();
}

} // namespace authoring
