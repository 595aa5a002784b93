#pragma once

#include "windows/TraditionalAnimationsWindow.h"

namespace authoring {

class MissingAnimationListView;

// The traditional-forms window (Strokeorderlist3): traditional forms of
// animated characters that have no animation of their own, as links.
class Strokeorderlist3 : public windows::TraditionalAnimationsWindow {
    Q_OBJECT
public:
    explicit Strokeorderlist3(platform::AppContext& context);

    void onLoad() override;
    void onUnload() override;

private:
    MissingAnimationListView* m_view;
};

} // namespace authoring
