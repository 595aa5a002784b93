#pragma once

#include "platform/OleColor.h"

#include <QFont>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QGridLayout;

namespace input {
class CharacterIndex;
}
namespace platform {
class Window;
}

namespace chat::common {

// A font as the chat windows' settings records keep it, in the order of
// their font fields: name, size in points, bold, underline.
using StoredFont = std::array<QVariant, 4>;

// The "Settings" tab of both chat windows: the Chinese and the other font
// with "Change font", the "Colors" frame (palette, samples, "Reset colors")
// and the character set. It applies what the user chooses to the window's
// boxes at once and says what to store through fontChosen and
// colorsChanged; the window keeps the settings record and puts its own
// parts on the tab.
class ChatSettingsTab : public QWidget {
    Q_OBJECT
public:
    enum class FontList { Chinese, Other };
    // The colour samples, in the order of their options Radiocolor_0 to _3.
    enum class ColorSample { Back, Text, LabelBack, LabelText };

    // A place on the tab's grid.
    struct Cell {
        int row;
        int column;
        int rowSpan = 1;
        int columnSpan = 1;
    };
    // A stretch factor of a grid row or column.
    struct Stretch {
        int line;
        int factor;
    };
    // A part only one window has, made without a parent.
    struct Part {
        QWidget* widget;
        Cell cell;
    };

    struct Design {
        Cell chineseFont;
        Cell otherFont;
        Cell colors;
        Cell characters;
        Cell sources;
        std::vector<Stretch> rowStretch;
        std::vector<Stretch> columnStretch;
        // The samples of the Chinese label strips' colours (the student's window).
        bool labelColors;
        // A click on the Chinese size read-out opens the font dialog, whose
        // choice waits for the next "Change font" (the teacher's window).
        bool sizeOpensDialog;
    };

    // The window's own parts go on the grid, and its own options under the
    // character set, after the shared frames and before the sources, in
    // that order of tabbing.
    ChatSettingsTab(const Design& design, platform::Window& window, input::CharacterIndex& index,
                    const std::vector<Part>& ownParts, const QList<QWidget*>& ownCharacterOptions,
                    QWidget* parent = nullptr);
    ~ChatSettingsTab() override;

    // The boxes a font applies to. The first box holds the list's font: the
    // font dialog starts from its name and size, and a box that joins later
    // takes it.
    void setFontBoxes(FontList list, const QList<QWidget*>& boxes);
    void addFontBox(FontList list, QWidget* box);
    // The Chinese label strips, which take the label colours.
    void setLabelStrips(const QList<QWidget*>& strips);

    // What a window's settings record holds, as it loads: each font is
    // applied to its boxes, the colours to every box of the window.
    void showStoredFonts(const StoredFont& chinese, const StoredFont& other);
    void showColors(platform::OleColor back, platform::OleColor text);
    void showLabelColors(platform::OleColor back, platform::OleColor text);
    // Checks the set and loads its tables.
    void showCharacterSet(bool traditional);

    platform::OleColor color(ColorSample sample) const;
    // The text colour as the plain RGB value strokes are drawn in (a system
    // colour through the window's palette).
    qint32 strokeColor() const;
    bool traditional() const;

    // Design procedures: apply the font last chosen to the Chinese or the
    // other boxes; the background and text colours to every box.
    void ChineseFont();
    void NormalFont();
    void OcxColors();

    static StoredFont storedFont(const QFont& font);

signals:
    // "Change font" was answered with a font, now on the list's boxes.
    void fontChosen(ChatSettingsTab::FontList list, const chat::common::StoredFont& font);
    // Samples that took a new colour: a pick in the palette, or the
    // background and text at "Reset colors".
    void colorsChanged(const QList<chat::common::ChatSettingsTab::ColorSample>& samples);

private:
    struct Controls;

    QWidget* buildColors();
    QWidget* buildCharacters(const QList<QWidget*>& ownOptions);
    void chooseFont(FontList list);
    void pickColor(const QColor& color);
    void resetColors();
    void setCharacterSet(bool traditional);
    void colorLabelStrips(const QColor& color, bool back);
    QList<QWidget*>& boxes(FontList list);

    std::unique_ptr<Controls> m_ui;
    platform::Window& m_window;
    input::CharacterIndex& m_index;
    bool m_labelColors;
    QFont m_dialogFont; // the font dialog's state, shared by both "Change font"
    QList<QWidget*> m_chineseBoxes;
    QList<QWidget*> m_otherBoxes;
    QList<QWidget*> m_labelStrips;
};

} // namespace chat::common
