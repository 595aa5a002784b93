// The "Auto Lookup" search of the CEDICT file: which lines it finds and in
// what order, the byte limits, the progress view, the texts it shows, and
// the three kinds of line end.
#include "dictionary/CedictSearch.h"
#include "dictionary/CharacterCode.h"
#include "dictionary/DatabaseHelpers.h"
#include "dictionary/DictionaryFiles.h"
#include "dictionary/LongestLine.h"
#include "dictionary/Schemas.h"
#include "dictionary/WordForms.h"
#include "platform/Big5.h"
#include "platform/OutsideText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using dictionary::CedictSearch;

namespace {

// The fixture's lines in file order. 地 is A6 61 in Big5: its second byte is "a".
const QStringList kLines = {
    "水 水 [shui3] /water/river/",              // 0
    "水果 水果 [shui3 guo3] /fruit/",           // 1
    "",                                         // 2
    "山水 山水 [shan1 shui3] /landscape/",      // 3
    "水 水 [Shui3] /surname Shui/",             // 4
    "Water Water [Water] /Water with capital/", // 5
    "地 地 [di4] /earth/ground/",               // 6
    "b b [b] /a/",                              // 7
};

QByteArray joined(const QStringList& lines, const QByteArray& lineEnd)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += platform::toBig5(line) + lineEnd;
    return bytes;
}

// The result text the search should give: the lines, each with CR LF.
QByteArray resultOf(std::initializer_list<int> lines)
{
    QByteArray bytes;
    for (int i : lines)
        bytes += platform::toBig5(kLines[i]) + "\r\n";
    return bytes;
}

} // namespace

TEST(CedictSearch, FindsHeadwordsFirstInReverseOrderThenTheOthersInFileOrder)
{
    struct Case {
        QString copied;
        QByteArray expected;
    };
    const std::vector<Case> cases = {
        {"水", resultOf({4, 0, 1, 3})},
        // Lower-cased: "water" in a gloss, not "Water" with its capital.
        {"Water", resultOf({0})},
        // 地's second byte is no "a", so line 6 is passed over at its first
        // "a", though its glosses hold one too.
        {"a", resultOf({0, 3, 4, 5, 7})},
        // A trailing blank makes a headword match impossible: file order.
        {"水 ", resultOf({0, 3, 4})},
        {"山", resultOf({3})},
        {"水\r\n", {}},
        {"水\n", {}},
        {"月亮", {}},
    };
    const QByteArray file = joined(kLines, "\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copied.toStdString());
        EXPECT_EQ(CedictSearch::runOnBytes(file, CedictSearch::query(c.copied)).result, c.expected);
    }
}

TEST(CedictSearch, BoundaryWalkTakesOnlyBytesAbove160AsLeadBytes)
{
    struct Case {
        QByteArray line;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"\x90"
         "a x",
         true}, // 0x81-0xA0 stand alone in the walk
        {"\xA0"
         "a x",
         true},
        {"\xA1"
         "a x",
         false}, // a lead byte: "a" is its second byte
        {"\xA6"
         "a"
         "\xA4"
         "a x",
         false}, // only the first "a" counts: 地's second byte
        {"\xA6\xA6\xA6"
         "a x",
         false}, // the third byte leads, so "a" is a second byte
        {"b \xA4\xF4"
         "a",
         true},
        {"a x", true}, // at the start nothing is walked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toHex().toStdString());
        EXPECT_EQ(CedictSearch::findLines(c.line + "\r\n", "a"), c.taken ? c.line + "\r\n" : QByteArray());
    }
}

TEST(CedictSearch, LinesEndAtCrCrLfOrALoneLf)
{
    const QByteArray expected = resultOf({4, 0, 1, 3});
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray("\r"), QByteArray("\n")}) {
        SCOPED_TRACE(end.toHex().toStdString());
        EXPECT_EQ(CedictSearch::findLines(joined(kLines, end), platform::toBig5("水")), expected);
        // The last line needs no line end.
        EXPECT_EQ(CedictSearch::findLines(joined(kLines.mid(0, 4), end) + platform::toBig5(kLines[4]),
                                          platform::toBig5("水")),
                  expected);
    }
    // All three in one file: an LF after a CR belongs to it, any other LF ends a line.
    const QByteArray mixed = platform::toBig5(kLines[0]) + "\n" + platform::toBig5(kLines[1]) + "\r"
                             + platform::toBig5(kLines[3]) + "\r\n\n" + platform::toBig5(kLines[4]) + "\n\r";
    EXPECT_EQ(CedictSearch::findLines(mixed, platform::toBig5("水")), expected);
}

