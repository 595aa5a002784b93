#include "platform/Database.h"
#include "shell/ColorSpectrum.h"
#include "shell/HelpTopics.h"
#include "platform/SocketStateText.h"
#include "shell/ThumbSettings.h"
#include "shell/TileAreaLayout.h"

#include <QColor>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using shell::ThumbSettings;

TEST(ColorSpectrumTest, RunsThroughTheHuesFromWhiteToBlackInsideAGreyEdge)
{
    const QImage img = shell::ColorSpectrum::make();
    ASSERT_EQ(img.size(), QSize(143, 74));
    const QColor grey(132, 132, 132);
    for (int x = 0; x < 143; ++x)
        EXPECT_EQ(img.pixelColor(x, 0), grey) << x;
    for (int y = 0; y < 74; ++y)
        EXPECT_EQ(img.pixelColor(142, y), grey) << y;
    EXPECT_EQ(img.pixelColor(60, 1), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(60, 73), QColor(0, 0, 0));
    // Middle row: red at both ends, then yellow, green, cyan, blue, magenta.
    const int mid = 37;
    auto hueAt = [&](int x) { return img.pixelColor(x, mid).hsvHue(); };
    EXPECT_EQ(img.pixelColor(0, mid), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(141, mid), QColor(255, 0, 0));
    EXPECT_NEAR(hueAt(141 / 6), 60, 4);
    EXPECT_NEAR(hueAt(141 / 3), 120, 4);
    EXPECT_NEAR(hueAt(141 / 2), 180, 4);
    EXPECT_NEAR(hueAt(2 * 141 / 3), 240, 4);
    EXPECT_NEAR(hueAt(5 * 141 / 6), 300, 4);
    EXPECT_EQ(img.pixelColor(100, mid).hsvSaturation(), 255);
    EXPECT_EQ(img.pixelColor(100, mid).value(), 255);
    // Paler above the middle, darker below.
    EXPECT_LT(img.pixelColor(100, 15).hsvSaturation(), 200);
    EXPECT_LT(img.pixelColor(100, 60).value(), 200);
}

