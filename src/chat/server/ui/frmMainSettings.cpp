// Fonts, colours and the character set of the teacher's window.
#include "chat/server/ui/frmMain.h"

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
#include <QTextEdit>

namespace chat::server {

using platform::OleColor;
using F = ServerSettings::Field;

namespace {
constexpr std::uint32_t kBackAtReset = 0x80000001u;
constexpr std::uint32_t kTextAtReset = 0x80000005u;
} // namespace

void frmMain::wireSettings()
{
    connect(ChineseFontRow, &widgets::FontRow::changeRequested, this, [this] { chooseFont(true); });
    connect(OtherFontRow, &widgets::FontRow::changeRequested, this, [this] { chooseFont(false); });
    // A click on the Chinese size opens the dialog as it stands; the choice
    // is kept by the dialog only, for the next "Change font".
    connect(ChineseFontRow, &widgets::FontRow::sizeClicked, this, [this] {
        if (!context().dialogs)
            return;
        if (const auto chosen = context().dialogs->chooseFont(this, m_dialogFont))
            m_dialogFont = *chosen;
    });
    connect(Picture1, &widgets::ColorPalette::picked, this, &frmMain::pickColor);
    connect(Command3, &QPushButton::clicked, this, &frmMain::resetColors);
    connect(ChineseChar, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setCharacterSet(false);
    });
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setCharacterSet(true);
    });
}

void frmMain::ChineseFont()
{
    for (QWidget* box : m_chineseBoxes)
        box->setFont(m_dialogFont);
    ChineseFontRow->showFont(m_dialogFont);
}

void frmMain::NormalFont()
{
    OtherFontRow->showFont(m_dialogFont);
    for (QWidget* box : m_otherBoxes)
        box->setFont(m_dialogFont);
}

void frmMain::OcxColors()
{
    widgets::colorControls(this, widgets::colorOf(Shape1->fillColor()), widgets::colorOf(Shape2->fillColor()));
}

void frmMain::chooseFont(bool chinese)
{
    const auto chosen = widgets::FontRow::askFont(context().dialogs, this, m_dialogFont,
                                                  chinese ? txtChinaChat->font() : TxtMe->font());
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

void frmMain::pickColor(const QColor& color)
{
    const OleColor c = OleColor::fromQColor(color);
    if (Radiocolor[0]->isChecked()) {
        Shape1->setFillColor(c);
        widgets::colorControls(this, color, std::nullopt);
        m_record[F::BackColor] = Shape1->fillColor().stored();
        save({F::BackColor});
    } else {
        Shape2->setFillColor(c);
        widgets::colorControls(this, std::nullopt, color);
        m_record[F::TextColor] = Shape2->fillColor().stored();
        save({F::TextColor});
    }
}

void frmMain::resetColors()
{
    Shape1->setFillColor(OleColor(kBackAtReset));
    Shape2->setFillColor(OleColor(kTextAtReset));
    m_record[F::BackColor] = Shape1->fillColor().stored();
    m_record[F::TextColor] = Shape2->fillColor().stored();
    save({F::BackColor, F::TextColor});
    OcxColors();
}

void frmMain::setCharacterSet(bool traditional)
{
    input::characterIndex().loadWithCodeTexts(traditional);
}

} // namespace chat::server
