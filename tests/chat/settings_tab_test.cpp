// The settings tab both chat windows share, on a window of its own: where
// each colour sample's pick lands, how the stored fonts follow one another,
// the size read-out's dialog, the character set at load, and where a
// window's own parts stand in the tabbing.
#include "chat/common/ui/ChatSettingsTab.h"
#include "input/CharacterIndex.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Window.h"
#include "support/Controls.h"
#include "support/RecordingDialogs.h"
#include "widgets/ColorApply.h"
#include "widgets/ColorPalette.h"
#include "widgets/ColorSwatch.h"
#include "widgets/FontRow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using chat::common::ChatSettingsTab;
using Sample = ChatSettingsTab::ColorSample;
using platform::OleColor;
using testsupport::control;

namespace {

// A plain layout with the label colours; sizeOpensDialog as the teacher's
// when asked.
ChatSettingsTab::Design design(bool sizeOpensDialog)
{
    // Value-initialising the Design leaves every field not set below at its default, so only the
    // positions, the label colours and the size flag differ from a blank design.
    ChatSettingsTab::Design d{};
    d.chineseFont = {0, 0};
    d.otherFont = {0, 1};
    d.colors = {1, 0};
    d.characters = {1, 1};
    d.sources = {2, 0, 1, 2};
    // Turning label colours on gives the label samples their swatches, which the first test picks
    // through Shape4 and Shape5 and expects on the strip.
    d.labelColors = true;
    d.sizeOpensDialog = sizeOpensDialog;
    return d;
}

// A window with a Chinese box, an other box, a label strip, and the tab
// with one part and one character option of the window's own.
struct SettingsWindow {
    // Members initialise in declaration order, so dialogs and state exist before context takes
    // their addresses, and context exists before window is built from it; reordering the fields
    // would hand both half-built objects.
    explicit SettingsWindow(bool sizeOpensDialog = false)
        : context{state, platform::ProgramFolder(QString()), &dialogs, nullptr, {}, {}}
        , window(context)
    {
        auto* v = new QVBoxLayout(&window);
        chinese = new QLineEdit(&window);
        other = new QLineEdit(&window);
        strip = new QLabel(&window);
        // The own part and own option get object names because the tab-order test finds widgets
        // only by name.
        auto* ownPart = new QLineEdit;
        ownPart->setObjectName(QStringLiteral("ownPart"));
        auto* ownOption = new QCheckBox;
        ownOption->setObjectName(QStringLiteral("ownOption"));
        // The tab is given the fixture's index, so showCharacterSet loads into s.index, which is
        // what the character-set test then reads back.
        tab = new ChatSettingsTab(design(sizeOpensDialog), window, index, {{ownPart, {3, 0, 1, 2}}}, {ownOption});
        for (QWidget* w : QList<QWidget*>{chinese, other, strip, tab})
            v->addWidget(w);
        // Each font list gets exactly one box, so a background or text pick must reach both the
        // Chinese and the Other box to pass the first test.
        tab->setFontBoxes(ChatSettingsTab::FontList::Chinese, {chinese});
        tab->setFontBoxes(ChatSettingsTab::FontList::Other, {other});
        tab->setLabelStrips({strip});
        // Every colorsChanged emission is appended whole, so a test can check that one pick
        // produced exactly one signal with exactly one sample.
        QObject::connect(tab, &ChatSettingsTab::colorsChanged,
                         [this](const QList<Sample>& samples) { reported << samples; });
    }

