#include "StatementRunner.h"

#include "HttpLimits.h"
#include "NewWordTallies.h"
#include "strokes/AnimationPage.h"
#include "webservice/AnimationBounds.h"
#include "webservice/NewWordBounds.h"
#include "webservice/RowsetReader.h"
#include "webservice/RowsetWriter.h"
#include "webservice/ServiceProtocol.h"
#include "webservice/ServiceStatements.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <array>
#include <string_view>

namespace service {

namespace {

using webservice::Shape;

// What a change stamps its row as (see VELMORA_STAMP).
enum class Stamped { Nothing, Word, Animation };

// What each shape runs here. In `binds`, one letter per value of the shape:
// T text, N number, D a date and time compared or stored as text, X a value
// the service does not take (it stamps the time with its own clock, so a
// contributor whose clock runs behind is still offered to everyone).
// A reading that may run long is in the order of a key unique to each row,
// carried in `hidden` columns at the end of the row that are not sent, and
// `after` goes on after a row from that row's key (see ReadingStatement).
// A reading without `after` gives one row at most.
// A change marked `mustChange` that finds no row answers a fault, so the
// sender learns that another contributor came first; `owner`, when given,
// names who holds the row, so the fault can say so. `page` is the place in
// `binds` of a value that is stored as an animation page: one that does not
// play is refused before anything runs, since a character that holds it
// would count as done and take no real animation any more.
struct Translation {
    Shape shape;
    const char* sql;
    const char* binds;
    const char* after = nullptr;
    int hidden = 0;
    // A reading that passes over the stored rows the program could not read
    // whole, or stamped at the horizon: what it reads, for the log. Its column
    // before the hidden ones says why (VELMORA_PASSED_OVER).
    const char* passesOver = nullptr;
    bool mustChange = false;
    int page = -1;
    const char* owner = nullptr;
    // Asked, with every value but the first, when a change finds no row: a
    // row it finds means the same change was stored before (a sender that
    // posts again after a lost answer), which is answered as done. A sender
    // without a name cannot be told from another, so it is never asked.
    const char* stored = nullptr;
    // The most UTF-16 units of each text value (0: any).
    qsizetype longest = 0;
    // The place in `binds` of a word's characters as the new-word window
    // makes them: code groups, "&H" and four hexadecimal digits each, each
    // the code of a character. So a word's row, escaped as the rowset writes
    // it, stays within what the program reads as one row, whatever its
    // pinyin holds.
    int codes = -1;
    // Every text value holds something, as the window sends it.
    bool filled = false;
    // What the change is bound by, its bounds bound after its values; one
    // that would pass them makes no row and is refused, saying why (asking
    // `boundSql`, when given, with its values and bounds).
    ChangeBound bound = ChangeBound::None;
    const char* boundSql = nullptr;
    // A change that stamps its row: its second's bound and the clock's time
    // are bound after its bounds.
    Stamped stamped = Stamped::Nothing;
    // The most characters its text values take together in the row a reading
    // serves them in, as the program's row reader counts them (0: any), and
    // what they are with the verb, for the refusal ("A missing word takes"):
    // a row past it would not be served. `rowFixed`: what the change stores
    // there beside its values (the bulk upload's name).
    qsizetype rowChars = 0;
    const char* rowTexts = nullptr;
    qsizetype rowFixed = 0;
    // A reading whose last value is the most bytes of an animations' second.
    bool animationSecond = false;
};

// How the program's row reader counts a text, for a refusal.
const char kCountedAsRead[] = "as the program reads a row (each quote counting six, each \"&\" five, each \"<\", "
                              "\">\" or tab four, each line end five)";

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
#define VELMORA_READABLE_WORD                                                                                          \
    "(18 * (length(coalesce(chinese, '')) + length(coalesce(pinyin, ''))) <= 785000 OR "                               \
    "(coalesce(chinese, '') NOT GLOB '*[^&H0-9A-Fa-f]*' AND "                                                          \
    "6 * (length(coalesce(chinese, '')) - length(replace(coalesce(chinese, ''), '&', ''))) <= "                        \
    "length(coalesce(chinese, '')) AND "                                                                               \
    "5 * length(coalesce(chinese, '')) + 18 * length(coalesce(pinyin, '')) <= 785000))"
#define VELMORA_READABLE_TRANSLATION "18 * length(coalesce(transls, '')) <= 785000"
static_assert(3 * (webservice::RowsetReader::kMaxRowChars - 250) >= 785000, "the filters above spell the bound out");
// The largest word the window makes (32,766 characters of codes, escaped 14
// bytes each group of 6, and 32,767 quotes of pinyin, 10 bytes each) fits in
// the words of one second many times over.
static_assert(VELMORA_WORD_ROW_BYTES + 14 * (webservice::newword::kMaxTextLength / 6)
                      + 10 * webservice::newword::kMaxTextLength
                  < webservice::served::kMostNewWordBytesInASecond / 40,
              "a second holds some 41 of the largest words");

// The largest row an upload stores, its request's every byte escaped to ten
// in the answer, fits beside the character's own columns in what the
// animations' bound keeps room for.
static_assert(VELMORA_ANIMATION_ROW_BYTES + 10 * HttpLimits{}.bodyBytes
                  <= webservice::served::kMostUploadedAnimationBytes - qint64{1024} * 1024,
              "an upload's row fits in the room a download keeps for it");

// An animation's row the program can read whole in the animation download
// (webservice::animation): its seven texts, escaped as the rowset carries
// them, within what is left of a row beside its names and its numbers and
// time at their longest. Only a row stored before uploads were bounded, or
// by an admin, passes it. The download passes such a row over as it reads
// it (RowReading, by the same reckoning); the list, which counts rows, leaves
// it out here, so that it lists what the download sends.
#define VELMORA_ANIMATION_TEXT_CHARS 261914
#define VELMORA_ANIMATION_TEXTS(chars)                                                                                 \
    "(" chars("teckenkod") " + " chars("forenklaform") " + " chars("traditionellform") " + " chars(                    \
        "kinesisktradikal") " + " chars("taken") " + " chars("madeby") " + " chars("strokes") ")"
#define VELMORA_WITHIN(chars, most) "(" chars " <= " VELMORA_TEXT_OF(most) ")"
#define VELMORA_READABLE_ANIMATION                                                                                     \
    "(" VELMORA_WITHIN(VELMORA_ANIMATION_TEXTS(VELMORA_ROW_CHARS_AT_MOST),                                             \
                       VELMORA_ANIMATION_TEXT_CHARS) " OR " VELMORA_WITHIN(VELMORA_ANIMATION_TEXTS(VELMORA_ROW_CHARS), \
                                                                           VELMORA_ANIMATION_TEXT_CHARS) ")"
static_assert(VELMORA_ANIMATION_TEXT_CHARS == webservice::animation::kMostTextChars);

// What a change stores in an animation's row keeps it one the program reads
// whole: what it stores there (`stored`, the characters of the texts it
// sends) with the texts of the row it keeps (`kept`: a reservation keeps the
// name and the page, an upload none) within what an upload stores, and with
// the character's own texts (its code, forms and radical, which no upload
// sends) within what a row holds. Reckoned cheaply first, as the reading is.
#define VELMORA_STORED_TEXT_CHARS 260890
static_assert(VELMORA_STORED_TEXT_CHARS == webservice::animation::kMostStoredTextChars);
#define VELMORA_CHARACTER_TEXTS(chars)                                                                                 \
    "(" chars("teckenkod") " + " chars("forenklaform") " + " chars("traditionellform") " + " chars(                    \
        "kinesisktradikal") ")"
#define VELMORA_NAME_AND_PAGE(chars) "(" chars("madeby") " + " chars("strokes") ")"
#define VELMORA_NO_TEXTS(chars) "0"
#define VELMORA_STORED_TEXTS(chars, kept, stored) "(" stored " + " kept(chars) ")"
#define VELMORA_ROW_TEXTS(chars, kept, stored)                                                                         \
    "(" VELMORA_STORED_TEXTS(chars, kept, stored) " + " VELMORA_CHARACTER_TEXTS(chars) ")"
#define VELMORA_ROW_WITHIN(chars, kept, stored)                                                                        \
    "(" VELMORA_WITHIN(VELMORA_STORED_TEXTS(chars, kept, stored), VELMORA_STORED_TEXT_CHARS) " AND " VELMORA_WITHIN(   \
        VELMORA_ROW_TEXTS(chars, kept, stored), VELMORA_ANIMATION_TEXT_CHARS) ")"
#define VELMORA_ROW_FITS(kept, stored)                                                                                 \
    "(" VELMORA_ROW_WITHIN(VELMORA_ROW_CHARS_AT_MOST, kept, stored) " OR " VELMORA_ROW_WITHIN(VELMORA_ROW_CHARS, kept, \
                                                                                              stored) ")"
// The same counted whole, for a refusal: what it stores with what it keeps,
// and every text of the row.
#define VELMORA_ROW_COUNTS(kept, stored)                                                                               \
    VELMORA_STORED_TEXTS(VELMORA_ROW_CHARS, kept, stored) ", " VELMORA_ROW_TEXTS(VELMORA_ROW_CHARS, kept, stored)

// A reservation of a character whose animation is served adds its date to
// the second the animation was uploaded in, whose rows stay within `most`
// bytes of the answer with the date's `added`.
#define VELMORA_SECOND_AFTER(added)                                                                                    \
    "coalesce((SELECT u.bytes FROM chinese_uploaded_seconds AS u WHERE u.uploaded = chinese.uploaded), 0) + " added
#define VELMORA_SECOND_ROOM(added, most) "(chinese.uploaded IS NULL OR " VELMORA_SECOND_AFTER(added) " <= " most ")"
// The date the program reserves with, "yyyy-mm-dd": ten characters and ten
// bytes, none escaped.
#define VELMORA_DATE_CHARS "10"

// A reservation's values, bound once each: its date, the character, the
// characters the date takes in a row, the most bytes of a second; and the
// bytes the date takes in the answer.
#define VELMORA_RESERVATION                                                                                            \
    "WITH v AS (SELECT t, id, tc, most, " VELMORA_ANSWER_BYTES("t") " AS tb FROM (SELECT ? AS t, ? AS id, ? AS tc, "   \
                                                                    "? AS most)) "
// The bytes the second of a reserved character's animation would take with
// its date; nothing for a character without one.
#define VELMORA_RESERVED_SECOND "CASE WHEN chinese.uploaded IS NOT NULL THEN " VELMORA_SECOND_AFTER("v.tb") " END"
// A free character the program's reservation, its date and the most bytes
// of a second the reading's first value, would not be refused for.
#define VELMORA_ROOM_FOR_A_DATE                                                                                        \
    VELMORA_ROW_FITS(VELMORA_NAME_AND_PAGE, VELMORA_DATE_CHARS) " AND " VELMORA_SECOND_ROOM(VELMORA_DATE_CHARS, "?1")
// A character without an animation, which the stroke editor's upload may
// give one.
#define VELMORA_UNANIMATED "(strokes IS NULL OR strokes = '')"

// A contributor's name the program reads whole in the ranking's row,
// "<z:row", ' antal="', a count of up to 20 characters, '" madeby="', '"'
// and "/>" beside it (47 characters): the ranking passes the others over as
// it reads them, and the total leaves them out here.
#define VELMORA_CONTRIBUTOR_CHARS 262097
#define VELMORA_READABLE_CONTRIBUTOR                                                                                   \
    "(" VELMORA_WITHIN(VELMORA_ROW_CHARS_AT_MOST("madeby"), VELMORA_CONTRIBUTOR_CHARS) " OR " VELMORA_WITHIN(          \
        VELMORA_ROW_CHARS("madeby"), VELMORA_CONTRIBUTOR_CHARS) ")"
static_assert(VELMORA_CONTRIBUTOR_CHARS + 47 == webservice::RowsetReader::kMaxRowChars);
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
#define VELMORA_BULK_NAME "'Penwright'"
constexpr qsizetype kBulkName = sizeof VELMORA_BULK_NAME - 3;
#define VELMORA_BULK_MAY "(strokes IS NULL OR strokes = '' OR madeby = " VELMORA_BULK_NAME ")"

// Why a row of new words or animations is passed over, besides its length.
#define VELMORA_PASSED_OVER_WORD VELMORA_PASSED_OVER(VELMORA_READABLE_WORD, "datum")
#define VELMORA_PASSED_OVER_ANIMATION VELMORA_PASSED_OVER_AT_HORIZON("uploaded")
static_assert(int(PassedOver::Unreadable) == VELMORA_UNREADABLE_ROW
              && int(PassedOver::AtHorizon) == VELMORA_ROW_AT_HORIZON);
static_assert(std::string_view(VELMORA_HORIZON_TEXT) == webservice::served::kHorizonStamp);

// The bytes of the new word `c`, `p` in the new words' answer.
#define VELMORA_NEW_WORD_BYTES VELMORA_WORD_BYTES("c", "p")

// An uploaded animation's stamp, in an update of the row of `chinese` it
// stamps, given the texts the update stores, the clock's time and the most
// bytes of a second: as a new word's, from the tally
// chinese_uploaded_seconds. The newest second refers to the row, so that an
// update of several rows looks it up again for each, after the one before's
// stamp is counted. (The values are bound once each, in a WITH before the
// update: the service's SQL driver names each "?" apart, and an update with
// FROM would make every row's stamp before it stores any.)
#define VELMORA_UPLOAD_STAMP(taken, madeby, strokes, now, most)                                                        \
    VELMORA_STAMP("chinese_uploaded_seconds", "uploaded",                                                              \
                  VELMORA_NEWEST_SECOND("chinese_uploaded_seconds", "uploaded", " AND chinese.nummer IS NOT NULL"),    \
                  now,                                                                                                 \
                  VELMORA_ANIMATION_BYTES("chinese.teckenkod", "chinese.forenklaform", "chinese.traditionellform",     \
                                          "chinese.kinesisktradikal", taken, madeby, strokes),                         \
                  most)

constexpr std::array<Translation, 21> kTranslations{{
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
    // offered (VELMORA_READABLE_WORD), and no word stamped at the horizon.
    // The download passes the others over and counts them for the log.
    {Shape::NewWordList,
     "SELECT chinese, datum, id FROM newchinese WHERE datum > ?1 AND datum < " VELMORA_HORIZON
     " AND " VELMORA_READABLE_WORD " ORDER BY datum, id",
     "D",
     "SELECT chinese, datum, id FROM newchinese WHERE datum > ?1 AND datum = ?2 AND id > ?3 AND " VELMORA_READABLE_WORD
     " UNION ALL SELECT chinese, datum, id FROM newchinese WHERE datum > ?1 AND datum > ?2 AND datum < " VELMORA_HORIZON
     " AND " VELMORA_READABLE_WORD " ORDER BY datum, id",
     2},
    {Shape::NewWords,
     "SELECT *, " VELMORA_PASSED_OVER_WORD ", datum, id FROM newchinese WHERE datum > ?1 ORDER BY datum, id", "D",
     "SELECT *, " VELMORA_PASSED_OVER_WORD ", datum, id FROM newchinese WHERE datum > ?1 AND datum = ?2 AND id > ?3 "
     "UNION ALL SELECT *, " VELMORA_PASSED_OVER_WORD ", datum, id FROM newchinese WHERE datum > ?1 AND datum > ?2 "
     "ORDER BY datum, id",
     2, "new words (newchinese)"},
    {Shape::NewWordTranslations,
     "SELECT transls, rowid FROM newtransl WHERE chinaid = ?1 AND " VELMORA_READABLE_TRANSLATION " ORDER BY rowid", "N",
     "SELECT transls, rowid FROM newtransl WHERE chinaid = ?1 AND rowid > ?2 AND " VELMORA_READABLE_TRANSLATION
     " ORDER BY rowid",
     1},
    // Each group counted as the reading comes to it. Only the animations the
    // download sends are listed: none the program could not read whole
    // (VELMORA_READABLE_ANIMATION), none stamped at the horizon.
    {Shape::NewAnimationList,
     "SELECT count(*), nummer, nummer FROM chinese WHERE uploaded > ?1 AND uploaded < " VELMORA_HORIZON
     " AND " VELMORA_READABLE_ANIMATION " GROUP BY nummer ORDER BY nummer",
     "D",
     "SELECT count(*), nummer, nummer FROM chinese WHERE uploaded > ?1 AND uploaded < " VELMORA_HORIZON
     " AND nummer > ?2 AND " VELMORA_READABLE_ANIMATION " GROUP BY nummer ORDER BY nummer",
     1},
    // Oldest upload first, then by character. The program keeps the newest
    // upload time it received and asks again from that second, so a reading
    // must never send an upload newer than one it passed by. It goes no
    // further than the newest upload when it began: an upload while it waits
    // is stamped then, no older than that, and one that falls behind where
    // the reading stands is in that very second, which is asked for again.
    // The newest upload is the newest below the horizon, where nothing is
    // stamped. A row stamped at the horizon, or the program could not read
    // whole, is passed over and counted for the log.
    {Shape::NewAnimations,
     "SELECT *, " VELMORA_PASSED_OVER_ANIMATION ", (SELECT max(uploaded) FROM chinese WHERE uploaded < " VELMORA_HORIZON
     "), uploaded, chineseid FROM chinese WHERE uploaded > ?1 ORDER BY uploaded, chineseid",
     "D",
     "SELECT *, " VELMORA_PASSED_OVER_ANIMATION ", ?2, uploaded, chineseid FROM chinese WHERE uploaded >= ?3 AND "
     "(uploaded <= ?2 OR uploaded >= " VELMORA_HORIZON ") AND (uploaded > ?3 OR chineseid > ?4) "
     "ORDER BY uploaded, chineseid",
     3, "animations (chinese)"},
    // Only the contributors whose name the program reads whole in the
    // ranking are counted; the ranking passes the others over for the log.
    {Shape::AnimationTotal, "SELECT count(*) FROM chinese WHERE madeby <> '' AND " VELMORA_READABLE_CONTRIBUTOR, ""},
    // A contributor whose count changes while the reading waits moves: shown
    // in its new place if that is still to come, else not at all.
    {Shape::AnimationRanking,
     "SELECT count(*) AS antal, madeby, 0, count(*), madeby FROM chinese WHERE madeby <> '' GROUP BY madeby "
     "ORDER BY antal DESC, madeby DESC",
     "",
     "SELECT count(*) AS antal, madeby, 0, count(*), madeby FROM chinese WHERE madeby <> '' GROUP BY madeby "
     "HAVING count(*) < ?1 OR (count(*) = ?1 AND madeby < ?2) ORDER BY antal DESC, madeby DESC",
     2, "contributors (chinese, by madeby)"},
    // A word the program could not read whole (stored before the inserts were
    // bounded, or by an admin) is passed over, and the next one comes.
    {Shape::MissingWords, "SELECT *, 0, id FROM missingwords ORDER BY id", "",
     "SELECT *, 0, id FROM missingwords WHERE id > ?1 ORDER BY id", 1, "missing words (missingwords)"},
    {Shape::MissingWordsAfter, "SELECT *, 0, id FROM missingwords WHERE id > ?1 ORDER BY id", "N",
     "SELECT *, 0, id FROM missingwords WHERE id > max(?1, ?2) ORDER BY id", 1, "missing words (missingwords)"},
    // The answer carries the new word's id, so its translations are linked to
    // this word and never to one another contributor added meanwhile.
    // A new word holds no more than the new-word window makes: each text at
    // most its box, its characters as their codes.
    // Its stamp (VELMORA_STAMP) is never older than one a learner may
    // already hold, whatever the clock did (set back, the autumn hour) or an
    // admin stamped; the words of one second take at most `most` bytes of
    // the new words' answer (the tally newchinese_seconds), so that a
    // download always reads a second whole. No word is refused for where the
    // stamps stand, but once the last second before the horizon is full
    // (VELMORA_STAMPS_ENDED). Counted in the insert itself, so two senders
    // at once cannot both fill the last room of a second.
    {.shape = Shape::NewWordInsert,
     .sql = "INSERT INTO newchinese (chinese, pinyin, datum) SELECT c, p, " VELMORA_STAMP(
         "newchinese_seconds", "datum", VELMORA_NEWEST_SECOND("newchinese_seconds", "datum", ""), "now", "own",
         "most") " FROM (SELECT c, p, most, now, " VELMORA_NEW_WORD_BYTES " AS own "
                 "FROM (SELECT ? AS c, ? AS p, ? AS most, ? AS now)) RETURNING id",
     .binds = "TT",
     .longest = webservice::newword::kMaxTextLength,
     .codes = 0,
     .filled = true,
     .stamped = Stamped::Word},
    {Shape::NewWordLastId, "SELECT id FROM newchinese ORDER BY id DESC LIMIT 1", ""},
    // A translation is stored only for a word there is, and only while the
    // word's translations, joined with a ";" between each, stay within `most`
    // (UTF-16 units, as the program counts them): one box of the new-word
    // window, which the window splits at ";". Taken from the tally
    // newtransl_words in the insert itself, so two senders at once cannot
    // both store the last that fits.
    {.shape = Shape::NewTranslationInsert,
     .sql = "INSERT INTO newtransl (transls, chinaid) SELECT t, w FROM (SELECT ? AS t, ? AS w, ? AS most) "
            "WHERE EXISTS (SELECT 1 FROM newchinese WHERE id = w) AND "
            "coalesce((SELECT units FROM newtransl_words WHERE chinaid = w), 0) + " VELMORA_UTF16_UNITS("t") " <= most",
     .binds = "TN",
     .mustChange = true,
     .longest = webservice::newword::kMaxTextLength,
     .bound = ChangeBound::TranslationRoom},
    {Shape::MissingWordDelete, "DELETE FROM missingwords WHERE id = ?", "N"},
    // The bulk upload always names one contributor: it fills a character
    // without an animation, or replaces one of its own, never another's.
    // Stamped as the new words are (VELMORA_UPLOAD_STAMP). Its row stays
    // one the program reads whole (VELMORA_ROW_FITS).
    {.shape = Shape::BulkAnimationUpdate,
     .sql = "WITH v AS (SELECT ? AS t, ? AS s, ? AS n, ? AS tc, ? AS most, ? AS now) "
            "UPDATE chinese SET (taken, madeby, uploaded, strokes) = (SELECT v.t, " VELMORA_BULK_NAME
            ", " VELMORA_UPLOAD_STAMP("v.t", VELMORA_BULK_NAME, "v.s", "v.now",
                                      "v.most") ", v.s FROM v) "
                                                "WHERE nummer = (SELECT n FROM v) AND " VELMORA_BULK_MAY
                                                " AND " VELMORA_ROW_FITS(VELMORA_NO_TEXTS, "(SELECT tc FROM v)"),
     .binds = "TTN",
     .mustChange = true,
     .page = 1,
     .owner = "SELECT madeby FROM chinese WHERE nummer = ? LIMIT 1",
     .bound = ChangeBound::UploadedRow,
     .boundSql = "WITH v AS (SELECT ? AS t, ? AS s, ? AS n, ? AS tc) SELECT " VELMORA_ROW_COUNTS(
         VELMORA_NO_TEXTS, "v.tc") " FROM chinese, v WHERE nummer = v.n AND " VELMORA_BULK_MAY
                                   " ORDER BY 2 DESC LIMIT 1",
     .stamped = Stamped::Animation,
     .rowChars = webservice::animation::kMostStoredTextChars - kBulkName,
     .rowTexts = "An animation's date and page take",
     .rowFixed = kBulkName},
    // "Download Character" is offered no character its reservation would be
    // refused for (VELMORA_ROW_FITS, VELMORA_SECOND_ROOM with the program's
    // date): only a character an admin gave a long animation without a
    // date, which needs none, so that the next one is offered rather than
    // this one again and again.
    {.shape = Shape::FreeCharacter,
     .sql = "SELECT * FROM chinese, transl, pinyin WHERE chinese.summa > 0 AND chinese.taken IS NULL AND "
            "chinese.chineseid = pinyin.chineseid AND transl.chineseid = chinese.chineseid AND " VELMORA_ROOM_FOR_A_DATE
            " ORDER BY chinese.summa LIMIT 1",
     .binds = "",
     .animationSecond = true},
    // Only a free character is reserved, and only a character without an
    // animation takes one: two contributors never get or overwrite the same.
    // Each leaves a row the program reads whole (VELMORA_ROW_FITS), counted
    // with the name and page a character an admin gave an animation without
    // a date keeps; and the second such an animation was uploaded in keeps
    // within its bound (VELMORA_SECOND_ROOM).
    {.shape = Shape::CharacterReserve,
     .sql = VELMORA_RESERVATION
     "UPDATE chinese SET taken = (SELECT t FROM v) WHERE chineseid = (SELECT id FROM v) "
     "AND taken IS NULL AND " VELMORA_ROW_FITS(VELMORA_NAME_AND_PAGE, "(SELECT tc FROM v)") " AND " VELMORA_SECOND_ROOM(
         "(SELECT tb FROM v)", "(SELECT most FROM v)"),
     .binds = "TN",
     .mustChange = true,
     .bound = ChangeBound::ReservedRow,
     .boundSql = VELMORA_RESERVATION "SELECT " VELMORA_ROW_COUNTS(
         VELMORA_NAME_AND_PAGE, "v.tc") ", " VELMORA_RESERVED_SECOND
                                        ", v.most FROM chinese, v WHERE chineseid = v.id AND taken IS NULL",
     .rowChars = webservice::animation::kMostStoredTextChars,
     .rowTexts = "A reservation's date takes"},
    {.shape = Shape::AnimationUpload,
     .sql =
         "WITH v AS (SELECT ? AS t, ? AS m, ? AS s, ? AS n, ? AS tc, ? AS most, ? AS now) "
         "UPDATE chinese SET (taken, madeby, uploaded, strokes) = (SELECT v.t, v.m, " VELMORA_UPLOAD_STAMP(
             "v.t", "v.m", "v.s", "v.now", "v.most") ", v.s FROM v) "
                                                     "WHERE nummer = (SELECT n FROM v) AND " VELMORA_UNANIMATED
                                                     " AND " VELMORA_ROW_FITS(VELMORA_NO_TEXTS, "(SELECT tc FROM v)"),
     .binds = "TTXTN",
     .mustChange = true,
     .page = 3,
     .stored = "SELECT 1 FROM chinese WHERE madeby = ? AND madeby <> '' AND strokes = ? AND nummer = ? LIMIT 1",
     .bound = ChangeBound::UploadedRow,
     .boundSql = "WITH v AS (SELECT ? AS t, ? AS m, ? AS s, ? AS n, ? AS tc) SELECT " VELMORA_ROW_COUNTS(
         VELMORA_NO_TEXTS, "v.tc") " FROM chinese, v WHERE nummer = v.n AND " VELMORA_UNANIMATED " ORDER BY 2 DESC "
                                   "LIMIT 1",
     .stamped = Stamped::Animation,
     .rowChars = webservice::animation::kMostStoredTextChars,
     .rowTexts = "An animation's date, contributor's name and page take"},
    {Shape::CharacterByNumber, "SELECT *, chineseid FROM chinese WHERE nummer = ?1 ORDER BY chineseid", "N",
     "SELECT *, chineseid FROM chinese WHERE nummer = ?1 AND chineseid > ?2 ORDER BY chineseid", 1},
    {Shape::CharacterInfo,
     "SELECT * FROM chinese, transl, pinyin WHERE chinese.chineseid = pinyin.chineseid AND "
     "transl.chineseid = chinese.chineseid AND chinese.nummer = ? LIMIT 1",
     "N"},
    {Shape::CharacterRow, "SELECT * FROM chinese WHERE nummer = ? LIMIT 1", "N"},
}};

#undef VELMORA_NEW_WORD_BYTES
#undef VELMORA_UPLOAD_STAMP

const QString kTextValue = QStringLiteral("'((?:[^']++|'')*+)'");
const QString kNumberValue = QStringLiteral("(-?[0-9]{1,18})");

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The program's text of a shape as a pattern: letters compared without case,
// any run of blanks free (required only between two words), each "?" a value.
QRegularExpression compile(const webservice::ShapeText& shape)
{
    const QString text = QString::fromLatin1(shape.pattern);
    const QString kinds = QString::fromLatin1(shape.values);
    QString pattern = QStringLiteral("^\\s*");
    qsizetype value = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char(' ')) {
            while (i + 1 < text.size() && text[i + 1] == QLatin1Char(' '))
                ++i;
            const bool between = i + 1 < text.size() && pattern.size() > 0 && isWordChar(text[i + 1]) && i > 0
                                 && isWordChar(text[i - 1]);
            pattern += between ? QStringLiteral("\\s+") : QStringLiteral("\\s*");
        } else if (c == QLatin1Char('?')) {
            pattern += QStringLiteral("\\s*");
            pattern += kinds[value++] == QLatin1Char('N') ? kNumberValue : kTextValue;
            pattern += QStringLiteral("\\s*");
        } else {
            pattern += QRegularExpression::escape(QString(c));
        }
    }
    pattern += QStringLiteral("\\s*;?\\s*$");
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

struct CompiledShape {
    const Translation* translation;
    QRegularExpression pattern;
};

const std::vector<CompiledShape>& compiledShapes()
{
    static const std::vector<CompiledShape> shapes = [] {
        std::vector<CompiledShape> out;
        for (const Translation& t : kTranslations) {
            QRegularExpression re = compile(webservice::shapeText(t.shape));
            re.optimize();
            out.push_back({&t, std::move(re)});
        }
        return out;
    }();
    return shapes;
}

QVariant rowValue(const QSqlQuery& query, int i, const QString& type)
{
    if (query.isNull(i))
        return {};
    const QVariant v = query.value(i);
    if (type == QLatin1String("int")) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    if (type == QLatin1String("dateTime")) {
        const QDateTime dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    return QVariant(v.toString());
}

// Why a page would not play, in words for the contributor; nothing when it
// plays.
std::optional<QString> unplayable(const QString& page)
{
    QString why;
    const std::optional<strokes::StrokeData> data = strokes::AnimationPage::read(page, &why);
    if (!data)
        return why;
    if (data->isEmpty())
        return QStringLiteral("The page holds no stroke.");
    return std::nullopt;
}

// The fault of a change that found no row it may change: who holds the
// character, when the statement can tell, and the marker the program knows.
QString noRowChanged(const platform::Database& database, const PreparedStatement& statement)
{
    QString marker = QString::fromLatin1(webservice::protocol::kNoRowChanged);
    if (!statement.ownerSql || statement.binds.isEmpty())
        return marker;
    QSqlQuery owner = database.run(QString::fromLatin1(statement.ownerSql), {statement.binds.last()});
    if (!owner.isActive())
        return marker;
    if (!owner.next())
        return QStringLiteral("The service has no such character, so nothing was stored: ") + marker;
    const QString name = owner.value(0).toString();
    const QString who = name.isEmpty() ? QStringLiteral("Another contributor") : name;
    return who + QStringLiteral(" has animated this character; that animation is kept and this one was not stored: ")
           + marker;
}

// Why `text` is not a new word's characters as the window sends them (code
// groups, each a character's); nothing when it is.
std::optional<QString> notCharacterCodes(const QString& text)
{
    static const QRegularExpression groups(
        QRegularExpression::anchoredPattern(QStringLiteral("(?:&H[0-9A-Fa-f]{4})+")));
    if (!groups.match(text).hasMatch())
        return QStringLiteral("A new word's characters are sent as their codes, \"&H\" and four hexadecimal digits "
                              "each; these are not, and nothing was stored.");
    for (qsizetype at = 0; at < text.size(); at += 6) {
        const uint code = QStringView(text).mid(at + 2, 4).toUInt(nullptr, 16);
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || (code >= 0xFDD0 && code <= 0xFDEF) || code == 0xFFFE
            || code == 0xFFFF)
            return QStringLiteral("A new word's characters are sent as their codes, each the code of a character; "
                                  "%1 is none, and nothing was stored.")
                .arg(text.mid(at, 6));
    }
    return std::nullopt;
}

// Why a reservation or an upload made no row: the row it would have left,
// or the second of the animation it reserves, past its bound; or, when the
// row is not there to take it, who holds it.
QString animationRowMet(const platform::Database& database, const PreparedStatement& statement)
{
    QSqlQuery row = database.run(QString::fromLatin1(statement.boundSql), statement.binds + statement.bounds);
    if (row.next()) {
        const bool reserved = statement.bound == ChangeBound::ReservedRow;
        const QString change = reserved ? QStringLiteral("this date") : QStringLiteral("this upload");
        // What the change stores with what the row keeps, and the whole row.
        struct RowBound {
            qint64 count;
            qsizetype most;
            const char* why;
        };
        const RowBound bounds[] = {
            {row.value(0).toLongLong(), webservice::animation::kMostStoredTextChars,
             "An animation's date, contributor's name and page take at most %1 characters %2; with %3 they would "
             "count %4, and nothing was stored."},
            {row.value(1).toLongLong(), webservice::animation::kMostTextChars,
             "An animation's row, the character's own texts with them, holds at most %1 characters %2; with %3 it "
             "would count %4, and nothing was stored."},
        };
        for (const RowBound& bound : bounds) {
            if (bound.count > bound.most)
                return QString::fromLatin1(bound.why)
                    .arg(bound.most)
                    .arg(QLatin1String(kCountedAsRead), change)
                    .arg(bound.count);
        }
        if (reserved && !row.isNull(2) && row.value(2).toLongLong() > row.value(3).toLongLong())
            return QStringLiteral("This character's animation was uploaded in a second whose animations take what a "
                                  "download reads of one second, %1 bytes of its answer; with this date they would "
                                  "take %2, and nothing was stored.")
                .arg(row.value(3).toLongLong())
                .arg(row.value(2).toLongLong());
    }
    return noRowChanged(database, statement);
}

// The fault of a change there was no stamp for: the last second before the
// horizon is full.
QString stampsEnded()
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QString last = QDateTime::fromString(QString::fromLatin1(webservice::served::kHorizonStamp), format)
                             .addSecs(-1)
                             .toString(format);
    return QStringLiteral("The service's stamps have reached the end of their range: the last second before the year "
                          "9999 (%1) is full, and this change was not stored. An admin must set the service's clock "
                          "right and restamp the rows stamped after it (see the README).")
        .arg(last);
}

