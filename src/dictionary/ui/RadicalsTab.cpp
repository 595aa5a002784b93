/*
 * Builds the radicals tab and routes the chart's mouse signals to its text fields. The constructor
 * places the chart view, the component-forms view, a meaning box, a hidden sound field, a
 * traditional or simplified radio pair and an info group of four value labels. It then connects
 * the chart's hovered, pressed and clicked signals. Hovering shows a meaning, a right-button press
 * fills the info labels from RadicalInfo, and a click looks up the radical's spoken character and
 * hands it to the speak hook. Every lookup fetches the character database from the hook afresh.
 */
#include "dictionary/ui/RadicalsTab.h"

#include "dictionary/RadicalChart.h"
#include "dictionary/RadicalInfo.h"
#include "dictionary/RadicalMeanings.h"
#include "dictionary/ui/ComponentFormsView.h"
#include "dictionary/ui/RadicalChartView.h"
#include "dictionary/ui/RadicalsTabControls.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace dictionary {

RadicalsTab::RadicalsTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("radicalsTab"));

    m_ui->radikal = new RadicalChartView(this);
    const QRect area = RadicalChart::chartArea();
    // The view is placed at the same twips area that RadicalChartView subtracts in pixelsOf, so
    // its pixels line up with RadicalChart's hot spots.
    platform::place(m_ui->radikal, area.left(), area.top(), area.width(), area.height());

    m_ui->Image1 = new ComponentFormsView(this);
    platform::place(m_ui->Image1, 8160, 600, 2325, 6885);

    m_ui->Txtradical = new QLineEdit(this);
    m_ui->Txtradical->setObjectName(QStringLiteral("Txtradical"));
    m_ui->Txtradical->setReadOnly(true);
    platform::place(m_ui->Txtradical, 5595, 6000, 2325, 525);

    m_ui->TxtRadSound = new QLineEdit(this);
    m_ui->TxtRadSound->setObjectName(QStringLiteral("TxtRadSound"));
    platform::place(m_ui->TxtRadSound, 1440, 7080, 495, 375);
    // The hidden field only carries the text that radikal_Click passes to speak.
    m_ui->TxtRadSound->hide();

    auto* type = new QGroupBox(QStringLiteral("Show type of radicals"), this);
    type->setObjectName(QStringLiteral("FrameRadicalType"));
    platform::place(type, 120, 6720, 1935, 1095);
    m_ui->Option2[0] = new QRadioButton(QStringLiteral("Traditional"), type);
    m_ui->Option2[1] = new QRadioButton(QStringLiteral("Simplified"), type);
    for (int i = 0; i < 2; ++i) {
        m_ui->Option2[i]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        platform::place(m_ui->Option2[i], 120, 300 + 360 * i, 1695, 300);
    }
    // Traditional starts checked, matching RadicalChartView's default of not simplified.
    m_ui->Option2[0]->setChecked(true);
    // Only the picture changes: the hot spots and the meaning shown stay.
    connect(m_ui->Option2[1], &QRadioButton::toggled, m_ui->radikal, &RadicalChartView::setSimplified);

    auto* info = new QGroupBox(QStringLiteral("Info"), this);
    info->setObjectName(QStringLiteral("FrameInfo"));
    platform::place(info, 2160, 6720, 5775, 1095);
    auto caption = [info](const QString& text, double left, double top) {
        auto* label = new platform::PlainLabel(text, info);
        platform::place(label, left, top, 720, 255);
    };
    caption(QStringLiteral("Rad. Nr:"), 120, 240);
    caption(QStringLiteral("Strokes"), 120, 600);
    caption(QStringLiteral("Meaning"), 1680, 240);
    caption(QStringLiteral("Pinyin"), 1680, 600);
    const struct {
        double left, top, width;
    } values[4] = {{840, 240, 735}, {840, 600, 735}, {2400, 240, 3255}, {2520, 600, 3135}};
    // Labels 0 and 1 sit beside "Rad. Nr:" and "Strokes", and labels 2 and 3 beside "Meaning" and
    // "Pinyin". radikal_MouseDown fills them from RadicalInfo::labels by the same index.
    for (int i = 0; i < 4; ++i) {
        m_ui->LblRad[i] = new platform::PlainLabel(info);
        m_ui->LblRad[i]->setObjectName(QStringLiteral("LblRad_%1").arg(i));
        m_ui->LblRad[i]->setIndent(platform::twipsToPixels(this, 60)); // apart from its caption
        platform::place(m_ui->LblRad[i], values[i].left, values[i].top, values[i].width, 255);
    }

    connect(m_ui->radikal, &RadicalChartView::hovered, this, &RadicalsTab::radikal_MouseMove);
    connect(m_ui->radikal, &RadicalChartView::pressed, this, &RadicalsTab::radikal_MouseDown);
    connect(m_ui->radikal, &RadicalChartView::clicked, this, &RadicalsTab::radikal_Click);
}

RadicalsTab::~RadicalsTab() = default;

const platform::Database* RadicalsTab::characters() const
{
    // Without a characters hook, the lookups get a null database.
    return m_hooks.characters ? m_hooks.characters() : nullptr;
}

void RadicalsTab::radikal_MouseMove(int index)
{
    // An index past RadicalMeanings leaves the previous meaning in place.
    if (index >= 0 && index < int(RadicalMeanings.size()))
        m_ui->Txtradical->setText(QString::fromUtf8(RadicalMeanings[index]));
}

void RadicalsTab::radikal_MouseDown(int index, Qt::MouseButton button)
{
    // Every press first clears the four labels, so a left press also empties what an earlier right
    // press showed.
    for (QLabel* label : m_ui->LblRad)
        label->clear();
    if (button != Qt::RightButton)
        return;
    // RadicalInfo takes the radical number, one more than the hot spot: hot spot 0 is radical 1.
    const RadicalInfo::Labels labels = RadicalInfo::labels(index + 1, characters());
    for (int i = 0; i < 4; ++i)
        m_ui->LblRad[i]->setText(labels[i]);
}

void RadicalsTab::radikal_Click(int index)
{
    m_ui->TxtRadSound->setText(RadicalInfo::spokenCharacter(index + 1, characters()));
    // An empty spoken character means nothing is spoken.
    if (m_ui->TxtRadSound->text().isEmpty())
        return;
    // Speaking happens only when a speak hook is set.
    if (m_hooks.speak)
        m_hooks.speak(m_ui->TxtRadSound->text());
}

} // namespace dictionary
