/*
 * Tests MainSettings, which loads and saves the main window's settings record in the Settings
 * table of Ownsettings.mdb inside a given folder. A missing file loads as the default record. A
 * table without a row, or a file that is not a database, loads as nothing. save writes the fields
 * by position and ip by name, leaves every other column alone, and keeps a damaged file as
 * ".damaged" before writing a new one. isTrue and yesNo convert between stored yes/no values and
 * booleans.
 */
#include "platform/Database.h"
#include "shell/MainSettings.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using shell::MainSettings;

class MainSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    // Opens the settings file directly and with no schema, bypassing MainSettings, so the tests
    // can inspect and change it.
    std::unique_ptr<platform::Database> open() const
    {
        return platform::Database::open(m_dir.filePath("Ownsettings.mdb"), nullptr);
    }
    // Returns the column from the first row, or a null QVariant when the table has no row.
    QVariant column(const QString& name) const
    {
        auto db = open();
        QSqlQuery q = db->run(QStringLiteral("SELECT %1 FROM Settings").arg(name));
        return q.next() ? q.value(0) : QVariant();
    }
};

TEST_F(MainSettingsTest, AMissingFileStartsWithTheDesignRecord)
{
    const auto record = MainSettings::load(m_dir.path());
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(MainSettings::isTrue(record->fields[MainSettings::Simplified]));
    EXPECT_FALSE(MainSettings::isTrue(record->fields[MainSettings::ViewAllResults]));
    // Compared as a signed 32-bit value: 0x80000001 has its high bit set, so qint32 turns it
    // negative.
    EXPECT_EQ(record->fields[MainSettings::BackColor].toLongLong(), qint32(0x80000001u));
    EXPECT_EQ(record->ip.toString(), QString()); // no host is invented
}

TEST_F(MainSettingsTest, FieldsAreAddressedByPositionAndIpByName)
{
    MainSettings::load(m_dir.path());
    {
        auto db = open();
        // Columns outside MainSettings' record are filled in first, so the test can check that
        // save keeps them.
        db->run("UPDATE Settings SET lastpost = '2026-01-01', nickname = 'Lin'");
    }
    MainSettings::Record r = MainSettings::defaults();
    r.fields[MainSettings::Rate] = -4;
    r.fields[MainSettings::ShowRadicals] = 0;
    // The apostrophe checks that a quote inside text is stored intact.
    r.fields[MainSettings::ChineseFontName] = QStringLiteral("O'Brien Sans");
    // The padding around ip is stored unchanged, with no trimming.
    r.ip = QStringLiteral("  exchange.example  ");
    ASSERT_TRUE(MainSettings::save(m_dir.path(), r));
    EXPECT_EQ(column("rate").toInt(), -4);
    EXPECT_EQ(column("showradicals").toInt(), 0);
    EXPECT_EQ(column("chinesefontname").toString(), "O'Brien Sans");
    EXPECT_EQ(column("ip").toString(), "  exchange.example  ");
    // Columns the main window does not own are left alone.
    EXPECT_EQ(column("lastpost").toString(), "2026-01-01");
    EXPECT_EQ(column("nickname").toString(), "Lin");
}

TEST_F(MainSettingsTest, YesNoFieldsCountOnlyTrueAsSet)
{
    struct Case {
        QVariant stored;
        bool set;
    };
    // Null, 0 and "no" count as not set, while any nonzero number and "True" count as set.
    for (const Case& c : {Case{QVariant(), false}, Case{0, false}, Case{-1, true}, Case{1, true}, Case{2, true},
                          Case{QStringLiteral("True"), true}, Case{QStringLiteral("no"), false}})
        EXPECT_EQ(MainSettings::isTrue(c.stored), c.set) << c.stored.toString().toStdString();
    // yesNo maps any nonzero value to -1 and 0 to 0.
    EXPECT_EQ(MainSettings::yesNo(2), -1);
    EXPECT_EQ(MainSettings::yesNo(0), 0);
}

TEST_F(MainSettingsTest, EmptyTableLoadsNothingAndCloseWritesAGoodRecord)
{
    MainSettings::load(m_dir.path());
    open()->run("DELETE FROM Settings");
    // A file with no row loads as nothing; save then writes a row that loads again.
    EXPECT_FALSE(MainSettings::load(m_dir.path()).has_value());
    ASSERT_TRUE(MainSettings::save(m_dir.path(), MainSettings::defaults()));
    EXPECT_TRUE(MainSettings::load(m_dir.path()).has_value());
}

TEST_F(MainSettingsTest, ADamagedFileIsKeptAsideAndReplaced)
{
    QFile file(m_dir.filePath("Ownsettings.mdb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a database at all, but it is somebody's file");
    file.close();
    // A file that is not a database loads as nothing. save keeps it beside the new file under a
    // ".damaged" name.
    EXPECT_FALSE(MainSettings::load(m_dir.path()).has_value());
    ASSERT_TRUE(MainSettings::save(m_dir.path(), MainSettings::defaults()));
    EXPECT_TRUE(QFile::exists(m_dir.filePath("Ownsettings.mdb.damaged")));
    EXPECT_TRUE(MainSettings::load(m_dir.path()).has_value());
}
