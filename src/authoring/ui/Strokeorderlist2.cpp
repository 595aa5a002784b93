#include "authoring/ui/Strokeorderlist2.h"

#include "authoring/ui/MissingAnimationListView.h"

namespace authoring {

Strokeorderlist2::Strokeorderlist2(platform::AppContext& context)
    : windows::StudyListAnimationsWindow(context)
    , view(new MissingAnimationListView(*this, ListKind::StudyList))
{
    setObjectName(QStringLiteral("Strokeorderlist2"));
}

void Strokeorderlist2::onLoad()
{
    view->load();
}

void Strokeorderlist2::onUnload()
{
    view->unload();
}

} // namespace authoring
