#include "Statements.h"

#include "HttpLimits.h"
#include "NewWordTallies.h"
#include "RowReading.h"
#include "strokes/AnimationPage.h"
#include "webservice/AnimationBounds.h"
#include "webservice/NewWordBounds.h"
#include "webservice/RowsetReader.h"
#include "webservice/ServiceBounds.h"

#include <string_view>

namespace service {

namespace {

using sql::Sql;
using webservice::Shape;

// A stored word or translation the program can read as one row: escaped in
// the answer (a character at most 6, "&quot;"), a row stays within
// webservice::RowsetReader::kMaxRowChars (256 Ki) with some 250 characters
// of its other values and names to spare. Code groups (only "&", "H" and
// hexadecimal digits, one "&" in six at most) escape to at most 5/3 of
// their length, so the largest word the new-word window makes (32,766
// characters of codes and 32,767 of pinyin, 5 * 32,766 + 18 * 32,767 =
// 753,636) is read; a row past it can only have been stored before the
// inserts were bounded, and would end every download where it stands, so it
// is not offered. A row that is read but past what the window makes is
// offered, and the program passes it over with a line that names it.
constexpr char kReadableWord[] =
    "(18 * (length(coalesce(chinese, '')) + length(coalesce(pinyin, ''))) <= 785000 OR "
    "(coalesce(chinese, '') NOT GLOB '*[^&H0-9A-Fa-f]*' AND "
    "6 * (length(coalesce(chinese, '')) - length(replace(coalesce(chinese, ''), '&', ''))) <= "
    "length(coalesce(chinese, '')) AND "
    "5 * length(coalesce(chinese, '')) + 18 * length(coalesce(pinyin, '')) <= 785000))";
constexpr char kReadableTranslation[] = "18 * length(coalesce(transls, '')) <= 785000";
static_assert(3 * (webservice::RowsetReader::kMaxRowChars - 250) >= 785000, "the filters above spell the bound out");
// The largest word the window makes (32,766 characters of codes, escaped 14
// bytes each group of 6, and 32,767 quotes of pinyin, 10 bytes each) fits in
// the words of one second many times over.
static_assert(sql::kWordRowBytes + 14 * (webservice::newword::kMaxTextLength / 6)
                      + 10 * webservice::newword::kMaxTextLength
                  < webservice::served::kMostNewWordBytesInASecond / 40,
              "a second holds some 41 of the largest words");

// The largest row an upload stores, its request's every byte escaped to ten
// in the answer, fits beside the character's own columns in what the
// animations' bound keeps room for.
static_assert(sql::kAnimationRowBytes + 10 * HttpLimits{}.bodyBytes
                  <= webservice::served::kMostUploadedAnimationBytes - qint64{1024} * 1024,
              "an upload's row fits in the room a download keeps for it");

// How the texts of an animation's row are counted as the program's row
// reader counts them: exactly (sql::rowChars), or by the cheap bound
// (sql::rowCharsAtMost) first, so that a row far within its bound costs no
// pass over its texts.
enum class Count { AtMost, Exactly };
using Columns = std::vector<const char*>;

// The characters the texts `columns` of a row take together: "(a + b ...)",
// "0" for none.
Sql textsOf(Count count, const Columns& columns)
{
    if (columns.empty())
        return "0";
    Sql sum;
    for (std::size_t i = 0; i < columns.size(); ++i)
        sum = sum + (i == 0 ? "(" : " + ")
              + (count == Count::AtMost ? sql::rowCharsAtMost(columns[i]) : sql::rowChars(columns[i]));
    return sum + ")";
}
Sql within(const Sql& chars, qsizetype most)
{
    return "(" + chars + " <= " + std::to_string(most) + ")";
}

// An animation's texts: the character's own (its code, forms and radical,
// which no upload sends), and what contributors store beside them.
const Columns kCharacterTexts{"teckenkod", "forenklaform", "traditionellform", "kinesisktradikal"};
const Columns kAnimationTexts{"teckenkod", "forenklaform", "traditionellform", "kinesisktradikal",
                              "taken",     "madeby",       "strokes"};
// What a reservation keeps of the row it takes, and what an upload keeps.
const Columns kNameAndPage{"madeby", "strokes"};
const Columns kNoTexts{};

// An animation's row the program can read whole in the animation download
// (webservice::animation): its seven texts, escaped as the rowset carries
// them, within what is left of a row beside its names and its numbers and
// time at their longest. Only a row stored before uploads were bounded, or
// by an admin, passes it. The download passes such a row over as it reads
// it (RowReading, by the same reckoning); the list, which counts rows, leaves
// it out here, so that it lists what the download sends.
Sql readableAnimation()
{
    constexpr qsizetype most = webservice::animation::kMostTextChars;
    return "(" + within(textsOf(Count::AtMost, kAnimationTexts), most) + " OR "
           + within(textsOf(Count::Exactly, kAnimationTexts), most) + ")";
}
static_assert(webservice::animation::kMostTextChars == 261914);

// What a change stores in an animation's row keeps it one the program reads
// whole: what it stores there (`stored`, the characters of the texts it
// sends) with the texts of the row it keeps (`kept`: a reservation keeps the
// name and the page, an upload none) within what an upload stores, and with
// the character's own texts within what a row holds. Reckoned cheaply first,
// as the reading is.
static_assert(webservice::animation::kMostStoredTextChars == 260890);
Sql storedTexts(Count count, const Columns& kept, const Sql& stored)
{
    return "(" + stored + " + " + textsOf(count, kept) + ")";
}
Sql rowTexts(Count count, const Columns& kept, const Sql& stored)
{
    return "(" + storedTexts(count, kept, stored) + " + " + textsOf(count, kCharacterTexts) + ")";
}
Sql rowWithin(Count count, const Columns& kept, const Sql& stored)
{
    return "(" + within(storedTexts(count, kept, stored), webservice::animation::kMostStoredTextChars) + " AND "
           + within(rowTexts(count, kept, stored), webservice::animation::kMostTextChars) + ")";
}
Sql rowFits(const Columns& kept, const Sql& stored)
{
    return "(" + rowWithin(Count::AtMost, kept, stored) + " OR " + rowWithin(Count::Exactly, kept, stored) + ")";
}
// The same counted whole, for a refusal: what it stores with what it keeps,
// and every text of the row.
Sql rowCounts(const Columns& kept, const Sql& stored)
{
    return storedTexts(Count::Exactly, kept, stored) + ", " + rowTexts(Count::Exactly, kept, stored);
}

// A reservation of a character whose animation is served adds its date to
// the second the animation was uploaded in, whose rows stay within `most`
// bytes of the answer with the date's `added`.
Sql secondAfter(const Sql& added)
{
    return "coalesce((SELECT u.bytes FROM chinese_uploaded_seconds AS u WHERE u.uploaded = chinese.uploaded), 0) + "
           + added;
}
Sql secondRoom(const Sql& added, const Sql& most)
{
    return "(chinese.uploaded IS NULL OR " + secondAfter(added) + " <= " + most + ")";
}
// The date the program reserves with, "yyyy-mm-dd": ten characters and ten
// bytes, none escaped.
constexpr char kDateChars[] = "10";

// A character without an animation, which the stroke editor's upload may
// give one.
constexpr char kUnanimated[] = "(strokes IS NULL OR strokes = '')";

// A contributor's name the program reads whole in the ranking's row,
// "<z:row", ' antal="', a count of up to 20 characters, '" madeby="', '"'
// and "/>" beside it (47 characters): the ranking passes the others over as
// it reads them, and the total leaves them out here.
constexpr qsizetype kContributorChars = 262097;
static_assert(kContributorChars + 47 == webservice::RowsetReader::kMaxRowChars);
// A missing word's row, with ' id="' and ' word="' (42 characters).
constexpr qsizetype kMostMissingWordChars = webservice::RowsetReader::kMaxRowChars - 42;

// The stroke editor's largest upload, its page's tag (some 170 characters
// as the rowset carries it, held by the tests) around the longest stroke
// list, a date and the longest name of quotes, fits what an upload stores;
// so does the bulk upload's, whose name is fixed.
static_assert(6 * webservice::animation::kMaxNameLength + 10 + 256 + strokes::StrokeData::kMaxTextLength
                  <= webservice::animation::kMostStoredTextChars,
              "the stroke editor's largest upload is stored");
// The one contributor the bulk upload names, as SQL text and by its length,
// and the characters it may give a page: one without, or one of its own.
constexpr char kBulkName[] = "'Penwright'";
constexpr qsizetype kBulkNameChars = sizeof kBulkName - 3;
constexpr char kBulkMay[] = "(strokes IS NULL OR strokes = '' OR madeby = 'Penwright')";
static_assert(std::string_view(kBulkMay).find(kBulkName) != std::string_view::npos);

static_assert(int(PassedOver::Unreadable) == sql::kUnreadableRow && int(PassedOver::AtHorizon) == sql::kRowAtHorizon);
static_assert(std::string_view(sql::kHorizonText) == webservice::served::kHorizonStamp);

// An uploaded animation's stamp, in an update of the row of `chinese` it
// stamps, given the texts the update stores, the clock's time and the most
// bytes of a second: as a new word's, from the tally
// chinese_uploaded_seconds. The newest second refers to the row, so that an
// update of several rows looks it up again for each, after the one before's
// stamp is counted. (The values are bound once each, in a WITH before the
// update: the service's SQL driver names each "?" apart, and an update with
// FROM would make every row's stamp before it stores any.)
Sql uploadStamp(const Sql& taken, const Sql& madeby, const Sql& strokes, const Sql& now, const Sql& most)
{
    return sql::stamp("chinese_uploaded_seconds", "uploaded",
                      sql::newestSecond("chinese_uploaded_seconds", "uploaded", " AND chinese.nummer IS NOT NULL"), now,
                      sql::animationBytes("chinese.teckenkod", "chinese.forenklaform", "chinese.traditionellform",
                                          "chinese.kinesisktradikal", taken, madeby, strokes),
                      most);
}

std::vector<Statement> made()
{
    const Sql horizon = sql::kHorizon;
    // Why a row of new words or animations is passed over, besides its length.
    const Sql wordPassedOver = sql::passedOver(kReadableWord, "datum");
    const Sql animationPassedOver = sql::passedOverAtHorizon("uploaded");
    const Sql readableAnimations = readableAnimation();
    // A contributor's name the program reads whole in the ranking.
    const Sql readableContributor = "(" + within(sql::rowCharsAtMost("madeby"), kContributorChars) + " OR "
                                    + within(sql::rowChars("madeby"), kContributorChars) + ")";
    // A reservation's values, bound once each: its date, the character, the
    // characters the date takes in a row, the most bytes of a second; and the
    // bytes the date takes in the answer.
    const Sql reservation = "WITH v AS (SELECT t, id, tc, most, " + sql::answerBytes("t")
                            + " AS tb FROM (SELECT ? AS t, ? AS id, ? AS tc, ? AS most)) ";
    // The bytes the second of a reserved character's animation would take
    // with its date; nothing for a character without one.
    const Sql reservedSecond = "CASE WHEN chinese.uploaded IS NOT NULL THEN " + secondAfter("v.tb") + " END";
    // A free character the program's reservation, its date and the most bytes
    // of a second the reading's first value, would not be refused for.
    const Sql roomForADate = rowFits(kNameAndPage, kDateChars) + " AND " + secondRoom(kDateChars, "?1");
    // A new word's stamp, from the tally newchinese_seconds.
    const Sql wordStamp = sql::stamp("newchinese_seconds", "datum",
                                     sql::newestSecond("newchinese_seconds", "datum", ""), "now", "own", "most");

    return {
        // A word already waiting is not added again: the sender posts its words
        // anew when an answer was lost, and a row holds nothing but the word, so
        // a second row for it would only be a second copy of the same report.
        // A word is stored only while the program reads its row whole.
        {.shape = Shape::MissingWordInsert,
         .sql = "INSERT INTO missingwords (word) SELECT w FROM (SELECT ? AS w) "
                "WHERE NOT EXISTS (SELECT 1 FROM missingwords WHERE word = w)",
         .binds = "T",
         .rowChars = kMostMissingWordChars,
         .rowTexts = "A missing word takes"},
        // Oldest stamp first, then by id. The program asks again from the stamp
        // of the first word it did not take, so a reading ended anywhere must
        // have sent every word stamped before the row it ends at; in id order it
        // would not, since the service's clock is local time and goes back an
        // hour each autumn. The words of one second go on by id (the two halves
        // let the index seek to where the reading stands, which a comparison of
        // (datum, id) as a pair would not).
        // Only the words and translations the program can read as one row are
        // offered (kReadableWord), and no word stamped at the horizon.
        // The download passes the others over and counts them for the log.
        {.shape = Shape::NewWordList,
         .sql = "SELECT chinese, datum, id FROM newchinese WHERE datum > ?1 AND datum < " + horizon + " AND "
                + kReadableWord + " ORDER BY datum, id",
         .binds = "D",
         .after = "SELECT chinese, datum, id FROM newchinese WHERE datum > ?1 AND datum = ?2 AND id > ?3 AND "
                  + Sql(kReadableWord)
                  + " UNION ALL SELECT chinese, datum, id FROM newchinese WHERE datum > ?1 AND datum > ?2 AND datum < "
                  + horizon + " AND " + kReadableWord + " ORDER BY datum, id",
         .hidden = 2},
        {.shape = Shape::NewWords,
         .sql = "SELECT *, " + wordPassedOver + ", datum, id FROM newchinese WHERE datum > ?1 ORDER BY datum, id",
         .binds = "D",
         .after = "SELECT *, " + wordPassedOver
                  + ", datum, id FROM newchinese WHERE datum > ?1 AND datum = ?2 AND id > "
                    "?3 UNION ALL SELECT *, "
                  + wordPassedOver + ", datum, id FROM newchinese WHERE datum > ?1 AND datum > ?2 ORDER BY datum, id",
         .hidden = 2,
         .passesOver = "new words (newchinese)"},
        {.shape = Shape::NewWordTranslations,
         .sql = "SELECT transls, rowid FROM newtransl WHERE chinaid = ?1 AND " + Sql(kReadableTranslation)
                + " ORDER BY rowid",
         .binds = "N",
         .after = "SELECT transls, rowid FROM newtransl WHERE chinaid = ?1 AND rowid > ?2 AND "
                  + Sql(kReadableTranslation) + " ORDER BY rowid",
         .hidden = 1},
        // Each group counted as the reading comes to it. Only the animations the
        // download sends are listed: none the program could not read whole
        // (readableAnimation), none stamped at the horizon.
        {.shape = Shape::NewAnimationList,
         .sql = "SELECT count(*), nummer, nummer FROM chinese WHERE uploaded > ?1 AND uploaded < " + horizon + " AND "
                + readableAnimations + " GROUP BY nummer ORDER BY nummer",
         .binds = "D",
         .after = "SELECT count(*), nummer, nummer FROM chinese WHERE uploaded > ?1 AND uploaded < " + horizon
                  + " AND nummer > ?2 AND " + readableAnimations + " GROUP BY nummer ORDER BY nummer",
         .hidden = 1},
        // Oldest upload first, then by character. The program keeps the newest
        // upload time it received and asks again from that second, so a reading
        // must never send an upload newer than one it passed by. It goes no
        // further than the newest upload when it began: an upload while it waits
        // is stamped then, no older than that, and one that falls behind where
        // the reading stands is in that very second, which is asked for again.
        // The newest upload is the newest below the horizon, where nothing is
        // stamped. A row stamped at the horizon, or the program could not read
        // whole, is passed over and counted for the log.
        {.shape = Shape::NewAnimations,
         .sql = "SELECT *, " + animationPassedOver + ", (SELECT max(uploaded) FROM chinese WHERE uploaded < " + horizon
                + "), uploaded, chineseid FROM chinese WHERE uploaded > ?1 ORDER BY uploaded, chineseid",
         .binds = "D",
         .after = "SELECT *, " + animationPassedOver
                  + ", ?2, uploaded, chineseid FROM chinese WHERE uploaded >= ?3 AND (uploaded <= ?2 OR uploaded >= "
                  + horizon + ") AND (uploaded > ?3 OR chineseid > ?4) ORDER BY uploaded, chineseid",
         .hidden = 3,
         .passesOver = "animations (chinese)"},
        // Only the contributors whose name the program reads whole in the
        // ranking are counted; the ranking passes the others over for the log.
        {.shape = Shape::AnimationTotal,
         .sql = "SELECT count(*) FROM chinese WHERE madeby <> '' AND " + readableContributor,
         .binds = ""},
        // A contributor whose count changes while the reading waits moves: shown
        // in its new place if that is still to come, else not at all.
        {.shape = Shape::AnimationRanking,
         .sql = "SELECT count(*) AS antal, madeby, 0, count(*), madeby FROM chinese WHERE madeby <> '' GROUP BY madeby "
                "ORDER BY antal DESC, madeby DESC",
         .binds = "",
         .after = "SELECT count(*) AS antal, madeby, 0, count(*), madeby FROM chinese WHERE madeby <> '' GROUP BY "
                  "madeby HAVING count(*) < ?1 OR (count(*) = ?1 AND madeby < ?2) ORDER BY antal DESC, madeby DESC",
         .hidden = 2,
         .passesOver = "contributors (chinese, by madeby)"},
        // A word the program could not read whole (stored before the inserts were
        // bounded, or by an admin) is passed over, and the next one comes.
        {.shape = Shape::MissingWords,
         .sql = "SELECT *, 0, id FROM missingwords ORDER BY id",
         .binds = "",
         .after = "SELECT *, 0, id FROM missingwords WHERE id > ?1 ORDER BY id",
         .hidden = 1,
         .passesOver = "missing words (missingwords)"},
        {.shape = Shape::MissingWordsAfter,
         .sql = "SELECT *, 0, id FROM missingwords WHERE id > ?1 ORDER BY id",
         .binds = "N",
         .after = "SELECT *, 0, id FROM missingwords WHERE id > max(?1, ?2) ORDER BY id",
         .hidden = 1,
         .passesOver = "missing words (missingwords)"},
        // The answer carries the new word's id, so its translations are linked to
        // this word and never to one another contributor added meanwhile.
        // A new word holds no more than the new-word window makes: each text at
        // most its box, its characters as their codes.
        // Its stamp (sql::stamp) is never older than one a learner may
        // already hold, whatever the clock did (set back, the autumn hour) or an
        // admin stamped; the words of one second take at most `most` bytes of
        // the new words' answer (the tally newchinese_seconds), so that a
        // download always reads a second whole. No word is refused for where the
        // stamps stand, but once the last second before the horizon is full
        // (sql::kStampsEnded). Counted in the insert itself, so two senders
        // at once cannot both fill the last room of a second.
        {.shape = Shape::NewWordInsert,
         .sql = "INSERT INTO newchinese (chinese, pinyin, datum) SELECT c, p, " + wordStamp
                + " FROM (SELECT c, p, most, now, " + sql::wordBytes("c", "p")
                + " AS own FROM (SELECT ? AS c, ? AS p, ? AS most, ? AS now)) RETURNING id",
         .binds = "TT",
         .longest = webservice::newword::kMaxTextLength,
         .codes = 0,
         .filled = true,
         .stamped = Stamped::Word},
        {.shape = Shape::NewWordLastId, .sql = "SELECT id FROM newchinese ORDER BY id DESC LIMIT 1", .binds = ""},
        // A translation is stored only for a word there is, and only while the
        // word's translations, joined with a ";" between each, stay within `most`
        // (UTF-16 units, as the program counts them): one box of the new-word
        // window, which the window splits at ";". Taken from the tally
        // newtransl_words in the insert itself, so two senders at once cannot
        // both store the last that fits.
        {.shape = Shape::NewTranslationInsert,
         .sql = "INSERT INTO newtransl (transls, chinaid) SELECT t, w FROM (SELECT ? AS t, ? AS w, ? AS most) "
                "WHERE EXISTS (SELECT 1 FROM newchinese WHERE id = w) AND "
                "coalesce((SELECT units FROM newtransl_words WHERE chinaid = w), 0) + "
                + sql::utf16Units("t") + " <= most",
         .binds = "TN",
         .mustChange = true,
         .longest = webservice::newword::kMaxTextLength,
         .bound = ChangeBound::TranslationRoom},
        {.shape = Shape::MissingWordDelete, .sql = "DELETE FROM missingwords WHERE id = ?", .binds = "N"},
        // The bulk upload always names one contributor: it fills a character
        // without an animation, or replaces one of its own, never another's.
        // Stamped as the new words are (uploadStamp). Its row stays one the
        // program reads whole (rowFits).
        {.shape = Shape::BulkAnimationUpdate,
         .sql = "WITH v AS (SELECT ? AS t, ? AS s, ? AS n, ? AS tc, ? AS most, ? AS now) "
                "UPDATE chinese SET (taken, madeby, uploaded, strokes) = (SELECT v.t, "
                + Sql(kBulkName) + ", " + uploadStamp("v.t", kBulkName, "v.s", "v.now", "v.most") + ", v.s FROM v) "
                + "WHERE nummer = (SELECT n FROM v) AND " + kBulkMay + " AND "
                + rowFits(kNoTexts, "(SELECT tc FROM v)"),
         .binds = "TTN",
         .mustChange = true,
         .page = 1,
         .owner = "SELECT madeby FROM chinese WHERE nummer = ? LIMIT 1",
         .bound = ChangeBound::UploadedRow,
         .boundSql = "WITH v AS (SELECT ? AS t, ? AS s, ? AS n, ? AS tc) SELECT " + rowCounts(kNoTexts, "v.tc")
                     + " FROM chinese, v WHERE nummer = v.n AND " + kBulkMay + " ORDER BY 2 DESC LIMIT 1",
         .stamped = Stamped::Animation,
         .rowChars = webservice::animation::kMostStoredTextChars - kBulkNameChars,
         .rowTexts = "An animation's date and page take",
         .rowFixed = kBulkNameChars},
        // "Download Character" is offered no character its reservation would be
        // refused for (rowFits, secondRoom with the program's date): only a
        // character an admin gave a long animation without a date, which needs
        // none, so that the next one is offered rather than this one again and
        // again.
        {.shape = Shape::FreeCharacter,
         .sql = "SELECT * FROM chinese, transl, pinyin WHERE chinese.summa > 0 AND chinese.taken IS NULL AND "
                "chinese.chineseid = pinyin.chineseid AND transl.chineseid = chinese.chineseid AND "
                + roomForADate + " ORDER BY chinese.summa LIMIT 1",
         .binds = "",
         .animationSecond = true},
        // Only a free character is reserved, and only a character without an
        // animation takes one: two contributors never get or overwrite the same.
        // Each leaves a row the program reads whole (rowFits), counted with the
        // name and page a character an admin gave an animation without a date
        // keeps; and the second such an animation was uploaded in keeps within
        // its bound (secondRoom).
        {.shape = Shape::CharacterReserve,
         .sql = reservation
                + "UPDATE chinese SET taken = (SELECT t FROM v) WHERE chineseid = (SELECT id FROM v) AND "
                  "taken IS NULL AND "
                + rowFits(kNameAndPage, "(SELECT tc FROM v)") + " AND "
                + secondRoom("(SELECT tb FROM v)", "(SELECT most FROM v)"),
         .binds = "TN",
         .mustChange = true,
         .bound = ChangeBound::ReservedRow,
         .boundSql = reservation + "SELECT " + rowCounts(kNameAndPage, "v.tc") + ", " + reservedSecond
                     + ", v.most FROM chinese, v WHERE chineseid = v.id AND taken IS NULL",
         .rowChars = webservice::animation::kMostStoredTextChars,
         .rowTexts = "A reservation's date takes"},
        {.shape = Shape::AnimationUpload,
         .sql = "WITH v AS (SELECT ? AS t, ? AS m, ? AS s, ? AS n, ? AS tc, ? AS most, ? AS now) "
                "UPDATE chinese SET (taken, madeby, uploaded, strokes) = (SELECT v.t, v.m, "
                + uploadStamp("v.t", "v.m", "v.s", "v.now", "v.most") + ", v.s FROM v) "
                + "WHERE nummer = (SELECT n FROM v) AND " + kUnanimated + " AND "
                + rowFits(kNoTexts, "(SELECT tc FROM v)"),
         .binds = "TTXTN",
         .mustChange = true,
         .page = 3,
         .stored = "SELECT 1 FROM chinese WHERE madeby = ? AND madeby <> '' AND strokes = ? AND nummer = ? LIMIT 1",
         .bound = ChangeBound::UploadedRow,
         .boundSql = "WITH v AS (SELECT ? AS t, ? AS m, ? AS s, ? AS n, ? AS tc) SELECT " + rowCounts(kNoTexts, "v.tc")
                     + " FROM chinese, v WHERE nummer = v.n AND " + kUnanimated + " ORDER BY 2 DESC LIMIT 1",
         .stamped = Stamped::Animation,
         .rowChars = webservice::animation::kMostStoredTextChars,
         .rowTexts = "An animation's date, contributor's name and page take"},
        {.shape = Shape::CharacterByNumber,
         .sql = "SELECT *, chineseid FROM chinese WHERE nummer = ?1 ORDER BY chineseid",
         .binds = "N",
         .after = "SELECT *, chineseid FROM chinese WHERE nummer = ?1 AND chineseid > ?2 ORDER BY chineseid",
         .hidden = 1},
        {.shape = Shape::CharacterInfo,
         .sql = "SELECT * FROM chinese, transl, pinyin WHERE chinese.chineseid = pinyin.chineseid AND "
                "transl.chineseid = chinese.chineseid AND chinese.nummer = ? LIMIT 1",
         .binds = "N"},
        {.shape = Shape::CharacterRow, .sql = "SELECT * FROM chinese WHERE nummer = ? LIMIT 1", .binds = "N"},
    };
}

} // namespace

const std::vector<Statement>& statements()
{
    static const std::vector<Statement> table = made();
    return table;
}

} // namespace service
