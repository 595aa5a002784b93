// The "Radicals" tab on a small character database: the chart's hot spots
// under the mouse, the meaning shown, the radical a click says (to a voice
// that records), the four labels of a right press, and the chart switch.
#include "dictionary/ComponentForms.h"
#include "dictionary/RadicalChart.h"
#include "dictionary/SearchFixture.h"
#include "dictionary/ui/ChartFont.h"
#include "dictionary/ui/RadicalChartView.h"
#include "dictionary/ui/RadicalsTab.h"
#include "support/Controls.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRawFont>
#include <gtest/gtest.h>

using namespace dictionary;

namespace {

// The tab's first hook hands it the fixture's character database on each call, and the second
// appends each text it would speak to m_spoken, so speech is checked without a voice.
class RadicalsTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isOpen());
        // Both hooks capture this; m_files is declared before m_tab, so the database outlives the
        // tab that reads it through the first hook.
        m_tab.setHooks(
            {[this] { return m_files.characters.get(); }, [this](const QString& text) { m_spoken << text; }});
        m_tab.resize(800, 600);
    }

    // The tab's controls, by their design names.
    RadicalChartView* chart() const { return testsupport::control<RadicalChartView>(m_tab, "radikal"); }
    QLineEdit* box(const char* name) const { return testsupport::control<QLineEdit>(m_tab, name); }
    // Index 1 of the controls named Option2; the tests use it to switch the chart to its
    // simplified forms.
    QRadioButton* simplifiedChart() const { return testsupport::control<QRadioButton>(m_tab, "Option2", 1); }

    // Sends one mouse event to the centre of cell index, with the global point mapped from the
    // chart's own coordinates; only a press reports its button as held, while a move or release
    // holds none, as Qt's own events do.
    void mouse(QEvent::Type type, int index, Qt::MouseButton button = Qt::NoButton)
    {
        const QPointF at = chart()->centreOf(index);
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, at, chart()->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(chart(), &event);
    }
    // A press and a release on the same cell, which the chart takes as a click; a release on
    // another cell is not one.
    void press(int index, Qt::MouseButton button)
    {
        mouse(QEvent::MouseButtonPress, index, button);
        mouse(QEvent::MouseButtonRelease, index, button);
    }
    // The texts of the four LblRad labels, by index, in the order a right press fills them:
    // number, strokes, first meaning, first reading.
    QStringList labels() const
    {
        QStringList texts;
        for (int i = 0; i < 4; ++i)
            texts << testsupport::control<QLabel>(m_tab, "LblRad", i)->text();
        return texts;
    }

    searchfixture::Files m_files;
    RadicalsTab m_tab;
    QStringList m_spoken;
};

} // namespace

TEST_F(RadicalsTabTest, EachCellOfTheDrawnChartAnswersForItsOwnRadical)
{
    // Cell index n is radical n + 1; ASSERT stops at the first cell whose centre maps elsewhere,
    // instead of reporting up to 214 failures.
    for (int index = 0; index < RadicalChart::kCellCount; ++index)
        ASSERT_EQ(chart()->hotSpotAt(chart()->centreOf(index)), index) << "cell " << index;
    // The text box beside radical 214 is no hot spot.
    EXPECT_EQ(chart()->hotSpotAt(chart()->rect().bottomRight() - QPoint(2, 2)), -1);
}

TEST_F(RadicalsTabTest, HoverShowsTheMeaningAndLeavingKeepsIt)
{
    struct Case {
        int index;
        const char* meaning;
    };
    // Index 0 comes twice, so moving back to a cell shown before rewrites the meaning; index 189
    // is radical 190, whose hot spot is taller than the others.
    for (const Case& c : {Case{0, "one"}, Case{1, "vertical stroke"}, Case{0, "one"}, Case{148, "speak, say"},
                          Case{189, "long hair"}, Case{213, "flute"}}) {
        mouse(QEvent::MouseMove, c.index);
        EXPECT_EQ(box("Txtradical")->text(), c.meaning) << c.index;
    }
    simplifiedChart()->setChecked(true); // the chart changes, the meaning stays
    EXPECT_TRUE(chart()->isSimplified());
    EXPECT_EQ(box("Txtradical")->text(), "flute");
    mouse(QEvent::MouseMove, 148);
    EXPECT_EQ(box("Txtradical")->text(), "speak, say");
}

TEST_F(RadicalsTabTest, ALeftClickSpeaksTheRadicalAndEmptiesTheLabels)
{
    // Index 84 is radical 85; the labels come from the database's row for it.
    press(84, Qt::RightButton);
    EXPECT_EQ(labels(), (QStringList{"85", "4", "water", "shui3"}));
    EXPECT_TRUE(m_spoken.isEmpty()); // a right press says nothing

    // A left click on the same cell clears what the right press filled, speaks the radical and
    // shows it in TxtRadSound.
    press(84, Qt::LeftButton);
    EXPECT_EQ(labels(), (QStringList{"", "", "", ""}));
    EXPECT_EQ(m_spoken, QStringList{"水"});
    EXPECT_EQ(box("TxtRadSound")->text(), "水");

    // The simplified chart speaks and shows the same.
    simplifiedChart()->setChecked(true);
    // Index 11 is radical 12, 八, and index 19 is radical 20; neither is one of the simplified
    // chart's changed cells.
    press(11, Qt::LeftButton);
    press(19, Qt::RightButton);
    EXPECT_EQ(m_spoken, (QStringList{"水", "八"}));
    EXPECT_EQ(labels(), (QStringList{"20", "2", "wrap", "bao1"}));
}

TEST_F(RadicalsTabTest, ARadicalTheDatabaseLacksSaysNothingAndShowsItsNumberOnly)
{
    // Index 213 is radical 214, which the fixture's database has no row for, so only its number
    // can be shown.
    press(213, Qt::LeftButton);
    EXPECT_TRUE(m_spoken.isEmpty());
    press(213, Qt::RightButton);
    EXPECT_EQ(labels(), (QStringList{"214", "", "", ""}));
    // A press on one cell and a release on another is no click.
    mouse(QEvent::MouseButtonPress, 84, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 85, Qt::LeftButton);
    EXPECT_TRUE(m_spoken.isEmpty());
}

// Collects every traditional and simplified radical form and every component form that the chart
// font has no character for, and prints them all on failure.
TEST(RadicalChartFont, HasEveryShapeTheChartsDraw)
{
    // Without a valid raw font no shape could be checked, so the test stops here.
    const QRawFont font = QRawFont::fromFont(chartFont(24));
    ASSERT_TRUE(font.isValid());
    QString missing;
    for (int radical = 1; radical <= RadicalChart::kCellCount; ++radical)
        for (QChar shape : {RadicalChart::traditionalForm(radical), RadicalChart::simplifiedForm(radical)})
            if (!font.supportsCharacter(shape))
                missing += shape;
    for (const ComponentForm& form : kComponentForms)
        if (!font.supportsCharacter(QChar(form.form)))
            missing += QChar(form.form);
    EXPECT_TRUE(missing.isEmpty()) << missing.toStdString();
}
