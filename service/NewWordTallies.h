#pragma once

// The SQL of the tallies the central database keeps of its new words, shared
// by its schema (which keeps them by triggers, whoever changes the rows: the
// service, or an admin with the sqlite3 shell) and by the inserts they bound
// (StatementRunner). Each is a string literal, to be joined into a
// statement's text.

// The service's clock: local time, as the words are stamped.
#define VELMORA_NOW "strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')"

// `n` more bytes for each character `c` of the text `x`.
#define VELMORA_EACH(x, c, n) " + " n " * (length(" x ") - length(replace(" x ", " c ", '')))"

// The bytes a text takes in the new words' answer: its UTF-8, and each
// character the rowset escapes as what it becomes there, escaped twice (as an
// attribute's value, then as GetDataResult's text: "&" as "&amp;amp;", a
// quote as "&amp;quot;", a line feed as "&amp;#10;"). Exact for every text a
// request can carry, since XML carries no other control character.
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

// A text's length as the program counts it, in UTF-16 units: its
// characters, and one more for each past the Basic Multilingual Plane (each
// of whose UTF-8 begins with a byte F0 to F4, which nothing else holds).
#define VELMORA_UTF16_UNITS(x)                                                                                         \
    "coalesce(length(" x ") + length(CAST(" x " AS BLOB)) - length(CAST(replace(replace(replace(replace(replace("      \
    "CAST(" x " AS BLOB), X'F0', X''), X'F1', X''), X'F2', X''), X'F3', X''), X'F4', X'') AS BLOB)), 0)"
