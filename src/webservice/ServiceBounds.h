#pragma once

#include "webservice/ServiceProtocol.h"

#include <QtGlobal>

// What the exchange service holds its answers to, in one place for both
// ends: the service enforces these, and the program's readings are held
// below them where they include this (a reading the service would cut
// fails; one the program ends itself goes on next time).
namespace webservice::served {

// The most bytes of one answer the service sends: a reading past it is cut
// short and the program reads that as a failure. It holds the largest answer
// the program asks for whole, a first download of every stroke animation
// (some 30-45 MB for a full character set).
inline constexpr qint64 kMostAnswerBytes = qint64{48} * 1024 * 1024;
static_assert(kMostAnswerBytes < protocol::kMaxAnswerBytes, "the program takes every answer the service sends");

// The most bytes the new words stamped in one second take in the new words'
// answer (each word's id, codes, pinyin and stamp as the answer carries them,
// escaped): a new word that would pass it is stamped a second later. So a
// download, which reads the new words from the second of its "lastpost",
// always reads that second and the next whole, and never has to pass over
// words of a second it cannot read past. Some 41 of the largest words the
// new-word window makes (about 395 KiB each, their pinyin all quotes), or
// some 100,000 ordinary ones.
inline constexpr qint64 kMostNewWordBytesInASecond = qint64{16} * 1024 * 1024;

// The most bytes one uploaded animation's row takes in the animation
// download's answer as the uploads make it: their request body (at most 256
// KiB) escaped, each byte at most ten ("&amp;quot;"), beside the character's
// own columns.
inline constexpr qint64 kMostUploadedAnimationBytes = qint64{4} * 1024 * 1024;

// The most bytes the animations uploaded in one second take in the animation
// download's answer (every column of each row, escaped as the answer carries
// it): an upload that would pass it is stamped a second later. The download
// reads from the second of "lastpost2" and, when the service cuts its answer,
// keeps the newest upload time all of whose animations came; so that second
// and the next, a row of the one after and the piece of the answer the cut
// drops (64 KiB and a row) fit in one answer, and every download moves on.
inline constexpr qint64 kMostAnimationBytesInASecond = qint64{16} * 1024 * 1024;
static_assert(2 * kMostAnimationBytesInASecond + 3 * kMostUploadedAnimationBytes <= kMostAnswerBytes,
              "an animation download reads the second it asks from and the next whole, and moves on");

// The end of time, as both ends take it: every stamp in the year 9999, whose
// last second ("9999-12-31 23:59:59") an admin may give a row as "no end".
// No second follows the last one, so a place there could never be passed.
// The service never stamps a row at or past it and serves no row stamped
// there as new, and the program never moves its place there. Stamps are
// "yyyy-mm-dd hh:mm:ss", so a stamp is at the horizon when it compares as
// text at or past this one.
inline constexpr char kHorizonStamp[] = "9999-01-01 00:00:00";

} // namespace webservice::served