TEST(CedictSearch, ShowsTheResultWithItsMarkerAndCountsTheEntriesInTheTitle)
{
    const QByteArray file = joined(kLines, "\r\n");

    const auto four = CedictSearch::runOnBytes(file, CedictSearch::query("水"));
    EXPECT_EQ(four.entries, 4);
    EXPECT_EQ(four.box, platform::fromBig5(four.result) + "****** Search completed ******");
    EXPECT_EQ(four.title, " SEARCH COMPLETED: 4 matching entries for  { 水 }");

    // The title quotes the text as copied, capital and all.
    const auto one = CedictSearch::runOnBytes(file, CedictSearch::query("Water"));
    EXPECT_EQ(one.searchText, "water");
    EXPECT_EQ(one.box, kLines[0] + "\r\n****** Search completed ******");
    EXPECT_EQ(one.title, "  SEARCH COMPLETED:  One matching entry for  { Water }");

    const auto none = CedictSearch::runOnBytes(file, CedictSearch::query("月亮"));
    EXPECT_EQ(none.entries, 0);
    EXPECT_EQ(none.box, "------ No matching entries in CEDICT for  { 月亮 }");
    EXPECT_EQ(none.title, " SEARCH COMPLETED");
    EXPECT_EQ(CedictSearch::searchingTitle("水"), " Searching CEDICT for { 水 }");
}

TEST(CedictSearch, CharactersBig5LacksShowAsQuestionMarksButMatchNoLine)
{
    // A file an older builder wrote: "?" stood for what Big5 lacks.
    QStringList lines = kLines;
    lines << QStringLiteral("?? ?? [xx] /written for two characters Big5 lacks/")
          << QStringLiteral("水?? [shui3 xx] /water and what Big5 lacks/");
    const auto outcome =
        CedictSearch::runOnBytes(joined(lines, "\r\n"), CedictSearch::query(QString::fromUtf8("水한😀")));
    EXPECT_EQ(outcome.searchText, platform::toBig5("水") + "??");
    EXPECT_EQ(outcome.shownText, "水??");
    EXPECT_EQ(outcome.result, QByteArray());
    EXPECT_EQ(outcome.box, "------ No matching entries in CEDICT for  { 水?? }");
    // A "?" that was copied is a "?" and finds its line.
    EXPECT_EQ(CedictSearch::runOnBytes(joined(lines, "\r\n"), CedictSearch::query("??")).entries, 2);
    // Not pure ASCII once a character is Big5: nothing is lower-cased.
    EXPECT_EQ(CedictSearch::searchTextOf("水A"), platform::toBig5("水") + "A");
}

