#pragma once

// The SQL of the tallies the central database keeps of its new words and of
// its uploaded animations, shared by its schema (which keeps them by
// triggers, whoever changes the rows: the service, or an admin with the
// sqlite3 shell) and by the statements they bound (StatementRunner), and of
// the stamps and rows those statements serve. Each is a string literal, to be
// joined into a statement's text.

// `n` more bytes for each character `c` of the text `x`.
#define VELMORA_EACH(x, c, n) " + " n " * (length(" x ") - length(replace(" x ", " c ", '')))"

// The bytes a text takes in an answer: its UTF-8, and each character the
// rowset escapes as what it becomes there, escaped twice (as an attribute's
// value, then as GetDataResult's text: "&" as "&amp;amp;", a quote as
// "&amp;quot;", a line feed as "&amp;#10;"). Exact for every text a request
// can carry, since XML carries no other control character.
#define VELMORA_ANSWER_BYTES(x)                                                                                        \
    "coalesce(length(CAST(" x " AS BLOB))" VELMORA_EACH(x, "'&'", "8") VELMORA_EACH(x, "'<'", "7")                     \
        VELMORA_EACH(x, "'>'", "7") VELMORA_EACH(x, "char(34)", "9") VELMORA_EACH(x, "char(9)", "7")                   \
            VELMORA_EACH(x, "char(10)", "8") VELMORA_EACH(x, "char(13)", "8") ", 0)"

// The rest of a new word's row in the answer: "<z:row", the four names with
// their quotes and "/>", escaped as the answer's text (109 bytes), an id of
// up to 20 characters and a stamp of 19.
#define VELMORA_WORD_ROW_BYTES 130
#define VELMORA_TEXT_OF_(n) #n
#define VELMORA_TEXT_OF(n) VELMORA_TEXT_OF_(n)

// The bytes a new word's row takes in the new words' answer.
#define VELMORA_WORD_BYTES(chinese, pinyin)                                                                            \
    "(" VELMORA_TEXT_OF(VELMORA_WORD_ROW_BYTES) " + " VELMORA_ANSWER_BYTES(chinese) " + " VELMORA_ANSWER_BYTES(        \
        pinyin) ")"

// The rest of an animation's row in the animation download's answer (every
// column of `chinese`): "<z:row", the eleven names with their quotes and
// "/>", escaped as the answer's text (267 bytes), its three numbers of up to
// 20 characters each and its upload time of 19.
#define VELMORA_ANIMATION_ROW_BYTES 346

// The bytes an animation's row takes in the animation download's answer,
// given its texts (its code, its two forms, its radical, when it was taken,
// by whom, its page).
#define VELMORA_PLUS_BYTES(x) " + " VELMORA_ANSWER_BYTES(x)
#define VELMORA_ANIMATION_BYTES(code, simplified, traditional, radical, taken, madeby, strokes)                        \
    "(" VELMORA_TEXT_OF(VELMORA_ANIMATION_ROW_BYTES) VELMORA_PLUS_BYTES(code) VELMORA_PLUS_BYTES(simplified)           \
        VELMORA_PLUS_BYTES(traditional) VELMORA_PLUS_BYTES(radical) VELMORA_PLUS_BYTES(taken)                          \
            VELMORA_PLUS_BYTES(madeby) VELMORA_PLUS_BYTES(strokes) ")"

// Whether `x` is a stamp a new one may follow: "yyyy-mm-dd hh:mm:ss" that
// reads as the date and time it says, with a second after it. An admin's
// typo ("2026-13-45", "2026-02-30", "abc") is none.
#define VELMORA_STAMP_TEXT(x) "(datetime(" x ", '+0 seconds') = " x " AND datetime(" x ", '+1 second') IS NOT NULL)"

// The end of time both ends share (webservice::served::kHorizonStamp): a
// stamp that compares at or past it is at the horizon. The service stamps
// nothing there and serves no row stamped there as new, since a learner's
// place there could never be passed; the last second before it is where
// stamps end.
#define VELMORA_HORIZON_TEXT "9999-01-01 00:00:00"
#define VELMORA_HORIZON "'" VELMORA_HORIZON_TEXT "'"
#define VELMORA_LAST_STAMP "datetime(" VELMORA_HORIZON ", '-1 second')"

// The newest second the tally `tally` has ever counted (its `column`) below
// the horizon: the rows of a second keep it when the rows it counted are
// deleted or restamped, so it never goes back. A second at the horizon is
// passed by, as a typo is. Found walking the tally's key down from the
// horizon: one look-up, and one step more for each typo past it.
// `also` is a further condition, true of every row it is asked for.
#define VELMORA_NEWEST_SECOND(tally, column, also)                                                                     \
    "(SELECT t." column " FROM " tally " AS t WHERE t." column " < " VELMORA_HORIZON                                   \
    " AND " VELMORA_STAMP_TEXT("t." column) also " ORDER BY t." column " DESC LIMIT 1)"