bool storedBefore(const platform::Database& database, const PreparedStatement& statement)
{
    if (!statement.storedSql || statement.binds.size() < 2)
        return false;
    QSqlQuery stored = database.run(QString::fromLatin1(statement.storedSql), statement.binds.mid(1));
    return stored.isActive() && stored.next();
}

} // namespace

StatementRunner::StatementRunner(const platform::Database& database, Stamping stamping)
    : m_stamping(std::move(stamping))
    , m_log(std::make_shared<WriteAheadLog>())
    , m_database(database.path(), m_log)
    , m_readers(std::make_shared<const ReadingConnections>(database.path(), ReadingConnections::kKept, m_log))
{
}

std::optional<QString> StatementRunner::normaliseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral(""); // not Null: every stored time is later than the empty text
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    const int hours = m.captured(4).toInt();
    const int minutes = m.captured(5).toInt();
    const int seconds = m.captured(6).toInt();
    if (hours > 24 || minutes > 60 || seconds > 60)
        return std::nullopt;
    // A minute or second of 60 carries into the next one, as a clock would.
    const QDateTime dt = QDateTime(date, QTime(0, 0)).addSecs(hours * 3600 + minutes * 60 + seconds);
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool PreparedStatement::reads() const
{
    return sql && std::string_view(sql).substr(0, 6) == "SELECT";
}

