#pragma once

// The SQL of the tallies the central database keeps of its new words and of
// its uploaded animations, shared by its schema (which keeps them by
// triggers, whoever changes the rows: the service, or an admin with the
// sqlite3 shell) and by the statements they bound (StatementRunner). Each is
// a string literal, to be joined into a statement's text.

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

// The newest second the tally `tally` has ever counted (its `column`): the
// rows of a second keep it when the rows it counted are deleted or
// restamped, so it never goes back. Found walking the tally's key from its
// newest end: one look-up, and one step more for each typo past it.
// `also` is a further condition, true of every row it is asked for.
#define VELMORA_NEWEST_SECOND(tally, column, also)                                                                     \
    "(SELECT t." column " FROM " tally " AS t WHERE " VELMORA_STAMP_TEXT("t." column) also " ORDER BY t." column       \
                                                                                           " DESC LIMIT 1)"

// The stamp of a row that takes `own` bytes of its answer, the seconds of
// `tally` holding at most `most`: the later of the clock `now` (local time,
// "yyyy-mm-dd hh:mm:ss") and the newest second ever stamped, so that no row
// is stamped older than one a learner may already hold; the second after
// that when its rows have no room for this one. So a stamp passes the newest
// second only once that second is full. `newest` is VELMORA_NEWEST_SECOND.
#define VELMORA_STAMP(tally, column, newest, now, own, most)                                                           \
    "(SELECT CASE WHEN coalesce((SELECT t.bytes FROM " tally " AS t WHERE t." column " = b.base), 0) + b.own <= " most \
    " THEN b.base ELSE datetime(b.base, '+1 second') END FROM (SELECT max(" now ", coalesce(" newest                   \
    ", '')) AS base, " own " AS own) AS b)"

// A text's length as the program counts it, in UTF-16 units: its
// characters, and one more for each past the Basic Multilingual Plane (each
// of whose UTF-8 begins with a byte F0 to F4, which nothing else holds).
#define VELMORA_UTF16_UNITS(x)                                                                                         \
    "coalesce(length(" x ") + length(CAST(" x " AS BLOB)) - length(CAST(replace(replace(replace(replace(replace("      \
    "CAST(" x " AS BLOB), X'F0', X''), X'F1', X''), X'F2', X''), X'F3', X''), X'F4', X'') AS BLOB)), 0)"
