// The chat client's settings record: design values in a new file, each save
// writing only its own fields, older and damaged files.
#include "chat/client/ClientSettings.h"

#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using chat::client::ClientSettings;
using F = ClientSettings::Field;

namespace {

// Returns the full path of the settings file inside the temporary directory, for tests that write
// or check that file directly.
QString pathIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).filePath(ClientSettings::fileName());
}

} // namespace

// Loading from an empty directory gives a record with the design values. Comparing by toString
// lets a stored value match a default of another type.
TEST(ClientSettings, ANewFileStartsWithTheDesignValues)
{
    QTemporaryDir dir;
    const auto record = ClientSettings::load(dir.path());
    ASSERT_TRUE(record);
    const ClientSettings::Record d = ClientSettings::defaults();
    for (int i = 0; i < F::FieldCount; ++i)
        EXPECT_EQ((*record)[i].toString(), d[i].toString()) << i;
    // BackColor is kept as a signed 32-bit number, so 0x80000001 reads back as a negative value.
    EXPECT_EQ((*record)[F::BackColor].toLongLong(), qint32(0x80000001u));
    EXPECT_EQ((*record)[F::LabelBackColor].toLongLong(), 0x00C0FFFF);
    EXPECT_FALSE(ClientSettings::isYes((*record)[F::AllowPeerLink]));
    EXPECT_FALSE(ClientSettings::isTraditional((*record)[F::CharacterSet]));
}

// First a save with closingFields, then one with chineseFontFields, checking which fields each
// save writes.
TEST(ClientSettings, EachSaveWritesOnlyItsOwnFields)
{
    QTemporaryDir dir;
    ClientSettings::Record r = *ClientSettings::load(dir.path());
    r[F::ChineseFontName] = "AR PL UMing CN";
    r[F::ChineseFontSize] = 24.5;
    r[F::RemoteHost] = "10.0.0.1";
    r[F::Nickname] = "Li";
    r[F::CharacterSet] = 1;
    r[F::StudentId] = "17";
    r[F::AllowPeerLink] = -1;
    r[F::LabelTextColor] = 255;
    // Every changed field is in r, but only the closing fields reach the file.
    ASSERT_TRUE(ClientSettings::save(dir.path(), r, ClientSettings::closingFields()));

    // The window closed: connection, character set, student id and peer
    // link are stored; the font and the colour were not chosen, so they stay.
    const ClientSettings::Record closed = *ClientSettings::load(dir.path());
    EXPECT_EQ(closed[F::RemoteHost].toString(), "10.0.0.1");
    EXPECT_EQ(closed[F::Nickname].toString(), "Li");
    EXPECT_TRUE(ClientSettings::isTraditional(closed[F::CharacterSet]));
    EXPECT_EQ(closed[F::StudentId].toString(), "17");
    EXPECT_TRUE(ClientSettings::isYes(closed[F::AllowPeerLink]));
    EXPECT_EQ(closed[F::ChineseFontName].toString(), "WenQuanYi Micro Hei");
    EXPECT_EQ(closed[F::LabelTextColor].toLongLong(), qint32(0x8000000Du));

    // The font save writes the Chinese font name and size only; OtherFontName was never changed
    // and keeps its design value.
    ASSERT_TRUE(ClientSettings::save(dir.path(), r, ClientSettings::chineseFontFields()));
    const ClientSettings::Record font = *ClientSettings::load(dir.path());
    EXPECT_EQ(font[F::ChineseFontName].toString(), "AR PL UMing CN");
    EXPECT_FLOAT_EQ(font[F::ChineseFontSize].toFloat(), 24.5f);
    EXPECT_EQ(font[F::OtherFontName].toString(), "DejaVu Sans");
}

// isTraditional is true for any nonzero number and false for null, "x" and "true"; isYes agrees
// with it except that it also takes "true". Both are checked in one expression, so each case
// prints one message.
TEST(ClientSettings, StoredValuesAreReadAsTheWindowReadsThem)
{
    struct Case {
        QVariant value;
        bool traditional;
        bool yes;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{2, true, true}, Case{-1, true, true},
                          Case{QVariant(), false, false}, Case{"x", false, false}, Case{"true", false, true}})
        EXPECT_TRUE(ClientSettings::isTraditional(c.value) == c.traditional && ClientSettings::isYes(c.value) == c.yes)
            << c.value.toString().toStdString();
}

// A 17-column table with no peer link field stands in for an older file; loading it keeps its
// values and reads the new field as null, which isYes treats as no.
TEST(ClientSettings, AnOlderFileGainsThePeerLinkFieldAndKeepsItsValues)
{
    QTemporaryDir dir;
    {
        // The inner block closes the database before ClientSettings::load opens the same file.
        const platform::Schema older{{
            "CREATE TABLE Settings (a TEXT, b REAL, c BOOLEAN, d BOOLEAN, e TEXT, f REAL, g BOOLEAN, h BOOLEAN,"
            " i INTEGER, j INTEGER, k TEXT, l TEXT, m TEXT, n INTEGER, o INTEGER, p INTEGER, q TEXT)",
            "INSERT INTO Settings VALUES ('Ming', 30, 1, 0, 'Arial', 12, 0, 1, 5, 6, 'teacher', 'Wang', NULL, 2, 7, 8, "
            "'42')",
        }};
        ASSERT_TRUE(platform::Database::open(pathIn(dir), &older));
    }
    ClientSettings::Record r = *ClientSettings::load(dir.path());
    EXPECT_EQ(r[F::Nickname].toString(), "Wang");
    EXPECT_TRUE(ClientSettings::isTraditional(r[F::CharacterSet]));
    EXPECT_TRUE(r[F::AllowPeerLink].isNull());
    EXPECT_FALSE(ClientSettings::isYes(r[F::AllowPeerLink]));

    // Saving after the upgrade stores the new field and leaves the older values, such as the font
    // name and student id, as they were.
    r[F::AllowPeerLink] = -1;
    r[F::CharacterSet] = 1;
    ASSERT_TRUE(ClientSettings::save(dir.path(), r, ClientSettings::closingFields()));
    const ClientSettings::Record again = *ClientSettings::load(dir.path());
    EXPECT_TRUE(ClientSettings::isYes(again[F::AllowPeerLink]));
    EXPECT_EQ(again[F::CharacterSet].toInt(), 1);
    EXPECT_EQ(again[F::ChineseFontName].toString(), "Ming");
    EXPECT_EQ(again[F::StudentId].toString(), "42");
}

// When the file is no database, load fails with an error text. The next save moves the file aside
// with ".damaged" added to its name and writes a new one.
TEST(ClientSettings, AFileThatIsNoDatabaseIsKeptAsideAndReplaced)
{
    QTemporaryDir dir;
    QFile junk(pathIn(dir));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all, but some student's text");
    junk.close();

    QString error;
    EXPECT_FALSE(ClientSettings::load(dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());

    ClientSettings::Record r = ClientSettings::defaults();
    r[F::Nickname] = "Li";
    ASSERT_TRUE(ClientSettings::save(dir.path(), r, ClientSettings::closingFields()));
    EXPECT_TRUE(QFile::exists(pathIn(dir) + ".damaged"));
    EXPECT_EQ((*ClientSettings::load(dir.path()))[F::Nickname].toString(), "Li");
}