// The stamp of a row that takes `own` bytes of its answer, the seconds of
// `tally` holding at most `most`: the later of the clock `now` (local time,
// "yyyy-mm-dd hh:mm:ss") and the newest second ever stamped, so that no row
// is stamped older than one a learner may already hold; the second after
// that when its rows have no room for this one. So a stamp passes the newest
// second only once that second is full. `newest` is VELMORA_NEWEST_SECOND.
// Never at the horizon: a clock past it stamps the last second before it.
// Once that second is full there is no stamp (Null), and the change is
// refused (VELMORA_STAMPS_ENDED): a row past its bound would stop every
// download there, and a row beyond it would never be served.
#define VELMORA_STAMP(tally, column, newest, now, own, most)                                                           \
    "(SELECT CASE WHEN coalesce((SELECT t.bytes FROM " tally " AS t WHERE t." column " = b.base), 0) + b.own <= " most \
    " THEN b.base WHEN b.base < " VELMORA_LAST_STAMP " THEN datetime(b.base, '+1 second') END FROM (SELECT "           \
    "max(min(" now ", " VELMORA_LAST_STAMP "), coalesce(" newest ", '')) AS base, " own " AS own) AS b)"

// What a change that found no stamp fails with, on the service's own
// connections (CentralDatabase::connect): its row is not stored.
#define VELMORA_STAMPS_ENDED "no stamp is left before the horizon"

// A text's length as the program counts it, in UTF-16 units: its
// characters, and one more for each past the Basic Multilingual Plane (each
// of whose UTF-8 begins with a byte F0 to F4, which nothing else holds).
#define VELMORA_UTF16_UNITS(x)                                                                                         \
    "coalesce(length(" x ") + length(CAST(" x " AS BLOB)) - length(CAST(replace(replace(replace(replace(replace("      \
    "CAST(" x " AS BLOB), X'F0', X''), X'F1', X''), X'F2', X''), X'F3', X''), X'F4', X'') AS BLOB)), 0)"

// The characters a text takes in a row of a rowset as the program's row
// reader counts them (webservice::RowsetWriter::readChars): its UTF-16
// units, and for each character the rowset escapes the rest of its escape
// ("&quot;" 5 more, "&amp;" 4, "&lt;", "&gt;" and "&#9;" 3, "&#10;" and
// "&#13;" 4). VELMORA_ROW_CHARS_AT_MOST is a bound of it that reads nothing
// but the text's length in bytes (each at most 6), so that a row far within
// its bound costs no pass over its texts.
#define VELMORA_ROW_CHARS(x)                                                                                           \
    "coalesce(" VELMORA_UTF16_UNITS(x) VELMORA_EACH(x, "char(34)", "5") VELMORA_EACH(x, "'&'", "4")                    \
        VELMORA_EACH(x, "'<'", "3") VELMORA_EACH(x, "'>'", "3") VELMORA_EACH(x, "char(9)", "3")                        \
            VELMORA_EACH(x, "char(10)", "4") VELMORA_EACH(x, "char(13)", "4") ", 0)"
#define VELMORA_ROW_CHARS_AT_MOST(x) "6 * coalesce(length(CAST(" x " AS BLOB)), 0)"

// Why a reading passes a stored row over rather than send it, as its column
// before the hidden ones says (service::PassedOver): 0 it is sent; the
// program could not read it whole; it is stamped at the horizon. (A row too
// long for the program's row reader is passed over as it is read, too.)
#define VELMORA_UNREADABLE_ROW 1
#define VELMORA_ROW_AT_HORIZON 2
#define VELMORA_PASSED_OVER(readable, stamp)                                                                           \
    "CASE WHEN " stamp " >= " VELMORA_HORIZON                                                                          \
    " THEN " VELMORA_TEXT_OF(VELMORA_ROW_AT_HORIZON) " WHEN NOT " readable                                             \
                                                     " THEN " VELMORA_TEXT_OF(VELMORA_UNREADABLE_ROW) " ELSE 0 END"
#define VELMORA_PASSED_OVER_AT_HORIZON(stamp)                                                                          \
    "CASE WHEN " stamp " >= " VELMORA_HORIZON " THEN " VELMORA_TEXT_OF(VELMORA_ROW_AT_HORIZON) " ELSE 0 END"