PreparedStatement StatementRunner::prepare(const QString& statement) const
{
    PreparedStatement result;
    const CompiledShape* shape = nullptr;
    QRegularExpressionMatch match;
    for (const CompiledShape& candidate : compiledShapes()) {
        match = candidate.pattern.match(statement);
        if (match.hasMatch()) {
            shape = &candidate;
            break;
        }
    }
    if (!shape) {
        result.error = QStringLiteral("The statement is not one this service runs.");
        return result;
    }

    const QString kinds = QString::fromLatin1(shape->translation->binds);
    qsizetype rowChars = 0;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        // An empty value is the empty text, never Null.
        QString captured = match.captured(int(i) + 1);
        if (captured.isNull())
            captured = QStringLiteral("");
        switch (kinds[i].unicode()) {
        case 'X': break;
        case 'N': {
            bool ok = false;
            const qlonglong n = captured.toLongLong(&ok);
            if (!ok) {
                result.error = QStringLiteral("The number %1 is out of range.").arg(captured);
                return result;
            }
            result.binds.append(n);
            break;
        }
        case 'D': {
            const std::optional<QString> dt =
                normaliseDateTime(QString(captured).replace(QLatin1String("''"), QLatin1String("'")));
            if (!dt) {
                result.error = QStringLiteral("The text '%1' is not a date and time.").arg(captured);
                return result;
            }
            result.binds.append(*dt);
            break;
        }
        default: {
            QString text = QString(captured).replace(QLatin1String("''"), QLatin1String("'"));
            const qsizetype longest = shape->translation->longest;
            if (longest > 0 && text.size() > longest) {
                result.error = QStringLiteral("A new word's characters, its pinyin and each of its translations hold "
                                              "at most %1 characters; this one holds %2, and nothing was stored.")
                                   .arg(longest)
                                   .arg(text.size());
                return result;
            }
            if (shape->translation->filled && text.isEmpty()) {
                result.error = QStringLiteral("A new word is sent with its characters and its pinyin; one of them is "
                                              "empty, and nothing was stored.");
                return result;
            }
            if (int(i) == shape->translation->codes) {
                if (std::optional<QString> why = notCharacterCodes(text)) {
                    result.error = *why;
                    return result;
                }
            }
            rowChars += webservice::RowsetWriter::readChars(text);
            result.binds.append(text);
        }
        }
        if (int(i) == shape->translation->page) {
            const std::optional<QString> why = unplayable(result.binds.last().toString());
            if (why) {
                result.error = QStringLiteral("The animation was not stored. ") + *why;
                return result;
            }
        }
    }
    if (const qsizetype most = shape->translation->rowChars; most > 0 && rowChars > most) {
        result.error = QStringLiteral("%1 at most %2 characters %3; this one counts %4, and nothing was stored.")
                           .arg(QLatin1String(shape->translation->rowTexts))
                           .arg(most)
                           .arg(QLatin1String(kCountedAsRead))
                           .arg(rowChars);
        return result;
    }
    if (shape->translation->animationSecond)
        result.binds.append(m_stamping.animationBytesInASecond);
    result.bound = shape->translation->bound;
    result.boundSql = shape->translation->boundSql;
    switch (result.bound) {
    case ChangeBound::None: break;
    case ChangeBound::TranslationRoom: result.bounds.append(qint64(webservice::newword::kMaxTextLength)); break;
    case ChangeBound::UploadedRow: result.bounds.append(qint64(rowChars + shape->translation->rowFixed)); break;
    case ChangeBound::ReservedRow:
        result.bounds << qint64(rowChars + shape->translation->rowFixed) << m_stamping.animationBytesInASecond;
        break;
    }
    switch (shape->translation->stamped) {
    case Stamped::Nothing: break;
    case Stamped::Word: result.secondBytes = m_stamping.wordBytesInASecond; break;
    case Stamped::Animation: result.secondBytes = m_stamping.animationBytesInASecond; break;
    }
    result.sql = shape->translation->sql;
    result.afterSql = shape->translation->after;
    result.hidden = shape->translation->hidden;
    result.passesOver = shape->translation->passesOver;
    result.mustChange = shape->translation->mustChange;
    result.ownerSql = shape->translation->owner;
    result.storedSql = shape->translation->stored;
    result.ok = true;
    return result;
}

