#pragma once

#include "exchange/PackedTexts.h"

#include <QString>

#include <functional>

namespace platform {
class Database;
}

namespace webservice {
class SOAPSender;
}

// The new words contributors added on the service since "lastpost": listed,
// then brought into the word dictionary with their pinyin and translations,
// each as a word of its own, also where the dictionary already holds the same
// characters and pinyin. The dictionary keeps the service's id of every word
// a download added, and the list and the download skip those ids, so the
// cursor's own second, asked again each time, adds nothing twice.
// Everything is read from the service before anything is written, and the
// words go in all together before "lastpost" moves, so a download that fails
// adds nothing and leaves "lastpost" as it was; when only "lastpost" cannot
// be written, the next download asks for the same words and skips them.
//
// The list of new words has no small honest bound: a first download lists
// every word ever added, and adding one is open to all (270,000 words, a 43
// MB answer, came in two minutes from one address). So both readings go in
// pieces of kPieceRows rows as the animation download's do, with a count
// while they arrive, keeping of each row only what is used, packed
// (PackedTexts), and of the stamps only the newest: the list 4 bytes a row
// and 2 a character of the word, the download 16 bytes a row (its id and
// where its codes and pinyin end) and 2 a unit of its codes and pinyin, each
// at most twice that while it grows, where a row held as Recordset cells
// cost some 500 bytes. The answer ends at 64 MiB, and a row is at least 21
// bytes of it (`<z:row id='1'/>`, escaped): the list holds at most 26 MB
// whatever the service sends. Measured with bench_slow_link_download's
// endless rows, the list's process peaks at 26 to 30 MiB (210 before); the
// 270,000-word list at 24 MiB (156 MiB before).
// Each word's translations then come in a request of its own, with a count
// of the words done while they arrive, and are kept packed as well: 4 bytes
// a word, 4 a translation and 2 a unit of it. The words go into the
// dictionary each made only as it goes in, in the one transaction. So a
// downloaded word of two characters, two syllables and two translations
// costs some 120 bytes until the words are in (117 measured: the peaks of
// bench_new_words_download's 270,000 and 10,000 words, 36 and 7 MiB), where
// each word held whole with its translations cost 460 (124 and 10 MiB).
namespace exchange {

struct NewWordList {
    bool ok = false;
    QString error;
    PackedTexts words; // each word as its characters, in the service's order
};

struct NewWordsReceived {
    bool ok = false;
    QString error;
    int added = 0;    // also set when only "lastpost" failed to be written
    QString lastpost; // as stored after the download
};

class NewWordsDownload {
public:
    // Rows read at a time.
    static constexpr int kPieceRows = 500;
    // The most translations read for one word: the new-word window's box of
    // translations holds at most 32,767 characters, so an upload sends at
    // most 32,768 of them. An answer with more is no answer to the request.
    static constexpr int kMaxTranslations = 32768;
    // The most translation text one download holds until its words go in,
    // in UTF-16 units: 64 MiB, as one answer at its bound. An honest first
    // download of 270,000 words with a few translations of some twenty
    // characters each holds a third of it; a service that sends more for
    // every word is refused before it can take the program further.
    static constexpr qsizetype kMaxTranslationUnits = qsizetype{32} * 1024 * 1024;

    // How far a listing or a download has got: the answer's bytes and
    // words so far.
    using Progress = std::function<void(qint64 bytes, qint64 words)>;
    // How far a download's translations have got: the words whose
    // translations are in, of how many. Told at the start, every kPieceRows
    // words or kShownEveryMs, and at the end.
    using Counted = std::function<void(qint64 done, qint64 total)>;
    static constexpr qint64 kShownEveryMs = 500;

    // Word codes "&H" + four hex digits each, turned into characters; a
    // piece that is no code is left out.
    static QString codesToText(const QString& codes);

    // The words a download would add now.
    static NewWordList list(webservice::SOAPSender& sender, const QString& serviceHost, const QString& settingsFolder,
                            const platform::Database& wordDictionary, const Progress& progress = {});

    static NewWordsReceived download(webservice::SOAPSender& sender, const QString& serviceHost,
                                     const QString& settingsFolder, const platform::Database& wordDictionary,
                                     const Progress& progress = {}, const Counted& translated = {});
};

} // namespace exchange
