/*
 * Builds the Settings tab on a grid whose places come from the window's Design, then keeps the
 * window's boxes in step with what the user picks there. Fonts pass through m_dialogFont, which
 * both "Change font" buttons and the stored records share: each choice lands there first and is
 * then applied to one list of boxes. The colour swatches hold the current colours, and the boxes
 * and label strips are recoloured from them or from the palette pick. The radio option checked
 * beside the swatches decides which sample a pick goes to. The two character-set options load the
 * index's tables, and only the option turning on does so.
 */
#include "chat/common/ui/ChatSettingsTab.h"

#include "chat/common/ui/ChatSettingsTabControls.h"
#include "input/CharacterIndex.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/Window.h"
#include "widgets/ChatWindowParts.h"
#include "widgets/ColorApply.h"
#include "widgets/ColorPalette.h"
#include "widgets/ColorSpectrum.h"
#include "widgets/ColorSwatch.h"
#include "widgets/FontRow.h"
#include "widgets/ToneVowelFont.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace chat::common {

using platform::OleColor;
using widgets::named;

namespace {
// The system colours "Reset colors" goes back to: the desktop and the
// window background.
constexpr std::uint32_t kBackAtReset = 0x80000001u;
constexpr std::uint32_t kTextAtReset = 0x80000005u;
} // namespace

ChatSettingsTab::ChatSettingsTab(const Design& design, platform::Window& window, input::CharacterIndex& index,
                                 const std::vector<Part>& ownParts, const QList<QWidget*>& ownCharacterOptions,
                                 QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Controls>())
    , m_window(window)
    , m_index(index)
    , m_labelColors(design.labelColors)
{
    // The Design gives every frame's row, column and spans, so both windows share this code but
    // lay the tab out differently.
    auto* grid = new QGridLayout(this);
    const auto place = [grid](QWidget* part, const Cell& at) {
        grid->addWidget(part, at.row, at.column, at.rowSpan, at.columnSpan);
    };
    m_ui->FrameChineseFont = named<widgets::FontRow>(this, "FrameChineseFont", QStringLiteral("Chinese Font Settings"));
    m_ui->FrameOtherFont = named<widgets::FontRow>(this, "FrameOtherFont", QStringLiteral("Other Font Settings"));
    place(m_ui->FrameChineseFont, design.chineseFont);
    place(m_ui->FrameOtherFont, design.otherFont);
    place(buildColors(), design.colors);
    place(buildCharacters(ownCharacterOptions), design.characters);
    // The window's own parts are added after the shared frames and before the sources frame.
    for (const Part& part : ownParts)
        place(part.widget, part.cell);
    place(widgets::sourcesFrame(this), design.sources);
    for (const Stretch& s : design.rowStretch)
        grid->setRowStretch(s.line, s.factor);
    for (const Stretch& s : design.columnStretch)
        grid->setColumnStretch(s.line, s.factor);

    connect(m_ui->FrameChineseFont, &widgets::FontRow::changeRequested, this,
            [this] { chooseFont(FontList::Chinese); });
    connect(m_ui->FrameOtherFont, &widgets::FontRow::changeRequested, this, [this] { chooseFont(FontList::Other); });
    // A font picked from the size read-out only replaces m_dialogFont: no box changes and
    // fontChosen is not emitted. Without a dialogs service the click does nothing.
    if (design.sizeOpensDialog) {
        connect(m_ui->FrameChineseFont, &widgets::FontRow::sizeClicked, this, [this] {
            platform::Dialogs* dialogs = m_window.context().dialogs;
            if (!dialogs)
                return;
            if (const auto chosen = dialogs->chooseFont(&m_window, m_dialogFont))
                m_dialogFont = *chosen;
        });
    }
    connect(m_ui->Picture1, &widgets::ColorPalette::picked, this, &ChatSettingsTab::pickColor);
    connect(m_ui->Command3, &QPushButton::clicked, this, &ChatSettingsTab::resetColors);
    // toggled fires for the option turning off as well as the one turning on; acting only on "on"
    // loads the tables once for each switch.
    connect(m_ui->ChineseChar, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setCharacterSet(false);
    });
    connect(m_ui->Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setCharacterSet(true);
    });
}

ChatSettingsTab::~ChatSettingsTab() = default;

