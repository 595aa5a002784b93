#pragma once

#include "windows/StudyListAnimationsWindow.h"

namespace authoring {

class MissingAnimationListView;

// The study-list window (Strokeorderlist2): the characters of the current
// study list that have no stroke animation yet, as a page of links.
class Strokeorderlist2 : public windows::StudyListAnimationsWindow {
    Q_OBJECT
public:
    explicit Strokeorderlist2(platform::AppContext& context);

    void onLoad() override;
    void onUnload() override;

private:
    MissingAnimationListView* m_view;
};

} // namespace authoring
