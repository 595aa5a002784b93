/*
 * Tests the pieces behind the missing-animation list pages: reading character keys, recognising
 * which clicked page picks a character, scanning the study lists and the character database for
 * characters without an animation, writing the UTF-16 list and link pages, and looking up
 * radicals. The scans run against databases made fresh in a temporary folder from the program's
 * schemas and filled by SQL in each test. Pages are read back as raw bytes, so the byte-order mark
 * and the encoding are checked as well as the text.
 */
#include "authoring/CharacterKey.h"
#include "authoring/CharacterService.h"
#include "authoring/MissingAnimationList.h"
#include "authoring/PagePick.h"
#include "dictionary/Schemas.h"
#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace authoring;

namespace {

// Returns a marker instead of empty bytes when the file cannot be opened, so a missing file never
// passes as an empty one.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Checks the little-endian byte-order mark, then reads the remaining bytes as UTF-16 code units;
// an odd last byte is dropped by the halving.
QString utf16Page(const QByteArray& bytes)
{
    if (!bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("<no byte-order mark>");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// A program folder with the character database and the study lists.
struct Folder {
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> characters;
    std::unique_ptr<platform::Database> lists;

    // Each database file is opened with its schema, so the tables the scans read exist, empty,
    // before the test inserts rows.
    Folder()
    {
        const platform::Schema c = dictionary::characterDatabaseSchema();
        const platform::Schema l = dictionary::studyListSchema();
        characters = platform::Database::open(dir.filePath("Zozazad.era"), &c);
        lists = platform::Database::open(dir.filePath("vivovarivedovi.mdb"), &l);
    }
    QString path() const { return dir.path(); }
    // Fails the calling test when the statement does not run, printing the SQL and the database's
    // error.
    void run(platform::Database& db, const QString& sql, const QVariantList& values = {})
    {
        QString error;
        ASSERT_TRUE(db.run(sql, values, &error).isActive()) << sql.toStdString() << error.toStdString();
    }
};

} // namespace

// A key is a plain decimal number that fits 16 bits, signed or not, so -32768 through 65535; a
// leading "+", a blank, letters or path text all fail.
TEST(CharacterKeyTest, OnlySixteenBitNumbersAreKeys)
{
    struct Case {
        const char* text;
        std::optional<qint64> number;
    };
    for (const Case& c : {Case{"20013", 20013}, Case{"-24679", -24679}, Case{"-32768", -32768}, Case{"65535", 65535},
                          Case{"65536", std::nullopt}, Case{"-32769", std::nullopt}, Case{"", std::nullopt},
                          Case{"-", std::nullopt}, Case{"12a", std::nullopt}, Case{"../x", std::nullopt},
                          Case{"1 or 1=1", std::nullopt}, Case{"+5", std::nullopt}, Case{" 5", std::nullopt}})
        EXPECT_EQ(parseCharacterKey(QString::fromLatin1(c.text)), c.number) << c.text;
    // characterOfKey reads a negative key as the unsigned 16-bit value: -1234 + 65536 = 64302,
    // which is 0xFB2E, and -24679 + 65536 = 40857, which is 0x9F99. Positive keys map directly, so
    // 20013 is 0x4E2D.
    EXPECT_EQ(characterOfKey(-1234), QChar(0xFB2E));
    EXPECT_EQ(characterOfKey(-24679), QChar(0x9F99));
    EXPECT_EQ(characterOfKey(20013), QChar(0x4E2D));
}

// pickedKey takes the clicked file's base name as the key, in any folder and with or without
// ".html". The list's own page and "start.html" are excluded, but only when the name matches
// exactly. It does not check that the key is a number, so "Start" and "list1" come through, and
// the encoded backslashes still yield the last name, "7".
TEST(PagePickTest, OnlyLinkPagesArePicks)
{
    struct Case {
        QUrl address;
        std::optional<QString> key;
    };
    const QString list = QStringLiteral("List1");
    for (const Case& c : {
             Case{QUrl::fromLocalFile("/p/inkorg/20013.html"), QStringLiteral("20013")},
             Case{QUrl::fromLocalFile("/p/inkorg/-1234.html"), QStringLiteral("-1234")},
             Case{QUrl::fromLocalFile("/p/inkorg/List1.html"), std::nullopt},
             Case{QUrl::fromLocalFile("/p/start.html"), std::nullopt},
             Case{QUrl::fromLocalFile("/p/Start.html"), QStringLiteral("Start")}, // exact names only
             Case{QUrl::fromLocalFile("/p/inkorg/list1.html"), QStringLiteral("list1")},
             Case{QUrl(QStringLiteral("file:///C:%5Cvelmora%5Cinkorg%5C7.html")), QStringLiteral("7")},
             Case{QUrl::fromLocalFile("/p/inkorg/5"), QStringLiteral("5")},
         })
        EXPECT_EQ(pickedKey(c.address, list), c.key) << c.address.toString().toStdString();
}

TEST(MissingAnimationListTest, TheStudyListListsItemsWithoutAnimation)
{
    // The first list row names three keys. 20013 has no animation (Null) and is listed, -27073 is
    // animated and dropped, and 19968 has an empty animation, which also counts as missing. Each
    // listed entry carries its row's pinyin and translations whole.
    Folder f;
    ASSERT_TRUE(f.characters && f.lists);
    // 20013 none (Null), 19968 empty, -27073 animated, 20070 has no row.
    f.run(*f.characters, "INSERT INTO chinese (nummer, ChineseID, teckenkod, strokeanimation) VALUES "
                         "(20013, 1, '&H4E2D', NULL), (19968, 2, '&H4E00', ''), (-27073, 3, '&H963F', 'page')");
    f.run(*f.lists, "INSERT INTO List1 (Chinese, Pinyin, Translations) VALUES (?, ?, ?)",
          {"20013:-27073:19968:", "zhong1 yi1", "middle; one"});
    // In the second row, 20070 has no character row and is skipped, 20013 appears a second time
    // with its Null texts read as empty, and the keys that are not numbers are left out rather
    // than looked up.
    f.run(*f.lists, "INSERT INTO List1 (Chinese, Pinyin, Translations) VALUES (?, NULL, NULL)",
          {"20070:20013:../../evil:1 or 1=1:"});
    const ListScan scan = MissingAnimationList::studyList(f.lists.get(), f.characters.get(), "List1");
    EXPECT_EQ(scan.error, "");
    const std::vector<ListedCharacter> expected{
        {"20013", "zhong1 yi1", "middle; one"}, {"19968", "zhong1 yi1", "middle; one"}, {"20013", "", ""}};
    EXPECT_EQ(scan.listed, expected);

    // A table that does not exist and a name with SQL in it are both refused with an error, as is
    // a missing list database; the check after this shows the list table still stands.
    for (const QString& table : {QStringLiteral("NoSuchList"), QStringLiteral("List1; DROP TABLE List1")})
        EXPECT_NE(MissingAnimationList::studyList(f.lists.get(), f.characters.get(), table).error, "");
    EXPECT_NE(MissingAnimationList::studyList(nullptr, f.characters.get(), "List1").error, "");
    EXPECT_TRUE(f.lists->hasTable("List1"));
}

TEST(MissingAnimationListTest, TraditionalFormsCountOnlyNullAsMissing)
{
    Folder f;
    ASSERT_TRUE(f.characters);
    // Animated simplified characters whose traditional forms are: without
    // an animation (Null), with an empty one, and without a row of their own.
    f.run(*f.characters, "INSERT INTO chinese (nummer, ChineseID, teckenkod, traditionellform, strokeanimation) VALUES "
                         "(20070, 1, '&H4E66', '&H66F8', 'page one'), (26360, 2, '&H66F8', '', NULL), "
                         "(19996, 3, '&H4E1C', '&H6771', 'page two'), (26481, 4, '&H6771', '', ''), "
                         "(20010, 5, '&H4E2A', '&H500B', 'page three')");
    // Only a traditional form whose own row holds Null is listed, with 0x66F8 written as its
    // decimal key 26360. An empty animation (26481) does not count here, and a traditional form
    // with no row of its own (0x500B) is not listed.
    const ListScan scan = MissingAnimationList::traditionalForms(f.characters.get());
    EXPECT_EQ(scan.error, "");
    EXPECT_EQ(scan.listed, (std::vector<ListedCharacter>{{"26360", "", ""}}));
    EXPECT_NE(MissingAnimationList::traditionalForms(nullptr).error, "");
}

TEST(MissingAnimationListTest, PagesAreUtf16WithEscapedTexts)
{
    QTemporaryDir dir;
    const QString folder = dir.path(); // the work folder is made on demand
    const std::vector<ListedCharacter> listed{
        {"20013", "<b>zhong1</b>", "it's \"middle\" & <script>alert(1)</script>"},
        {"60", "", ""}, // the key's own character is "<"
    };
    // write puts the page in the "inkorg" folder under the given folder, named after the list, and
    // creates that folder when it is missing.
    const ListPageWrite written = MissingAnimationList::write(ListKind::StudyList, folder, "List1", listed);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    EXPECT_EQ(written.path, QDir(folder).filePath("inkorg/List1.html"));
    const QByteArray bytes = bytesOf(written.path);
    // The file starts with the UTF-16 little-endian byte-order mark, followed by "<!D" with a zero
    // high byte for each character.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE<\0!\0D\0"));
    const QString page = utf16Page(bytes);
    const QString head = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                         "\"http://www.w3.org/TR/html4/loose.dtd\"><html><head><meta http-equiv=\"Content-Type\" "
                         "content=\"text/html;charset=utf-16\"></head><body><font size =+3>";
    // Each study-list entry is a link to its key's page, with the key's character as the link
    // text, followed by "|", the pinyin, "|", the translations and "<br>". Every text, the
    // character included, is HTML-escaped, with single quotes as &#39;.
    const QString expected =
        head + "<a href='" + folder + "/inkorg/20013.html'>" + QChar(0x4E2D)
        + "</a>|&lt;b&gt;zhong1&lt;/b&gt;|it&#39;s &quot;middle&quot; &amp; &lt;script&gt;alert(1)&lt;/script&gt;<br>"
        + "<a href='" + folder + "/inkorg/60.html'>&lt;</a>||<br>";
    EXPECT_EQ(page, expected);
    // For each listed key, an empty page holding just the byte-order mark is written beside the
    // list page, so each link has a file to open.
    for (const char* key : {"20013", "60"})
        EXPECT_EQ(bytesOf(QDir(folder).filePath(QStringLiteral("inkorg/%1.html").arg(key))), QByteArray("\xFF\xFE"));

    // The traditional-forms entries are links alone; a folder name with
    // quotes and address characters stays inside the attribute.
    const QString odd = QDir(dir.path()).filePath("it's #1?");
    ASSERT_TRUE(QDir().mkpath(odd));
    ASSERT_TRUE(MissingAnimationList::write(ListKind::TraditionalForms, odd, "List2", {{"26360", "", ""}}).ok);
    // In the link, the quote is escaped as &#39; and "#" and "?" are percent-encoded as %23 and
    // %3F, so the folder name can neither end the attribute nor start a fragment or query.
    EXPECT_EQ(utf16Page(bytesOf(QDir(odd).filePath("inkorg/List2.html"))),
              head + "<a href='" + dir.path() + "/it&#39;s %231%3F/inkorg/26360.html'>" + QChar(26360) + "</a><br>");

    // An empty list is the head alone.
    ASSERT_TRUE(MissingAnimationList::write(ListKind::StudyList, folder, "List3", {}).ok);
    EXPECT_EQ(utf16Page(bytesOf(QDir(folder).filePath("inkorg/List3.html"))), head);
}

TEST(MissingAnimationListTest, OnlyPlainListNamesNameAPageAndDeletionTakesHtmlOnly)
{
    QTemporaryDir dir;
    // A list name with a path separator, or no name at all, is refused with an error.
    for (const QString& name : {QStringLiteral("../List1"), QStringLiteral("a/b"), QStringLiteral("")}) {
        const ListPageWrite w = MissingAnimationList::write(ListKind::StudyList, dir.path(), name, {});
        EXPECT_FALSE(w.ok) << name.toStdString();
        EXPECT_NE(w.error, "");
    }
    // "../List1" would have placed the page in the folder itself, one level above "inkorg".
    EXPECT_FALSE(QFile::exists(dir.filePath("List1.html")));
    // Link pages are written only for number keys.
    ASSERT_TRUE(MissingAnimationList::write(ListKind::StudyList, dir.path(), "List1", {{"../x", "", ""}}).ok);
    // A key that is not a number gets no link page of its own, so "../x" writes nothing outside
    // "inkorg".
    EXPECT_FALSE(QFile::exists(dir.filePath("x.html")));

    QFile keep(dir.filePath("inkorg/0.bmp"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // deletePages removes the ".html" files in "inkorg" and leaves other files, such as the
    // captured picture.
    MissingAnimationList::deletePages(dir.path());
    EXPECT_EQ(QDir(dir.filePath("inkorg")).entryList(QDir::Files), QStringList{"0.bmp"});
    MissingAnimationList::deletePages(dir.filePath("nowhere")); // nothing there: nothing happens
}

TEST(CharacterServiceTest, RadicalsComeFromTheNumberBeforeThePoint)
{
    struct Case {
        const char* value;
        std::optional<QString> traditional;
    };
    // radicalsOf reads the radical number before the point. "12.3" gives a traditional radical, a
    // value without a point gives no pair, and a number with no radical behind it (300) or a
    // non-number still gives a pair with an empty traditional shape.
    for (const Case& c : {Case{"12.3", QString(QChar(0x516B))}, Case{"12", std::nullopt}, Case{"300.1", QString()},
                          Case{"x.1", QString()}}) {
        const auto pair = CharacterService::radicalsOf(QString::fromLatin1(c.value));
        EXPECT_EQ(pair ? std::optional<QString>(pair->traditional) : std::nullopt, c.traditional) << c.value;
    }
    // Silk (120) has a simplified shape of its own.
    EXPECT_EQ(CharacterService::radicalsOf("120.4")->simplified, QString(QChar(0x2EB0)));
}
