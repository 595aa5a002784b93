// The stroke editor's rules: which controls are on after each action, how
// option changes rewrite the last header, and what "Accept stroke" takes.
#include "authoring/StrokeEditor.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

using namespace authoring;

namespace {

// The controls as a short text, so a failing row says which differ.
std::string describe(const EditorControls& c)
{
    // The names of the flags that are on, in one fixed order, so two EditorControls compare as
    // strings and a failing case prints both lists.
    std::string out;
    auto flag = [&out](const char* name, bool on) {
        if (on)
            out += std::string(name) + " ";
    };
    flag("download", c.download);
    flag("start", c.startStroke);
    flag("end", c.endStroke);
    flag("testStroke", c.testStroke);
    flag("testChar", c.testCharacter);
    flag("upload", c.upload);
    flag("options", c.options);
    flag("pad", c.pad);
    flag("red", c.acceptRed);
    flag("player", c.playerShown);
    flag("return", c.testStrokeReturns);
    return out;
}

using Action = std::function<void(StrokeEditor&)>;

// A character handed over by its key; the cases start from this.
const Action kTake = [](StrokeEditor& e) { e.takeCharacter("-27073"); };
// Direction index 1, which HeaderRewritesShowInTheTextAndSurviveAccept shows gives header tag '1'.
const Action kDirection = [](StrokeEditor& e) { e.chooseDirection(1); };
const Action kStart = [](StrokeEditor& e) { e.startStroke(); };
// Ends the open stroke with two points, which also turns "Accept stroke" red.
const Action kEnd = [](StrokeEditor& e) { e.endStroke({"19,40", "170,38"}); };
const Action kAccept = [](StrokeEditor& e) { e.acceptStroke(); };
const Action kTestStroke = [](StrokeEditor& e) { e.testStroke(); };
const Action kTestChar = [](StrokeEditor& e) { e.testCharacter(); };
// Header options chosen while the last stroke's header may still be edited.
const Action kOtherDirection = [](StrokeEditor& e) { e.chooseDirection(3); };
// Chooses the part letter 'O' in place of the default 'R'.
const Action kNonRadical = [](StrokeEditor& e) { e.choosePart('O'); };
const Action kClearStroke = [](StrokeEditor& e) { e.clearThisStroke(); };
const Action kClearAll = [](StrokeEditor& e) { e.clearAll(); };
const Action kUploaded = [](StrokeEditor& e) { e.uploaded(); };
// A download first empties the strokes and the character key, then the reserved character arrives.
const Action kDownload = [](StrokeEditor& e) {
    e.beginDownload();
    e.takeCharacter("20108");
};
// Only a character handed over, which keeps the strokes already made.
const Action kHandOver = [](StrokeEditor& e) { e.takeCharacter("20108"); };
// Text typed into the stroke box by hand, then taken with "Accept stroke".
Action typed(const char* text)
{
    return [text](StrokeEditor& e) {
        // The text replaces the stroke box as if typed, and "Accept stroke" then takes it into the
        // draft.
        e.setStrokeText(text);
        e.acceptStroke();
    };
}

// One row of the table: a name printed on failure, the actions run in order on a fresh editor, and
// the controls expected after them.
struct StateCase {
    const char* name;
    std::vector<Action> actions;
    EditorControls expected;
};

// Builds the expected controls with only the listed members on, set through pointers to members.
EditorControls controls(std::initializer_list<bool EditorControls::*> on)
{
    EditorControls c{};
    // c{} keeps any default member values, so download and options are switched off here; after
    // the loop only the listed members are on.
    c.download = c.options = false;
    for (auto member : on)
        c.*member = true;
    return c;
}

using C = EditorControls;

} // namespace