QWidget* ChatSettingsTab::buildColors()
{
    auto* colors = named<QGroupBox>(this, "FrameColors", QStringLiteral("Colors"));
    auto* c = new QGridLayout(colors);
    // The caption spans two columns on `row`, with the swatch and its option under it on row + 1.
    // The option's index is the ColorSample value, so Radiocolor_2 belongs to LabelBack.
    auto sample = [&](const char* name, const QString& caption, int row, int column, ColorSample option) {
        const auto i = std::size_t(option);
        auto* shape = named<widgets::ColorSwatch>(colors, name);
        shape->setMinimumSize(80, 22);
        m_ui->Radiocolor[i] = named<QRadioButton>(colors, QStringLiteral("Radiocolor_%1").arg(i), QString());
        c->addWidget(new platform::PlainLabel(caption, colors), row, column, 1, 2);
        c->addWidget(shape, row + 1, column);
        c->addWidget(m_ui->Radiocolor[i], row + 1, column + 1);
        return shape;
    };
    m_ui->Shape1 = sample("Shape1", QStringLiteral("Backgrounds"), 0, 0, ColorSample::Back);
    m_ui->Shape2 = sample("Shape2", QStringLiteral("Text"), 2, 0, ColorSample::Text);
    // Without label colours, Shape5, Shape4 and Radiocolor[2] and [3] stay null; color(),
    // pickColor and showLabelColors allow for that.
    if (m_labelColors) {
        m_ui->Shape5 = sample("Shape5", QStringLiteral("Chinese label back"), 0, 3, ColorSample::LabelBack);
        m_ui->Shape4 = sample("Shape4", QStringLiteral("Chinese label text"), 2, 3, ColorSample::LabelText);
    }
    m_ui->Radiocolor[0]->setChecked(true);
    m_ui->Picture1 = named<widgets::ColorPalette>(colors, "Picture1", widgets::ColorSpectrum::make());
    m_ui->Command3 = named<QPushButton>(colors, "Command3", QStringLiteral("Reset colors"));
    // The palette sits in column 2 across rows 0 to 2, between the back and text samples in
    // columns 0–1 and the label samples in columns 3–4.
    c->addWidget(m_ui->Picture1, 0, 2, 3, 1, Qt::AlignCenter);
    c->addWidget(m_ui->Command3, 3, 2);
    return colors;
}

QWidget* ChatSettingsTab::buildCharacters(const QList<QWidget*>& ownOptions)
{
    auto* characters = named<QGroupBox>(this, "FrameCharacters", QStringLiteral("Chinese characters"));
    auto* ch = new QVBoxLayout(characters);
    m_ui->ChineseChar = named<QRadioButton>(characters, "ChineseChar", QStringLiteral("Simplified characters"));
    m_ui->Option1 = named<QRadioButton>(characters, "Option1", QStringLiteral("Traditional characters"));
    m_ui->ChineseChar->setChecked(true);
    ch->addWidget(m_ui->ChineseChar);
    ch->addWidget(m_ui->Option1);
    for (QWidget* option : ownOptions)
        ch->addWidget(option);
    return characters;
}

// ---- fonts

QList<QWidget*>& ChatSettingsTab::boxes(FontList list)
{
    return list == FontList::Chinese ? m_chineseBoxes : m_otherBoxes;
}

void ChatSettingsTab::setFontBoxes(FontList list, const QList<QWidget*>& boxes)
{
    this->boxes(list) = boxes;
}

void ChatSettingsTab::addFontBox(FontList list, QWidget* box)
{
    QList<QWidget*>& all = boxes(list);
    // A joining box takes the first box's font so the list looks alike; into an empty list it
    // keeps its own font.
    if (!all.isEmpty())
        box->setFont(all.front()->font());
    all << box;
}

void ChatSettingsTab::showStoredFonts(const StoredFont& chinese, const StoredFont& other)
{
    // A field the record lacks keeps what the font before it had.
    const auto next = [this](const StoredFont& f) {
        return widgets::FontRow::storedFont(m_dialogFont, f[0], f[1], f[2], f[3]);
    };
    // next() fills missing fields from m_dialogFont, so gaps in the other font's record are filled
    // from the Chinese font just set. Afterwards m_dialogFont holds the other font, which is where
    // the next "Change font" starts.
    m_dialogFont = next(chinese);
    ChineseFont();
    m_dialogFont = next(other);
    NormalFont();
}

StoredFont ChatSettingsTab::storedFont(const QFont& font)
{
    return {font.family(), font.pointSizeF(), font.bold(), font.underline()};
}

void ChatSettingsTab::ChineseFont()
{
    // The boxes get the tone-vowel form of the font; the row shows m_dialogFont as it is.
    for (QWidget* box : m_chineseBoxes)
        box->setFont(widgets::withToneVowels(m_dialogFont));
    m_ui->FrameChineseFont->showFont(m_dialogFont);
}

void ChatSettingsTab::NormalFont()
{
    m_ui->FrameOtherFont->showFont(m_dialogFont);
    for (QWidget* box : m_otherBoxes)
        box->setFont(widgets::withToneVowels(m_dialogFont));
}

void ChatSettingsTab::chooseFont(FontList list)
{
    const QList<QWidget*>& shown = boxes(list);
    // The dialog is seeded with m_dialogFont and with the first box's font, or the tab's own font
    // when the list is empty. A cancelled dialog changes no box and emits nothing.
    const auto chosen =
        widgets::FontRow::askFont(m_window.context().dialogs, &m_window, m_dialogFont,
                                  widgets::chosenFont(shown.isEmpty() ? font() : shown.front()->font()));
    if (!chosen)
        return;
    m_dialogFont = *chosen;
    list == FontList::Chinese ? ChineseFont() : NormalFont();
    emit fontChosen(list, storedFont(m_dialogFont));
}