// A character database with the forms of a few characters as the shipped one
// gives them, among them characters that are a traditional form and another
// character's simplified form at once (后 and 後, 干 and 乾 and 幹, 台 and 臺
// and 颱, 发 and 發 and 髮), and a file with the traditional headwords as the
// builder writes them; no word dictionary, so each character takes its usual
// traditional form and nothing ranks a character's forms (word by word, with
// the words: word_forms_test.cpp).
class SimplifiedText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db = dictionarytest::create(m_dir, "Zozazad.era", dictionary::characterDatabaseSchema());
        ASSERT_TRUE(m_db);
        const struct {
            char16_t ch;
            char16_t simplified;
            char16_t traditional;
        } rows[] = {
            {u'学', 0, u'學'}, {u'學', u'学', 0}, {u'习', 0, u'習'}, {u'習', u'习', 0}, {u'们', 0, u'們'},
            {u'們', u'们', 0}, {u'我', 0, 0},     {u'了', 0, 0},     {u'后', 0, u'後'}, {u'後', u'后', 0},
            {u'干', 0, u'乾'}, {u'乾', u'干', 0}, {u'幹', u'干', 0}, {u'台', 0, u'臺'}, {u'臺', u'台', 0},
            {u'颱', u'台', 0}, {u'发', 0, u'發'}, {u'發', u'发', 0}, {u'髮', u'发', 0}, {u'里', 0, 0},
        };
        int id = 0;
        for (const auto& r : rows) {
            const auto code = [](char16_t c) { return c ? QVariant(dictionary::codeOf(c)) : QVariant(); };
            dictionarytest::exec(
                *m_db, "INSERT INTO chinese VALUES (?, ?, ?, ?, ?, '9.0', 2, NULL)",
                {dictionary::numberOf(r.ch), ++id, dictionary::codeOf(r.ch), code(r.simplified), code(r.traditional)});
        }
        m_path = m_dir.filePath(dictionary::cedictFile());
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The old builder's "?" line stands beside the real ones.
        const QStringList lines = {
            "學習 [xue2 xi2] /to learn; to study/",
            "我們 [wo3 men5] /we; us; ourselves; our/",
            "了 [le5] /(completed action marker)/",
            "?? [xx] /a line with a question mark for each character/",
            "們 [men5] /plural marker/",
            "后 [hou4] /empress/queen/",
            "後 [hou4] /back/behind/after/",
            "皇后 [huang2 hou4] /empress/",
            "後來 [hou4 lai2] /afterwards/",
            "干 [gan1] /shield/to concern/",
            "乾 [gan1] /dry/",
            "幹 [gan4] /tree trunk/to do/",
            "若干 [ruo4 gan1] /a certain number or amount/",
            "台 [tai2] /platform/Taiwan (abbr.)/",
            "臺 [tai2] /platform/stage/",
            "颱風 [tai2 feng1] /typhoon/",
            "頭髮 [tou2 fa5] /hair/",
            "發現 [fa1 xian4] /to discover/",
            "公里 [gong1 li3] /kilometer/",
        };
        for (const QString& line : lines)
            file.write(platform::toBig5(line) + "\r\n");
        file.write("A\xff\xff" + platform::toBig5(" [A cai4] /(Tw) A-choy/") + "\r\n");
    }

    dictionary::CedictOutcome search(const QString& copied) const
    {
        const dictionary::WordForms forms(nullptr, m_db.get());
        return CedictSearch::run(m_path, CedictSearch::query(copied, &forms));
    }

    // The headwords of the lines found, in the order shown.
    QStringList headwords(const QString& copied) const
    {
        QStringList found;
        for (const QString& line : platform::fromBig5(search(copied).result).split("\r\n", Qt::SkipEmptyParts))
            found << line.section(' ', 0, 0);
        return found;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<platform::Database> m_db;
    QString m_path;
};

TEST_F(SimplifiedText, IsSearchedAsCopiedAndInItsTraditionalForm)
{
    struct Case {
        QString copied;
        QString shown;
        QStringList headwords;
    };
    const std::vector<Case> cases = {
        // Right as copied; the traditional forms add what they find, a
        // character's own headword lines first where nothing ranks them.
        {"皇后", "皇后", {"皇后"}},
        {"后", "后", {"后", "後", "皇后", "後來"}},
        {"若干", "若干", {"若干"}},
        {"干", "干", {"干", "乾", "幹", "若干"}},
        {"台", "台", {"台", "臺", "颱風"}},
        {"公里", "公里", {"公里"}},
        // Big5 lacks the copied form: only the traditional one can be found.
        {"学习", "學習", {"學習"}},
        {"们", "們", {"們", "我們"}},
        {"我们", "我們", {"我們"}},
        {"學习", "學習", {"學習"}},     // mixed forms
        {"发", "發", {"頭髮", "發現"}}, // each of its forms
        {"了", "了", {"了"}},           // no traditional form of its own
        {"学习 ", "學習 ", {"學習"}},
        {"to learn", "to learn", {"學習"}},
        {"学한", "學?", {}}, // still no Big5: no "?" line answers it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copied.toStdString());
        const auto outcome = search(c.copied);
        EXPECT_EQ(outcome.shownText, c.shown);
        EXPECT_EQ(headwords(c.copied), c.headwords);
        EXPECT_EQ(outcome.entries, c.headwords.size());
        EXPECT_FALSE(outcome.result.contains("??"));
    }
    EXPECT_EQ(search("学习").title, "  SEARCH COMPLETED:  One matching entry for  { 學習 }");
    EXPECT_EQ(search("后").title, " SEARCH COMPLETED: 4 matching entries for  { 后 }");
    EXPECT_EQ(search("学习").searchText, platform::toBig5("学习")); // "??": the copy as Big5 writes it
}