    testsupport::RecordingDialogs dialogs;
    input::CharacterIndex index;
    platform::ProgramState state{platform::SpeechEngineFactory()};
    platform::AppContext context;
    platform::Window window;
    QLineEdit* chinese;
    QLineEdit* other;
    QLabel* strip;
    ChatSettingsTab* tab;
    QList<QList<Sample>> reported;
};

// Each case needs a fresh window, since a pick left on a palette or in reported would spoil the
// next case's before-and-after checks.
TEST(ChatSettingsTab, EachSamplesPickLandsOnlyWhereItsSampleSays)
{
    // The background and text go to every box of the window, the label
    // colours only to the strips.
    struct Case {
        Sample sample;
        const char* swatch;
        bool onStrips;
        QPalette::ColorRole role;
    };
    // Back and Text land on the boxes' Base and Text roles; LabelBack and LabelText land on the
    // strip's Window and WindowText roles.
    const Case cases[]{
        {Sample::Back, "Shape1", false, QPalette::Base},
        {Sample::Text, "Shape2", false, QPalette::Text},
        {Sample::LabelBack, "Shape5", true, QPalette::Window},
        {Sample::LabelText, "Shape4", true, QPalette::WindowText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swatch);
        SettingsWindow s;
        auto& w = s.window;
        // Whole palettes are kept so that a pick meant for the other group can be proved to change
        // nothing there at all.
        const QPalette boxBefore = s.chinese->palette();
        const QPalette stripBefore = s.strip->palette();
        const QColor picked(12, 34, 56);
        // The sample's radio is chosen by the sample's enum value as its index, so the enum order
        // has to match the radio indices.
        control<QRadioButton>(w, "Radiocolor", int(c.sample))->setChecked(true);
        // Emitting the palette's picked signal drives the tab as a pick would, with no mouse.
        emit control<widgets::ColorPalette>(w, "Picture1")->picked(picked);

        EXPECT_EQ(s.reported, QList<QList<Sample>>{{c.sample}});
        // The tab keeps the colour in OLE form, so the expected value goes through the same
        // OleColor::fromQColor conversion.
        EXPECT_EQ(s.tab->color(c.sample), OleColor::fromQColor(picked));
        EXPECT_EQ(control<widgets::ColorSwatch>(w, c.swatch)->fillColor(), OleColor::fromQColor(picked));
        if (c.onStrips) {
            EXPECT_EQ(s.strip->palette().color(c.role), picked);
            EXPECT_EQ(s.chinese->palette(), boxBefore);
        } else {
            EXPECT_EQ(s.chinese->palette().color(c.role), picked);
            EXPECT_EQ(s.other->palette().color(c.role), picked);
            EXPECT_EQ(s.strip->palette(), stripBefore);
        }
    }
}

TEST(ChatSettingsTab, AStoredFontLackingAFieldKeepsWhatTheFontBeforeItHad)
{
    SettingsWindow s;
    // Each stored font is family, size, bold and underline; the Other font leaves its size and
    // bold null and gives underline as the string "true".
    s.tab->showStoredFonts({"DejaVu Serif", 30, 1, 0}, {"DejaVu Sans", QVariant(), QVariant(), "true"});
    EXPECT_EQ(s.chinese->font().family(), "DejaVu Serif");
    EXPECT_EQ(s.chinese->font().pointSizeF(), 30);
    EXPECT_TRUE(s.chinese->font().bold());
    EXPECT_EQ(s.other->font().family(), "DejaVu Sans");
    EXPECT_EQ(s.other->font().pointSizeF(), 30); // no size of its own: the Chinese font's
    // Although the Chinese font is bold and the Other font's bold field is null, the Other box
    // comes out not bold, so only the missing size is carried over here.
    EXPECT_FALSE(s.other->font().bold());
    // The string "true" is enough to turn underline on.
    EXPECT_TRUE(s.other->font().underline());
    EXPECT_EQ(control<widgets::FontRow>(s.window, "FrameChineseFont")->shownName(), "DejaVu Serif");
    // The Other row's size read-out shows "30", the size it took over from the Chinese font.
    EXPECT_EQ(control<widgets::FontRow>(s.window, "FrameOtherFont")->shownSize(), "30");
}

TEST(ChatSettingsTab, OnlyTheDesignThatSaysSoOpensTheDialogFromTheSize)
{
    for (const bool opens : {false, true}) {
        SCOPED_TRACE(opens);
        SettingsWindow s(opens);
        s.tab->showStoredFonts({"DejaVu Serif", 30, 0, 0}, {"DejaVu Sans", 11, 0, 0});
        // The dialog's record starts with a sentinel family, so a click that opened no dialog
        // leaves a family that matches neither stored font.
        s.dialogs.fontAsked = QFont(QStringLiteral("nothing asked"), 5);
        QTest::mouseClick(control<widgets::FontRow>(s.window, "FrameChineseFont")->sizeBox(), Qt::LeftButton);
        // When the dialog opens, its recorded font carries the Other box's family, DejaVu Sans,
        // even though the click was on the Chinese row.
        EXPECT_EQ(s.dialogs.fontAsked.family() == "DejaVu Sans", opens); // the dialog as it stands
        // In both designs the click leaves the Chinese box at 30 points.
        EXPECT_EQ(s.chinese->font().pointSizeF(), 30);
    }
}

// Every character of the set an index holds, in its order.
QStringList charactersOf(const input::CharacterIndex& index)
{
    QStringList all;
    // The bound is inclusive, so entries 0 through charTableUpperBound are read, and a bound of -1
    // yields an empty list.
    for (int i = 0; i <= index.charTableUpperBound(); ++i)
        all << index.CharTable(i);
    return all;
}

TEST(ChatSettingsTab, TheStoredCharacterSetIsCheckedAndLoadedWhicheverWasCheckedBefore)
{
    input::CharacterIndex simplifiedSet;
    simplifiedSet.loadWithCodeTexts(false);
    input::CharacterIndex traditionalSet;
    traditionalSet.loadWithCodeTexts(true);
    // Without two different sets, the comparison inside the loop could not tell which one the tab
    // loaded.
    ASSERT_NE(charactersOf(simplifiedSet), charactersOf(traditionalSet));

    SettingsWindow s;
    auto* simplified = control<QRadioButton>(s.window, "ChineseChar");
    auto* traditional = control<QRadioButton>(s.window, "Option1");
    // Checking traditional first and simplified second shows that the same index is reloaded on a
    // switch back, not merely left with its first load.
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        s.tab->showCharacterSet(stored);
        EXPECT_EQ(traditional->isChecked(), stored);
        EXPECT_EQ(simplified->isChecked(), !stored);
        EXPECT_EQ(s.tab->traditional(), stored);
        EXPECT_EQ(charactersOf(s.index), charactersOf(stored ? traditionalSet : simplifiedSet));
        // After every load the code-text table ends where the character table ends, so the two
        // stay in step.
        EXPECT_EQ(s.index.codeTextTableUpperBound(), s.index.charTableUpperBound());
    }
}

TEST(ChatSettingsTab, TheWindowsOwnPartsTabAfterTheSharedFramesAndBeforeTheSources)
{
    SettingsWindow s;
    QStringList order;
    // Qt's focus chain is circular, so walking from the tab's successor ends when it comes back
    // round to the tab; only named descendants of the tab are kept.
    for (QWidget* w = s.tab->nextInFocusChain(); w != s.tab; w = w->nextInFocusChain())
        if (s.tab->isAncestorOf(w) && !w->objectName().isEmpty())
            order << w->objectName();
    // Only the relative order of these six names is checked; other named widgets between them are
    // skipped.
    const QStringList expected{"Radiocolor_3", "ChineseChar", "Option1", "ownOption", "ownPart", "HyperLink1"};
    QStringList seen;
    for (const QString& name : order)
        if (expected.contains(name))
            seen << name;
    // On failure the whole named order is printed, so the misplaced widget can be seen.
    EXPECT_EQ(seen, expected) << order.join(' ').toStdString();
}

} // namespace