// ---- colours

void ChatSettingsTab::setLabelStrips(const QList<QWidget*>& strips)
{
    m_labelStrips = strips;
}

void ChatSettingsTab::OcxColors()
{
    // The swatches are the source here: their colours go through colorOf, so a system colour
    // stored in a swatch is applied as well.
    widgets::colorControls(&m_window, widgets::colorOf(m_ui->Shape1->fillColor()),
                           widgets::colorOf(m_ui->Shape2->fillColor()));
}

void ChatSettingsTab::showColors(OleColor back, OleColor text)
{
    m_ui->Shape1->setFillColor(back);
    m_ui->Shape2->setFillColor(text);
    OcxColors();
}

void ChatSettingsTab::showLabelColors(OleColor back, OleColor text)
{
    // Returning early keeps the null label swatches untouched on a window without label colours.
    if (!m_labelColors)
        return;
    m_ui->Shape5->setFillColor(back);
    m_ui->Shape4->setFillColor(text);
    colorLabelStrips(widgets::colorOf(back), true);
    colorLabelStrips(widgets::colorOf(text), false);
}

void ChatSettingsTab::colorLabelStrips(const QColor& color, bool back)
{
    for (QWidget* strip : m_labelStrips) {
        if (back)
            widgets::setBackColor(strip, color);
        else
            widgets::setForeColor(strip, color);
    }
}

OleColor ChatSettingsTab::color(ColorSample sample) const
{
    const widgets::ColorSwatch* swatch = nullptr;
    switch (sample) {
    case ColorSample::Back: swatch = m_ui->Shape1; break;
    case ColorSample::Text: swatch = m_ui->Shape2; break;
    case ColorSample::LabelBack: swatch = m_ui->Shape5; break;
    case ColorSample::LabelText: swatch = m_ui->Shape4; break;
    }
    return swatch ? swatch->fillColor() : OleColor();
}

void ChatSettingsTab::pickColor(const QColor& color)
{
    // The options are exclusive and the first is checked from the start.
    auto sample = ColorSample::Back;
    // The loop takes the last checked option and skips null slots. The options are exclusive, so
    // this is the one option that is checked.
    for (std::size_t i = 0; i < m_ui->Radiocolor.size(); ++i)
        if (m_ui->Radiocolor[i] && m_ui->Radiocolor[i]->isChecked())
            sample = ColorSample(i);
    const OleColor c = OleColor::fromQColor(color);
    switch (sample) {
    case ColorSample::Back:
        m_ui->Shape1->setFillColor(c);
        // std::nullopt leaves the text colour as it is, so only the backgrounds change.
        widgets::colorControls(&m_window, color, std::nullopt);
        break;
    case ColorSample::Text:
        m_ui->Shape2->setFillColor(c);
        widgets::colorControls(&m_window, std::nullopt, color);
        break;
    case ColorSample::LabelBack:
        colorLabelStrips(color, true);
        m_ui->Shape5->setFillColor(c);
        break;
    case ColorSample::LabelText:
        colorLabelStrips(color, false);
        m_ui->Shape4->setFillColor(c);
        break;
    }
    // One sample is reported for each pick, so the window stores just that colour.
    emit colorsChanged({sample});
}

void ChatSettingsTab::resetColors()
{
    // The label colours are not reset.
    m_ui->Shape1->setFillColor(OleColor(kBackAtReset));
    m_ui->Shape2->setFillColor(OleColor(kTextAtReset));
    // The signal goes out before the boxes are recoloured; OcxColors then reads the swatches just
    // set.
    emit colorsChanged({ColorSample::Back, ColorSample::Text});
    OcxColors();
}

// ---- the character set

void ChatSettingsTab::showCharacterSet(bool traditional)
{
    {
        // Loaded once below, whichever option was checked before.
        const QSignalBlocker quietSimplified(m_ui->ChineseChar);
        // With both options blocked, neither toggled handler runs, so setCharacterSet runs exactly
        // once below, even when the checked option does not change.
        const QSignalBlocker quietTraditional(m_ui->Option1);
        (traditional ? m_ui->Option1 : m_ui->ChineseChar)->setChecked(true);
    }
    setCharacterSet(traditional);
}

qint32 ChatSettingsTab::strokeColor() const
{
    // toQColor resolves a system colour through the tab's palette, and fromQColor(...).stored()
    // turns the result into the plain value.
    return OleColor::fromQColor(color(ColorSample::Text).toQColor(palette())).stored();
}

bool ChatSettingsTab::traditional() const
{
    return m_ui->Option1->isChecked();
}

void ChatSettingsTab::setCharacterSet(bool traditional)
{
    m_index.loadWithCodeTexts(traditional);
}

} // namespace chat::common
