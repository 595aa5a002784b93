// Fonts, colours and the character set of the teacher's window.
#include "chat/server/ui/frmMain.h"

#include "chat/common/ui/ChineseChatTab.h"
#include "chat/server/ui/frmMainControls.h"
#include "input/CharacterIndex.h"
#include "platform/OleColor.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "widgets/ColorApply.h"
#include "widgets/ColorPalette.h"
#include "widgets/ColorSwatch.h"
#include "widgets/FontRow.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

namespace chat::server {

using platform::OleColor;
using F = ServerSettings::Field;

namespace {
constexpr std::uint32_t kBackAtReset = 0x80000001u;
constexpr std::uint32_t kTextAtReset = 0x80000005u;
} // namespace

// Connects the settings controls to their handlers. A radio button also emits toggled when it is
// being unchecked, so each character-set handler acts only when its own button turns on. A switch
// therefore reloads the character index once, not twice.
void frmMain::wireSettings()
{
    connect(m_ui->FrameChineseFont, &widgets::FontRow::changeRequested, this, [this] { chooseFont(true); });
    connect(m_ui->FrameOtherFont, &widgets::FontRow::changeRequested, this, [this] { chooseFont(false); });
    // A click on the Chinese size opens the dialog as it stands; the choice
    // is kept by the dialog only, for the next "Change font".
    connect(m_ui->FrameChineseFont, &widgets::FontRow::sizeClicked, this, [this] {
        // Without a dialog service, a click on the size does nothing. A cancelled dialog leaves
        // m_dialogFont as it was.
        if (!context().dialogs)
            return;
        if (const auto chosen = context().dialogs->chooseFont(this, m_dialogFont))
            m_dialogFont = *chosen;
    });
    connect(m_ui->Picture1, &widgets::ColorPalette::picked, this, &frmMain::pickColor);
    connect(m_ui->Command3, &QPushButton::clicked, this, &frmMain::resetColors);
    connect(m_ui->ChineseChar, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setCharacterSet(false);
    });
    connect(m_ui->Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setCharacterSet(true);
    });
}

// Applies m_dialogFont to every box in m_chineseBoxes and shows it on the Chinese font row, so
// m_dialogFont must already hold the chosen font.
void frmMain::ChineseFont()
{
    for (QWidget* box : m_chineseBoxes)
        box->setFont(m_dialogFont);
    m_ui->FrameChineseFont->showFont(m_dialogFont);
}

// Does the same as ChineseFont, for the other boxes and the other font row.
void frmMain::NormalFont()
{
    m_ui->FrameOtherFont->showFont(m_dialogFont);
    for (QWidget* box : m_otherBoxes)
        box->setFont(m_dialogFont);
}

// Re-colours the window's controls from both swatches at once: Shape1 gives the background and
// Shape2 gives the text.
void frmMain::OcxColors()
{
    widgets::colorControls(this, widgets::colorOf(m_ui->Shape1->fillColor()),
                           widgets::colorOf(m_ui->Shape2->fillColor()));
}

// The dialog starts from m_dialogFont and is also given the current font of the side asked for. On
// cancel nothing changes. Otherwise the font is applied, and its family, size, bold and underline
// go into the first four fields of that side's list, in that order, before those fields are saved.
void frmMain::chooseFont(bool chinese)
{
    const auto chosen = widgets::FontRow::askFont(context().dialogs, this, m_dialogFont,
                                                  chinese ? m_chinese->conversationFont() : m_ui->TxtMe->font());
    if (!chosen)
        return;
    m_dialogFont = *chosen;
    chinese ? ChineseFont() : NormalFont();
    const QList<F>& fields = chinese ? ServerSettings::chineseFontFields() : ServerSettings::otherFontFields();
    m_record[fields[0]] = m_dialogFont.family();
    m_record[fields[1]] = m_dialogFont.pointSizeF();
    m_record[fields[2]] = m_dialogFont.bold();
    m_record[fields[3]] = m_dialogFont.underline();
    save(fields);
}

// With Radiocolor[0] checked the pick goes to the background swatch, otherwise to the text swatch.
// The other side is passed as nullopt so only one colour is re-applied. The saved value is read
// back from the swatch rather than taken from the pick.
void frmMain::pickColor(const QColor& color)
{
    const OleColor c = OleColor::fromQColor(color);
    if (m_ui->Radiocolor[0]->isChecked()) {
        m_ui->Shape1->setFillColor(c);
        widgets::colorControls(this, color, std::nullopt);
        m_record[F::BackColor] = m_ui->Shape1->fillColor().stored();
        save({F::BackColor});
    } else {
        m_ui->Shape2->setFillColor(c);
        widgets::colorControls(this, std::nullopt, color);
        m_record[F::TextColor] = m_ui->Shape2->fillColor().stored();
        save({F::TextColor});
    }
}

// Both swatches return to the reset values and both fields are saved in one call. OcxColors then
// re-colours the controls from the two swatches.
void frmMain::resetColors()
{
    m_ui->Shape1->setFillColor(OleColor(kBackAtReset));
    m_ui->Shape2->setFillColor(OleColor(kTextAtReset));
    m_record[F::BackColor] = m_ui->Shape1->fillColor().stored();
    m_record[F::TextColor] = m_ui->Shape2->fillColor().stored();
    save({F::BackColor, F::TextColor});
    OcxColors();
}

// true loads the traditional set and false the simplified one. The whole character index is
// reloaded together with its code texts.
void frmMain::setCharacterSet(bool traditional)
{
    input::characterIndex().loadWithCodeTexts(traditional);
}

} // namespace chat::server
