/*
 * Forwards the window's load and unload to a MissingAnimationListView made for the study list; the
 * view does the listing and the window only passes the calls on.
 */
#include "authoring/ui/Strokeorderlist2.h"

#include "authoring/ui/MissingAnimationListView.h"

namespace authoring {

Strokeorderlist2::Strokeorderlist2(platform::AppContext& context)
    : windows::StudyListAnimationsWindow(context)
    , m_view(new MissingAnimationListView(*this, ListKind::StudyList))
{
    setObjectName(QStringLiteral("Strokeorderlist2"));
}

void Strokeorderlist2::onLoad()
{
    m_view->load();
}

void Strokeorderlist2::onUnload()
{
    m_view->unload();
}

} // namespace authoring
