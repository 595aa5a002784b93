/*
 * Checks ThumbSettings directly against a settings.mdb in a temporary folder. load makes the file
 * and its record when they are missing. saveFont and saveColor write the columns of one set: the
 * first set uses plain column names such as fontname and color, and the second uses the same names
 * ending in 2. The helper reads a single column back through the database layer, so each check
 * sees what was actually stored. A file that is not a database makes load and saveColor fail, and
 * load then reports an error.
 */
#include "platform/Database.h"
#include "shell/ThumbSettings.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using shell::ThumbSettings;

namespace {

QVariant column(const QString& folder, const QString& name)
{
    auto db = platform::Database::open(QDir(folder).filePath("settings.mdb"), nullptr);
    QSqlQuery q = db->run(QStringLiteral("SELECT %1 FROM settings").arg(name));
    // The helper returns an invalid QVariant when the table has no row.
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

TEST(ThumbSettingsTest, EachSetKeepsItsOwnColumnsAndNamesAreStoredAsTheyAre)
{
    QTemporaryDir dir;
    ASSERT_TRUE(ThumbSettings::load(dir.path(), ThumbSettings::Set::First).has_value()); // file made
    ASSERT_TRUE(ThumbSettings::saveFont(dir.path(), ThumbSettings::Set::First, "O'Brien Sans", 12, true, false));
    ASSERT_TRUE(ThumbSettings::saveColor(dir.path(), ThumbSettings::Set::Second, platform::OleColor::fromRgb(1, 2, 3)));
    EXPECT_EQ(column(dir.path(), "fontname").toString(), "O'Brien Sans");
    EXPECT_EQ(column(dir.path(), "bold").toInt(), 1);
    EXPECT_EQ(column(dir.path(), "italic").toInt(), 0);
    EXPECT_EQ(column(dir.path(), "fontsize").toInt(), 12);
    // 1 + 2 × 256 + 3 × 65536 = 197121, written to the second set's column only.
    EXPECT_EQ(column(dir.path(), "color2").toString(), "197121"); // 1 + 2*256 + 3*65536
    // The first set's colour keeps its default of "0", and fontname2 keeps its default name.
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
    // Once the row is deleted, load adds a new record whose fontsize2 is 20.
    EXPECT_EQ(column(dir.path(), "fontsize2").toInt(), 20);

    QTemporaryDir bad;
    QFile junk(bad.filePath("settings.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all, just words");
    junk.close();
    QString error;
    EXPECT_FALSE(ThumbSettings::load(bad.path(), ThumbSettings::Set::First, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    // Saving fails on the same file, just as loading does.
    EXPECT_FALSE(ThumbSettings::saveColor(bad.path(), ThumbSettings::Set::First, platform::OleColor(5)));
}