TEST_F(SimplifiedText, ACopyTooLongToSearchIsQuotedInItsTraditionalFormWhereBig5LacksIt)
{
    for (const int pairs : {3000, 3'000'000}) {
        SCOPED_TRACE(pairs);
        const auto outcome = search(QString("学习").repeated(pairs));
        EXPECT_FALSE(outcome.searched);
        EXPECT_TRUE(outcome.shownText.startsWith("學習學習")) << outcome.shownText.left(10).toStdString();
        EXPECT_LE(outcome.shownText.size(), platform::kShownOutsideChars + 1);
    }
}

TEST_F(SimplifiedText, TheBytesWrittenForWhatBig5LacksMatchNoTextAndShowAsAQuestionMark)
{
    // The pair after "A" is no character a copied text can hold; the text
    // around it is found as usual.
    EXPECT_EQ(search("cai4").entries, 1);
    EXPECT_EQ(search("cai4").box, "A? [A cai4] /(Tw) A-choy/\r\n****** Search completed ******");
    EXPECT_EQ(search("?").entries, 1);
    EXPECT_EQ(search(QString::fromUtf8("\uFFFD")).entries, 0);
    EXPECT_EQ(search("choy").entries, 1);
    // Each pair is one character; a pair cut in two by a limit shows as U+FFFD.
    EXPECT_EQ(CedictSearch::shownLines("x\xff\xff\xff\xffy"), "x??y");
    EXPECT_EQ(CedictSearch::shownLines("x\xff"), QString("x") + QChar(QChar::ReplacementCharacter));
}