TEST(StrokeEditorState, ControlsAfterEachAction)
{
    // The rows show the rules: upload is on only after "Test Character" with a character and
    // well-formed strokes; a later change of strokes, header or character turns it off; "Test
    // stroke" switches between the player and Return.
    const std::vector<StateCase> cases{
        {"window load", {}, controls({&C::download, &C::options})},
        {"a character arrives", {kTake}, controls({&C::download, &C::options, &C::startStroke})},
        {"start without a direction records nothing",
         {kTake, kStart},
         controls({&C::download, &C::options, &C::startStroke})},
        {"start stroke", {kTake, kDirection, kStart}, controls({&C::endStroke, &C::pad})},
        {"end stroke",
         {kTake, kDirection, kStart, kEnd},
         controls({&C::testStroke, &C::download, &C::testCharacter, &C::options, &C::acceptRed})},
        {"accept stroke",
         {kTake, kDirection, kStart, kEnd, kAccept},
         controls({&C::testStroke, &C::download, &C::testCharacter, &C::options, &C::startStroke})},
        {"test stroke shows the player and reads Return",
         {kTake, kDirection, kStart, kEnd, kAccept, kTestStroke},
         controls({&C::testStroke, &C::download, &C::testCharacter, &C::options, &C::startStroke, &C::playerShown,
                   &C::testStrokeReturns})},
        {"Return goes back to the pad",
         {kTake, kDirection, kStart, kEnd, kAccept, kTestStroke, kTestStroke},
         controls({&C::testStroke, &C::download, &C::testCharacter, &C::options, &C::startStroke})},
        {"test character unlocks the upload",
         {kTake, kDirection, kStart, kEnd, kAccept, kTestChar},
         controls({&C::download, &C::testCharacter, &C::options, &C::upload, &C::playerShown})},
        {"test character without a character keeps the upload off",
         {kDirection, kTake, kStart, kEnd, kAccept, kUploaded, kTestChar},
         controls({&C::download, &C::testCharacter, &C::options, &C::playerShown})},
        {"after Test stroke, Test Character leaves Return on the switched-off button",
         {kTake, kDirection, kStart, kEnd, kAccept, kTestStroke, kTestChar},
         controls({&C::download, &C::testCharacter, &C::options, &C::upload, &C::playerShown, &C::testStrokeReturns})},
        {"clear this stroke mid-stroke",
         {kTake, kDirection, kStart, kClearStroke},
         controls({&C::startStroke, &C::options})},
        {"clear all after end stroke",
         {kTake, kDirection, kStart, kEnd, kClearAll},
         controls({&C::testStroke, &C::download, &C::testCharacter, &C::options})},
        {"clear all after test character turns the upload off",
         {kTake, kDirection, kStart, kEnd, kAccept, kTestChar, kClearAll},
         controls({&C::download, &C::testCharacter, &C::options})},
        {"a new download after test character turns the upload off",
         {kTake, kDirection, kStart, kEnd, kAccept, kTestChar, kDownload},
         controls({&C::download, &C::testCharacter, &C::options, &C::startStroke})},
        {"another character handed over after test character turns the upload off",
         {kTake, kDirection, kStart, kEnd, kAccept, kTestChar, kHandOver},
         controls({&C::download, &C::testCharacter, &C::options, &C::startStroke, &C::playerShown})},
        {"test character with no stroke keeps the upload off",
         {kTake, kTestChar},
         controls({&C::download, &C::options, &C::playerShown})},
        {"garbage typed into the stroke box keeps the upload off",
         {kTake, kDirection, kStart, kEnd, typed("hello <b>"), kTestChar},
         controls({&C::download, &C::testCharacter, &C::options, &C::playerShown})},
        {"garbage typed after test character turns the upload off",
         {kTake, kDirection, kStart, kEnd, kAccept, kTestChar, typed("#1PR:1,")},
         controls({&C::download, &C::testCharacter, &C::options, &C::startStroke})},
        {"a well-formed stroke typed by hand can be uploaded",
         {kTake, kDirection, kStart, kEnd, typed("#3NO:5,5;6,6;"), kTestChar},
         controls({&C::download, &C::testCharacter, &C::options, &C::upload, &C::playerShown})},
        // Only the strokes "Test Character" played can be uploaded.
        {"other strokes typed and accepted after test character turn the upload off",
         {kTake, kDirection, kStart, kEnd, kAccept, kTestChar, typed("#3NO:5,5;6,6;")},
         controls({&C::download, &C::testCharacter, &C::options, &C::startStroke})},
        {"the tested strokes accepted again keep the upload",
         {kTake, kDirection, kStart, kEnd, kAccept, kTestChar, kAccept},
         controls({&C::download, &C::testCharacter, &C::options, &C::startStroke, &C::upload})},
        {"a direction changed after test character turns the upload off",
         {kTake, kDirection, kStart, kEnd, kTestChar, kOtherDirection},
         controls({&C::download, &C::testCharacter, &C::options, &C::acceptRed})},
        {"the radical option changed after test character turns the upload off",
         {kTake, kDirection, kStart, kEnd, kTestChar, kNonRadical},
         controls({&C::download, &C::testCharacter, &C::options, &C::acceptRed})},
        {"test character after the change unlocks the upload again",
         {kTake, kDirection, kStart, kEnd, kTestChar, kOtherDirection, kTestChar},
         controls({&C::download, &C::testCharacter, &C::options, &C::acceptRed, &C::upload, &C::playerShown})},
        {"clear this stroke after test character turns the upload off",
         {kTake, kDirection, kStart, kEnd, kAccept, kStart, kEnd, kAccept, kTestChar, kClearStroke},
         controls({&C::download, &C::testCharacter, &C::options, &C::startStroke, &C::playerShown})},
        {"a delivered upload",
         {kTake, kDirection, kStart, kEnd, kAccept, kTestChar, kUploaded},
         controls({&C::download, &C::testCharacter, &C::options})},
    };
    // Each case gets its own editor, so one case's state never reaches the next.
    for (const StateCase& c : cases) {
        StrokeEditor editor;
        for (const Action& a : c.actions)
            a(editor);
        // The case name goes with a failure, and the two descriptions show which flags differ.
        EXPECT_EQ(describe(editor.controls()), describe(c.expected)) << c.name;
    }
}

