// The "Thumb font" windows: their choices, stored and shown again.
#include "shell/MainWindowFixture.h"
#include "shell/ui/ThumbFontWindow.h"
#include "support/Controls.h"
#include "widgets/ColorSwatch.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

using Fixture = testsupport::MainWindowFixture;
using testsupport::control;

TEST(ThumbTest, ChoicesAreStoredRoundedAndShownAgainWhenReopened)
{
    Fixture f;
    shell::Thumb& thumb = f.windows.get<shell::Thumb>();
    EXPECT_EQ(thumb.windowTitle(), "Thumb font");
    // Before any choice, the name box shows the default font and is disabled, so the name is set
    // only through the font dialog.
    EXPECT_EQ(control<QLineEdit>(thumb, "TxtChineseFontName")->text(), "WenQuanYi Micro Hei");
    EXPECT_FALSE(control<QLineEdit>(thumb, "TxtChineseFontName")->isEnabled());
    // The background is tiled with the program folder's picture.
    const QImage tile(f.dir.filePath("2.gif"));
    ASSERT_FALSE(tile.isNull());
    const QImage face = control<QWidget>(thumb, "client")->grab().toImage();
    // The point is 5 pixels in from the top-right corner of the client area. For a tile 32 pixels
    // wide on a 300-pixel face, x = 295 maps to 295 % 32 = 7 in the tile.
    const QPoint free(face.width() - 5, 5);
    EXPECT_EQ(face.pixelColor(free), tile.pixelColor(free.x() % tile.width(), free.y() % tile.height()));

    // The apostrophe in the name checks that a quote survives being stored and read back.
    QFont font("O'Neill Song");
    font.setPointSizeF(10.5);
    font.setItalic(true);
    f.dialogs.fontAnswer = font;
    thumb.chooseFont();
    EXPECT_EQ(control<QLineEdit>(thumb, "TxtChineseFontSize")->text(), "10.5");
    EXPECT_TRUE(control<QCheckBox>(thumb, "italic")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(thumb, "bold")->isChecked());
    // The box shows 10.5, but the column holds a whole number: 10.5 is stored as 10 and 11.5 as 12
    // below, so halves go to the even neighbour.
    EXPECT_EQ(f.column("settings.mdb", "settings", "fontsize").toInt(), 10);
    EXPECT_EQ(f.column("settings.mdb", "settings", "fontname").toString(), "O'Neill Song");
    EXPECT_EQ(f.column("settings.mdb", "settings", "italic").toInt(), 1);
    font.setPointSizeF(11.5);
    f.dialogs.fontAnswer = font;
    thumb.chooseFont();
    EXPECT_EQ(f.column("settings.mdb", "settings", "fontsize").toInt(), 12);

    f.dialogs.colorAnswer = QColor(10, 20, 30);
    thumb.chooseColor();
    // The colour is stored as red + green × 256 + blue × 65536. Here that is 10 + 5120 + 1966080 =
    // 1971210.
    EXPECT_EQ(f.column("settings.mdb", "settings", "color").toString(), QString::number(10 + 20 * 256 + 30 * 65536));
    f.dialogs.colorAnswer = std::nullopt;
    f.dialogs.fontAnswer = std::nullopt;
    // Null answers stand for cancelled dialogs, and they must leave the stored size and the swatch
    // as they were.
    thumb.chooseColor();
    thumb.chooseFont();
    EXPECT_EQ(f.column("settings.mdb", "settings", "fontsize").toInt(), 12);
    EXPECT_EQ(control<widgets::ColorSwatch>(thumb, "color")->fillColor(), platform::OleColor::fromRgb(10, 20, 30));

    // The Exit action unloads the window. The get that follows builds a new one that reads back
    // the stored choices.
    thumb.findChild<QAction*>("Exit")->trigger();
    EXPECT_FALSE(f.windows.isLoaded<shell::Thumb>());
    shell::Thumb& again = f.windows.get<shell::Thumb>();
    EXPECT_EQ(control<QLineEdit>(again, "TxtChineseFontName")->text(), "O'Neill Song");
    EXPECT_EQ(control<QLineEdit>(again, "TxtChineseFontSize")->text(), "12");
    EXPECT_TRUE(control<QCheckBox>(again, "italic")->isChecked());
    EXPECT_EQ(control<widgets::ColorSwatch>(again, "color")->fillColor(), platform::OleColor::fromRgb(10, 20, 30));

    shell::Thumb2& second = f.windows.get<shell::Thumb2>();
    EXPECT_EQ(second.findChild<QAction*>("Exit")->text(), "Return");
    EXPECT_EQ(control<QLineEdit>(second, "TxtChineseFontName")->text(), "WenQuanYi Micro Hei"); // its own columns
    f.dialogs.colorAnswer = QColor(255, 0, 0);
    second.chooseColor();
    // Thumb2 writes the color2 column. Red alone is 255, and the first set's color column is left
    // alone.
    EXPECT_EQ(f.column("settings.mdb", "settings", "color2").toString(), "255");
    EXPECT_EQ(f.column("settings.mdb", "settings", "color").toString(), QString::number(10 + 20 * 256 + 30 * 65536));
}