TEST(CedictSearch, ACopyLongerThanAnyLineIsNotSearchedAndQuotedInPart)
{
    const QByteArray file = joined(kLines, "\r\n");
    struct Case {
        const char* why;
        QString copied;
        bool searched;
    };
    const std::vector<Case> cases = {
        {"at the limit", QString(CedictSearch::kLongestText, 'w'), true},
        {"a byte past it", QString(CedictSearch::kLongestText + 1, 'w'), false},
        {"fewer characters, more Big5 bytes", QString(CedictSearch::kLongestText / 2 + 1, QChar(u'水')), false},
        {"millions of characters, lines and all", QString("水\n").repeated(3'000'000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto outcome = CedictSearch::runOnBytes(file, CedictSearch::query(c.copied));
        EXPECT_EQ(outcome.searched, c.searched);
        EXPECT_LE(outcome.shownText.size(), platform::kShownOutsideChars + 1);
        EXPECT_LE(outcome.title.size(), platform::kShownOutsideChars + 100);
        EXPECT_LE(outcome.box.size(), platform::kShownOutsideChars + 100);
        if (!c.searched) {
            EXPECT_EQ(outcome.title, CedictSearch::tooLongTitle());
            EXPECT_EQ(outcome.box, CedictSearch::tooLongText(outcome.shownText));
            EXPECT_TRUE(outcome.shownText.startsWith(c.copied.left(10)));
            EXPECT_TRUE(outcome.shownText.endsWith(QChar(0x2026)));
        }
    }
}

TEST(LongestLine, MeasuredAtTheFirstAskAndAgainOnlyOnceTheFileChanges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(dictionary::cedictFile());
    const auto write = [&path](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    dictionary::LongestLine longest;
    EXPECT_EQ(longest.of(path), -1);
    const std::vector<std::pair<QByteArray, qsizetype>> cases = {
        {"", 0}, {"abc", 3}, {"ab\r\nabcd\r\n", 4}, {"ab\rabcde\rabc", 5}, {"abcdef\nab\n", 6},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes.toStdString());
        write(bytes);
        EXPECT_EQ(dictionary::LongestLine::measure(path), expected);
        EXPECT_EQ(longest.of(path), expected);
    }
}

TEST(CedictSearch, AMissingOrEmptyFileGivesTheNoMatchText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath("empty.b5");
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& path : {dir.filePath(dictionary::cedictFile()), empty}) {
        const auto outcome = CedictSearch::run(path, CedictSearch::query("water"));
        EXPECT_EQ(outcome.box, "------ No matching entries in CEDICT for  { water }");
        EXPECT_EQ(outcome.title, " SEARCH COMPLETED");
        EXPECT_EQ(outcome.fileRead, path == empty);
    }
}

TEST(CedictSearch, StopsAddingLinesAtTheResultLimitAndShowsAtMostItsShownLimit)
{
    // Lines of 98 bytes, 100 with their line end.
    const auto line = [](int i) {
        return QStringLiteral("x%1 zz").arg(i, 4, 10, QLatin1Char('0')).leftJustified(98, '.');
    };
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << line(i);
    // A headword line after the limit still goes in, in front: a common
    // character's own entry stands behind its many words.
    lines << QStringLiteral("zz [zz] /late/");
    const auto limited = CedictSearch::runOnBytes(joined(lines, "\r\n"), CedictSearch::query("zz"));
    EXPECT_EQ(limited.result.size(), 16 + 29000);
    EXPECT_EQ(limited.entries, 291);
    EXPECT_TRUE(limited.result.startsWith("zz [zz] /late/\r\n"));
    EXPECT_TRUE(limited.result.endsWith(line(289).toLatin1() + "\r\n"));
    // Headword lines have a limit of their own.
    QStringList headwords;
    for (int i = 0; i < 400; ++i)
        headwords << QStringLiteral("zz %1").arg(i, 4, 10, QLatin1Char('0')).leftJustified(98, '.');
    const auto many = CedictSearch::runOnBytes(joined(lines + headwords, "\r\n"), CedictSearch::query("zz"));
    EXPECT_EQ(many.result.size(), 16 + 29000 + 29000);
    EXPECT_TRUE(many.result.startsWith(headwords[289].toLatin1() + "\r\n")); // the last taken, first

    // Below the limit one long line more goes in whole, past the shown limit:
    // the box cuts it, and without its line feed it is no entry.
    lines = lines.mid(0, 289);
    lines << QStringLiteral("y zz ").leftJustified(2000, '-');
    const auto cut = CedictSearch::runOnBytes(joined(lines, "\n"), CedictSearch::query("zz"));
    EXPECT_EQ(cut.result.size(), 28900 + 2002);
    EXPECT_EQ(cut.entries, 289);
    EXPECT_EQ(cut.box, QString::fromLatin1(cut.result.left(30000)) + "****** Search completed ******");
    EXPECT_EQ(cut.title, " SEARCH COMPLETED: 289 matching entries for  { zz }");
}

TEST(CedictSearch, ProgressViewEveryTwoThousandLinesShowsTheStartOfTheResultSoFar)
{
    // Line 2000 is the first match; lines 2001 to 2200 match with 100 bytes each.
    QStringList lines;
    for (int n = 1; n <= 4001; ++n) {
        if (n == 2000)
            lines << QStringLiteral("first zz");
        else if (n > 2000 && n <= 2200)
            lines << QStringLiteral("%1 zz").arg(n).leftJustified(98, '.');
        else
            lines << QStringLiteral("line %1").arg(n);
    }
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray("\r"), QByteArray("\n")}) {
        SCOPED_TRACE(end.toHex().toStdString());
        QStringList views;
        const QByteArray result =
            CedictSearch::findLines(joined(lines, end), "zz", [&](const QString& view) { views << view; });
        ASSERT_EQ(views.size(), 2);
        EXPECT_EQ(views[0], "first zz\r\n");
        EXPECT_EQ(views[1], QString::fromLatin1(result.left(10000)));
        EXPECT_EQ(result.size(), 10 + 200 * 100);
    }
    // The views go on to the end of the file after the result is full.
    QStringList full;
    for (int n = 1; n <= 4000; ++n)
        full << QStringLiteral("%1 zz").arg(n).leftJustified(98, '.');
    int calls = 0;
    CedictSearch::findLines(joined(full, "\r\n"), "zz", [&](const QString&) { ++calls; });
    EXPECT_EQ(calls, 2);
}

