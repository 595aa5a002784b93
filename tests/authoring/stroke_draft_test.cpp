// The stroke editor's text rules for building, changing and removing strokes.
#include "authoring/StrokeDraft.h"
#include "strokes/AnimationPage.h"
#include "strokes/StrokeSamples.h"

#include <gtest/gtest.h>

using namespace authoring;
using namespace strokes;
using strokestest::kTwoStrokes;

TEST(StrokeDraftRules, BuildsChangesAndRemovesStrokes)
{
    StrokeDraft draft;
    draft.openStroke(DirectionCode::kEast, kPauseFlow, kRadicalPart);
    EXPECT_EQ(draft.currentStroke(), "#1PR:");
    draft.closeStroke({"19,40", "170,38"});
    draft.openStroke(DirectionCode::kSouth, kPauseFlow, kNonRadicalPart);
    draft.closeStroke({"95,12", "96,230"});
    EXPECT_EQ(draft.strokeData(), kTwoStrokes);
    EXPECT_EQ(draft.currentStroke(), "#3PO:95,12;96,230;");
    EXPECT_EQ(draft.page(), AnimationPage::wrap(kTwoStrokes));

    draft.setLastDirection(DirectionCode::kSouthWest);
    draft.switchLastFlow();
    draft.switchLastPart();
    EXPECT_EQ(draft.strokeData(), "#1PR:19,40;170,38;#4NR:95,12;96,230;");
    draft.switchLastFlow();
    draft.switchLastPart();
    EXPECT_EQ(draft.strokeData(), "#1PR:19,40;170,38;#4PO:95,12;96,230;");

    draft.removeCurrentStroke();
    EXPECT_EQ(draft.strokeData(), "#1PR:19,40;170,38;");
    EXPECT_EQ(draft.currentStroke(), "");

    // A stroke closed without points is its header alone.
    draft.clear();
    draft.openStroke('1', 'P', 'R');
    draft.closeStroke({});
    draft.openStroke('3', 'P', 'R');
    draft.closeStroke({"12,4"});
    EXPECT_EQ(draft.strokeData(), "#1PR:#3PR:12,4;");

    // Typed text: the current stroke is longer than the data, so nothing is cut;
    // a "#" at the very end has no digit to replace; no letters, nothing to switch.
    draft.setStrokeData("#1P");
    draft.removeCurrentStroke();
    EXPECT_EQ(draft.strokeData(), "#1P");
    draft.setStrokeData("12,4;#");
    draft.setLastDirection('8');
    draft.switchLastFlow();
    draft.switchLastPart();
    EXPECT_EQ(draft.strokeData(), "12,4;#");
}
