#pragma once

#include "webservice/RowsetReader.h"

#include <QtGlobal>

// What both ends hold an animation's row to: the program reads a row of the
// animation download whole only up to RowsetReader::kMaxRowChars, so the
// service stores no upload or reservation whose texts would pass that, serves
// no row that does (one stored before, or by an admin), and the stroke
// editor's name box holds no more than fits beside its largest page. Texts
// are counted as the rowset carries them (RowsetWriter::readChars: a quote
// six characters, "&" five, "<", ">" and a tab four, a line end five).
namespace webservice::animation {

// A row of the animation download beside its texts: "<z:row", each of the
// eleven columns' names with ' ="' and '"' (143), "/>", three numbers of up
// to 20 characters each and an upload time of 19.
inline constexpr qsizetype kRowFrameChars = 230;

// The most characters the seven texts of a served row take together: the
// character's code, its two forms and its radical, when it was taken, by
// whom, and its page.
inline constexpr qsizetype kMostTextChars = RowsetReader::kMaxRowChars - kRowFrameChars;

// Room kept for the character's own texts, which an upload does not send: a
// few characters each in every character database.
inline constexpr qsizetype kCharacterTextChars = 1024;

// The most characters the texts a reservation or an upload stores (when the
// character was taken, by whom, its page) take together.
inline constexpr qsizetype kMostStoredTextChars = kMostTextChars - kCharacterTextChars;

// The longest contributor name the stroke editor sends. Every character of
// it a quote, beside the largest page and a date, it still fits (held so in
// the service, which knows the page's bound).
inline constexpr qsizetype kMaxNameLength = 32000;

} // namespace webservice::animation
