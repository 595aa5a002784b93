#pragma once

#include <QtGlobal>

// What the new-word window can make, which both ends hold a new word to: the
// service refuses an insert past it, and a download passes over a word past
// it. Each of the window's boxes (the word's codes, its pinyin, its
// translations) holds at most 32,767 characters (UTF-16 units, as Qt counts
// them), and the translations are the parts of one box between ";", so a
// word has at most 32,768 of them.
namespace webservice::newword {

// The longest codes, pinyin or single translation of a word.
inline constexpr qsizetype kMaxTextLength = 32767;
// The most translations of one word.
inline constexpr qint64 kMaxTranslations = kMaxTextLength + 1;

} // namespace webservice::newword