TEST(HelpTopicsTest, EachTopicShowsItsFileAndNothingElseMatches)
{
    const std::pair<const char*, const char*> table[] = {
        {"Common information", "1.rtf"},  {"Icons", "icons.rtf"},
        {"English search", "2.rtf"},      {"Pinyin search", "3.rtf"},
        {"Radicals/strokes", "4.rtf"},    {"How to use Auto Lookup", "11.rtf"},
        {"Chinese radicals", "10.rtf"},   {"How to use Chinese Translator", "6.rtf"},
        {"Choose settings", "settings.rtf"}, {"How to use Chinese editor", "13.rtf"},
        {"How to use Auto translator", "5.rtf"},
        {"Help", ""}, {"Common help", ""}, {"Dictionary", ""}, {"Settings", ""},
        {"icons", ""}, {"English Search", ""}, {"How to use editor", ""}, {"", ""},
    };
    for (const auto& [topic, file] : table)
        EXPECT_EQ(shell::HelpTopics::fileFor(QString::fromUtf8(topic)), QString::fromUtf8(file)) << topic;
    // Every file a topic names is shipped.
    const QDir data(qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/data");
    for (const auto& [topic, file] : table)
        if (*file) {
            EXPECT_TRUE(data.exists(QString::fromUtf8(file))) << file;
        }
}

TEST(SocketStateTextTest, NamesTheTenStatesOnly)
{
    EXPECT_EQ(platform::SocketStateText(0), "State = Connection Closed");
    EXPECT_EQ(platform::SocketStateText(2), "State = Socket Listening");
    EXPECT_EQ(platform::SocketStateText(3), "State = ConnectionPending");
    EXPECT_EQ(platform::SocketStateText(7), "State = Connected");
    EXPECT_EQ(platform::SocketStateText(9), "State = Socket Error");
    EXPECT_EQ(platform::SocketStateText(10), "");
    EXPECT_EQ(platform::SocketStateText(-1), "");
}

TEST(TileAreaLayoutTest, FillsTheTabAndMakesRoomForTheBarWhenThePageOutgrowsIt)
{
    shell::TileAreaLayout::Input in{6425, 6365, 615, 10710, 8325, 255};
    shell::TileAreaLayout small = shell::TileAreaLayout::compute(in);
    EXPECT_EQ(small.left, 50);
    EXPECT_EQ(small.top, 500);
    EXPECT_EQ(small.width, 10610);
    EXPECT_EQ(small.height, 6425);
    EXPECT_FALSE(small.barVisible);

    in.innerHeight = 7100; // 60 + 7100 - 650 > 6425
    shell::TileAreaLayout big = shell::TileAreaLayout::compute(in);
    EXPECT_TRUE(big.barVisible);
    EXPECT_EQ(big.width, 10610 - 255);
    EXPECT_EQ(big.barLeft, 10355);
    EXPECT_EQ(big.height, 6425);
}

namespace {

QVariant column(const QString& folder, const QString& name)
{
    auto db = platform::Database::open(QDir(folder).filePath("settings.mdb"), nullptr);
    QSqlQuery q = db->run(QStringLiteral("SELECT %1 FROM settings").arg(name));
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

TEST(ThumbSettingsTest, EachSetKeepsItsOwnColumnsAndNamesAreStoredAsTheyAre)
{
    QTemporaryDir dir;
    ASSERT_TRUE(ThumbSettings::load(dir.path(), ThumbSettings::Set::First).has_value()); // file made
    ASSERT_TRUE(ThumbSettings::saveFont(dir.path(), ThumbSettings::Set::First, "O'Brien Sans", 12, true, false));
    ASSERT_TRUE(ThumbSettings::saveColor(dir.path(), ThumbSettings::Set::Second,
                                         platform::OleColor::fromRgb(1, 2, 3)));
    EXPECT_EQ(column(dir.path(), "fontname").toString(), "O'Brien Sans");
    EXPECT_EQ(column(dir.path(), "bold").toInt(), 1);
    EXPECT_EQ(column(dir.path(), "italic").toInt(), 0);
    EXPECT_EQ(column(dir.path(), "fontsize").toInt(), 12);
    EXPECT_EQ(column(dir.path(), "color2").toString(), "197121"); // 1 + 2*256 + 3*65536
    EXPECT_EQ(column(dir.path(), "color").toString(), "0");
    EXPECT_EQ(column(dir.path(), "fontname2").toString(), "WenQuanYi Micro Hei");

    const auto first = ThumbSettings::load(dir.path(), ThumbSettings::Set::First);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fontName, "O'Brien Sans");
    EXPECT_TRUE(first->bold);
    const auto second = ThumbSettings::load(dir.path(), ThumbSettings::Set::Second);
    EXPECT_EQ(second->color, platform::OleColor::fromRgb(1, 2, 3));
    EXPECT_FALSE(second->bold);
}

TEST(ThumbSettingsTest, AnEmptyTableGetsARecordAndAFileThatIsNoDatabaseIsAnError)
{
    QTemporaryDir dir;
    ThumbSettings::load(dir.path(), ThumbSettings::Set::First);
    {
        auto db = platform::Database::open(dir.filePath("settings.mdb"), nullptr);
        db->run("DELETE FROM settings");
    }
    EXPECT_TRUE(ThumbSettings::load(dir.path(), ThumbSettings::Set::Second).has_value());
    EXPECT_EQ(column(dir.path(), "fontsize2").toInt(), 20);

    QTemporaryDir bad;
    QFile junk(bad.filePath("settings.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all, just words");
    junk.close();
    QString error;
    EXPECT_FALSE(ThumbSettings::load(bad.path(), ThumbSettings::Set::First, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ThumbSettings::saveColor(bad.path(), ThumbSettings::Set::First, platform::OleColor(5)));
}
