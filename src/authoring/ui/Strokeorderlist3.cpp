#include "authoring/ui/Strokeorderlist3.h"

#include "authoring/ui/MissingAnimationListView.h"

namespace authoring {

Strokeorderlist3::Strokeorderlist3(platform::AppContext& context)
    : windows::TraditionalAnimationsWindow(context)
    , view(new MissingAnimationListView(*this, ListKind::TraditionalForms))
{
    setObjectName(QStringLiteral("Strokeorderlist3"));
}

void Strokeorderlist3::onLoad()
{
    view->load();
}

void Strokeorderlist3::onUnload()
{
    view->unload();
}

} // namespace authoring