RunResult StatementRunner::run(const PreparedStatement& statement) const
{
    RunResult result;
    if (!statement.ok) {
        result.refused = true;
        result.error = statement.error;
        return result;
    }
    QString error;
    KeptStatements* statements = m_database.connection(&error);
    if (!statements) {
        result.error = QStringLiteral("The database could not be opened: ") + error;
        return result;
    }
    const std::lock_guard writing(m_writer);
    bool failed = false;
    // The clock is read once the statement may run, so that no stamp waits
    // behind another writer's.
    QVariantList stamp;
    if (statement.secondBytes)
        stamp << *statement.secondBytes
              << m_stamping.clock().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    result = change(*statements, statement, stamp, &failed);
    // A connection the database failed on is not kept: it keeps the file it
    // opened, which may have been replaced (by junk, then by the database
    // again), and the thread's next statement opens the file afresh.
    if (failed)
        m_database.close();
    return result;
}

RunResult StatementRunner::change(KeptStatements& statements, const PreparedStatement& statement,
                                  const QVariantList& stamp, bool* failed) const
{
    RunResult result;
    *failed = true;
    const platform::Database& database = statements.database();
    const KeptStatements::Use use = statements.run(statement.sql, statement.binds + statement.bounds + stamp);
    QSqlQuery& query = use.query();
    if (!query.isActive()) {
        // Refused for where the stamps stand, not for what was sent: the
        // service's fault, which only its admin can mend, on a connection
        // that is as good as it was.
        if (query.lastError().databaseText() == QLatin1String(VELMORA_STAMPS_ENDED)) {
            *failed = false;
            result.error = stampsEnded();
            return result;
        }
        result.error = QStringLiteral("The database could not run the statement: ") + query.lastError().text();
        return result;
    }
    *failed = false;
    if (statement.mustChange && query.numRowsAffected() < 1 && !storedBefore(database, statement)) {
        result.refused = true;
        result.error =
            statement.bound != ChangeBound::None ? boundMet(database, statement) : noRowChanged(database, statement);
        return result;
    }
    // What a change returns (the id of a new word) is a row or two.
    const QSqlRecord record = query.record();
    QStringList types;
    for (int i = 0; i < record.count(); ++i) {
        types.append(columnType(record.fieldName(i)));
        result.rows.addColumn({record.fieldName(i), record.fieldName(i), types.last()});
    }
    while (record.count() > 0 && query.next()) {
        QList<QVariant> row;
        for (int i = 0; i < record.count(); ++i)
            row.append(rowValue(query, i, types[i]));
        result.rows.addRow(row);
    }
    if (query.lastError().isValid()) {
        *failed = true;
        result.error = QStringLiteral("The database could not read the rows: ") + query.lastError().text();
        return result;
    }
    result.ok = true;
    return result;
}

QString StatementRunner::boundMet(const platform::Database& database, const PreparedStatement& statement)
{
    if (statement.bound == ChangeBound::UploadedRow || statement.bound == ChangeBound::ReservedRow)
        return animationRowMet(database, statement);
    const QVariant word = statement.binds.value(1);
    QSqlQuery there = database.run(QStringLiteral("SELECT 1 FROM newchinese WHERE id = ?"), {word});
    if (there.isActive() && !there.next())
        return QStringLiteral("The service has no new word %1: a word's translations are stored after the word, "
                              "under the id its insert gave. The translation was not stored.")
            .arg(word.toLongLong());
    return QStringLiteral("A new word's translations hold at most %1 characters together, with a \";\" between "
                          "each, as one box of the new-word window; this word's have no room for this one, and it "
                          "was not stored.")
        .arg(webservice::newword::kMaxTextLength);
}

std::unique_ptr<RowReading> StatementRunner::read(const PreparedStatement& statement,
                                                  std::function<bool()> cancelled) const
{
    return std::make_unique<RowReading>(
        m_readers,
        ReadingStatement{statement.sql, statement.binds, statement.afterSql, statement.hidden, statement.passesOver},
        std::move(cancelled), &m_rowsRead);
}

} // namespace service