TEST(CedictSearch, AFileReadInPiecesGivesWhatItsBytesGive)
{
    // Longer than the pieces the file is read in, with every kind of line end
    // and a line longer than a piece.
    QByteArray mixed;
    const QList<QByteArray> ends = {"\r\n", "\r", "\n"};
    for (int i = 0; mixed.size() < 5 * CedictSearch::kReadPiece; ++i) {
        mixed += platform::toBig5(kLines[i % kLines.size()]) + QByteArray(i % 37, '.') + ends[i % 3];
        if (i == 3000)
            mixed += QByteArray(CedictSearch::kReadPiece + 7, 'x') + " zz\r\n";
    }
    // A CR LF cut apart by the end of the first piece is still one line end:
    // the progress view after line 2000 holds line 2000.
    QByteArray split = QByteArray(CedictSearch::kReadPiece - 1, 'x') + "\r\n";
    for (int n = 2; n < 2000; ++n)
        split += "line\r\n";
    split += "zz first\r\n";
    for (int n = 2001; n <= 4000; ++n)
        split += "line zz\r\n";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QByteArray& bytes : {mixed, split}) {
        QFile file(dir.filePath(dictionary::cedictFile()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        for (const QString& copied : {QStringLiteral("水"), QStringLiteral("zz"), QStringLiteral("a")}) {
            SCOPED_TRACE(copied.toStdString());
            QStringList fromFile;
            QStringList fromBytes;
            const auto read = CedictSearch::run(file.fileName(), CedictSearch::query(copied),
                                                [&](const QString& v) { fromFile << v; });
            const auto held =
                CedictSearch::runOnBytes(bytes, CedictSearch::query(copied), [&](const QString& v) { fromBytes << v; });
            EXPECT_TRUE(read.fileRead);
            EXPECT_EQ(read.result, held.result);
            EXPECT_EQ(read.box, held.box);
            EXPECT_EQ(fromFile, fromBytes);
            ASSERT_GE(fromFile.size(), 2);
        }
    }
}

TEST(CedictSearch, FullDictionaryOfTheProgramFolder)
{
    const QString path = QDir(QStringLiteral(VELMORA_BUILD_TREE "/bin")).filePath(dictionary::cedictFile());
    if (!QFile::exists(path))
        GTEST_SKIP() << "no " << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    const auto water = CedictSearch::run(path, CedictSearch::query("Water"));
    EXPECT_GT(water.entries, 20);
    for (const QByteArray& line : water.result.split('\n')) {
        if (!line.isEmpty()) {
            EXPECT_TRUE(line.contains("water")) << line.toStdString();
        }
    }

    // Headword lines first, the last in the file in front, then the others.
    const auto shui = CedictSearch::run(path, CedictSearch::query("水"));
    const QByteArray head = platform::toBig5("水") + ' ';
    const QList<QByteArray> lines = shui.result.split('\n');
    ASSERT_GT(lines.size(), 3);
    qsizetype headwords = 0;
    while (headwords < lines.size() && lines[headwords].startsWith(head))
        ++headwords;
    ASSERT_GE(headwords, 1);
    EXPECT_GT(lines.size() - 1, headwords);
    for (qsizetype i = headwords; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i].startsWith(head));
    for (qsizetype i = 1; i < headwords; ++i)
        EXPECT_LT(bytes.indexOf(lines[i].chopped(1)), bytes.indexOf(lines[i - 1].chopped(1)));
    EXPECT_TRUE(shui.box.endsWith("****** Search completed ******"));

    // Every line shows as text: what Big5 lacks as "?", nothing undecodable.
    EXPECT_FALSE(CedictSearch::shownLines(bytes).contains(QChar(QChar::ReplacementCharacter)));

    // No line of the shipped file is near the length past which a copy is not searched.
    qsizetype longest = 0;
    for (const QByteArray& line : bytes.split('\n'))
        longest = std::max(longest, line.size());
    EXPECT_LT(longest, CedictSearch::kLongestText / 2);
}