TEST(StrokeEditorState, HeaderRewritesShowInTheTextAndSurviveAccept)
{
    StrokeEditor editor;
    editor.takeCharacter("19968");
    editor.chooseDirection(1);
    editor.chooseFlow('P');
    editor.startStroke();
    editor.endStroke({"19,40", "170,38"});
    EXPECT_EQ(editor.strokeText(), "#1PR:19,40;170,38;");

    // The stroke has ended but is not accepted, so these three choices rewrite the last header
    // from "#1PR" to "#3NO" in place.
    editor.chooseDirection(3); // vertical
    editor.chooseFlow('N');
    editor.choosePart('O');
    EXPECT_EQ(editor.draft().strokeData(), "#3NO:19,40;170,38;");
    // The stroke box mirrors the rewritten draft.
    EXPECT_EQ(editor.strokeText(), editor.draft().strokeData());
    // Accepting keeps the rewritten header.
    editor.acceptStroke();
    EXPECT_EQ(editor.draft().strokeData(), "#3NO:19,40;170,38;");

    // Outside header editing an option only chooses what the next stroke gets.
    editor.chooseDirection(0); // right-falling: code 2, as the dot
    // The stroke is accepted, so the new direction leaves the data as it was.
    EXPECT_EQ(editor.draft().strokeData(), "#3NO:19,40;170,38;");
    editor.startStroke();
    editor.endStroke({"1,2"});
    // The next stroke takes direction 2 and keeps the flow 'N' and part 'O' chosen before.
    EXPECT_EQ(editor.draft().strokeData(), "#3NO:19,40;170,38;#2NO:1,2;");
    // directionTag gives the character written into the header for a direction code.
    EXPECT_EQ(StrokeEditor::directionTag(2), '2');

    // Text typed by hand is what "Accept stroke" keeps.
    editor.setStrokeText("#1PR:5,5;");
    editor.acceptStroke();
    // The typed text replaces the whole data, not only the last stroke.
    EXPECT_EQ(editor.draft().strokeData(), "#1PR:5,5;");
}

TEST(StrokeEditorState, ClearingAndNewCharacters)
{
    StrokeEditor editor;
    // A direction chosen before the character arrives still holds for the first stroke.
    editor.chooseDirection(1);
    editor.takeCharacter("19968");
    editor.startStroke();
    // Clearing mid-stroke removes the open stroke, which left only its header, so the data is
    // empty.
    editor.clearThisStroke();
    EXPECT_EQ(editor.draft().strokeData(), "");
    editor.clearThisStroke(); // a second time removes nothing
    EXPECT_EQ(editor.draft().strokeData(), "");

    editor.startStroke();
    editor.endStroke({"1,1"});
    // The draft is now "#1PR:1,1;", using the direction chosen at the start.
    editor.acceptStroke();
    // A handed-over character keeps the strokes; a download starts afresh.
    editor.takeCharacter("20108");
    EXPECT_EQ(editor.draft().strokeData(), "#1PR:1,1;");
    EXPECT_EQ(editor.characterKey(), "20108");
    // A download empties the strokes, the stroke box and the character key before any character
    // arrives.
    editor.beginDownload();
    EXPECT_EQ(editor.draft().strokeData(), "");
    EXPECT_EQ(editor.strokeText(), "");
    EXPECT_EQ(editor.characterKey(), "");
}

TEST(StrokeEditorState, UploadRefusalSaysWhyNothingCanBeSent)
{
    StrokeEditor editor;
    // With no character the refusal text is never empty.
    EXPECT_NE(editor.uploadRefusal(), "") << "no character";
    editor.takeCharacter("19968");
    EXPECT_NE(editor.uploadRefusal(), "") << "no stroke";
    // The last point lacks its closing ';', so the data is refused as no animation.
    editor.setStrokeText("#1PR:5,5");
    editor.acceptStroke();
    EXPECT_TRUE(editor.uploadRefusal().startsWith("These strokes are no animation"))
        << editor.uploadRefusal().toStdString();
    // With the ';' the strokes are accepted and nothing stands in the way of an upload.
    editor.setStrokeText("#1PR:5,5;");
    editor.acceptStroke();
    EXPECT_EQ(editor.uploadRefusal(), "");
}
