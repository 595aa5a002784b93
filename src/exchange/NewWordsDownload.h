#pragma once

#include "exchange/PackedTexts.h"
#include "webservice/NewWordBounds.h"
#include "webservice/ServiceBounds.h"

#include <QString>
#include <QStringList>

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
// a download added, with its stamp and its text as received, and the list
// and the download skip those words, so the cursor's own second, asked again
// each time, adds nothing twice.
// Everything is read from the service before anything is written, and the
// words go in all together before "lastpost" moves, so a download that fails
// adds nothing and leaves "lastpost" as it was; when only "lastpost" cannot
// be written, the next download asks for the same words and skips them.
//
// What the service sends has no small honest bound (a first download lists
// every word ever added, and adding one is open to all), so both readings
// hold bounds of their own (NewWordsBounds), in bytes:
// - The words' answer is read in pieces, up to `answerBytes`, below the
//   service's own bound on an answer, so that the program, not the service,
//   ends a listing that holds more; what it read is shown or added, and the
//   next download goes on from there. An answer the service itself cuts, or
//   any other failure, stays a failure.
// - A download holds at most `heldBytes` of words and translations until
//   they go in, counted as they are kept: each word's id and stamp (8 bytes
//   each), its codes and pinyin (2 bytes a UTF-16 unit and their PackedTexts
//   entries, 4 bytes each), where its translations end (4), and each
//   translation's entry (4, an empty translation too) and its units; a word
//   passed over as it is read, its id, stamp and text's hash (8 bytes each).
//   Kept packed, as PackedTexts grows, the memory is at most twice that.
// - A word past what the new-word window makes (codes, pinyin or one
//   translation longer than its box, more translations than one box holds),
//   or alone past `heldBytes`, or whose translations alone are more than one
//   answer carries, is passed over with a line that names it; the words
//   after it still come.
//
// The service answers in the order of the words' stamps, then their ids, so
// a reading ended anywhere has read every word stamped before the row it
// ends at: "lastpost" then moves to the stamp of the first word not added
// (that second is asked again, and the words of it already added are
// skipped), never past a word that was not added nor passed over on its own,
// and the result says more are waiting. When one second alone holds more
// than an answer carries, no download could get past it: the rest of that
// second is passed over with a line that says so. A service that does not
// answer in that order keeps "lastpost" where it was when its answer is cut.
//
// A service behind "lastpost" (a new one, one restored from a backup, one
// whose clock or rows were put right) is read from an earlier place, and
// "lastpost" never moves into the horizon (ReadingPlaces): the list and the
// download read alike, and the download moves "lastpost" back to where its
// reading got. Otherwise "lastpost" never moves back.
namespace exchange {

struct NewWordsBounds {
    // The most bytes of the words' answer read: a little below the
    // service's 48 MiB, above the 43 MB of a first download of 270,000 words.
    qint64 answerBytes = qint64{46} * 1024 * 1024;
    // The most a download holds of its words and their translations (see
    // above): an honest first download of 270,000 words of two characters
    // and two translations holds some 40 MB.
    qint64 heldBytes = qint64{48} * 1024 * 1024;
    // What the new-word window makes.
    qsizetype longestText = webservice::newword::kMaxTextLength;
    qint64 mostTranslations = webservice::newword::kMaxTranslations;
};
// The program, not the service, ends a reading of the new words, and always
// reads the second of "lastpost" and the next whole (with room for the
// answer's head), so that it never passes over the words of a second.
static_assert(NewWordsBounds{}.answerBytes < webservice::served::kMostAnswerBytes,
              "the service would cut a reading of the new words and fail it");
static_assert(2 * webservice::served::kMostNewWordBytesInASecond + qint64{1024} * 1024 <= NewWordsBounds{}.answerBytes,
              "a download reads two whole seconds of new words");

// The words a listing or a download passed over, each with a line that names
// it; only the first few lines are kept.
struct PassedOver {
    static constexpr qsizetype kKeptLines = 8;
    QStringList lines;
    qint64 count = 0;

    void add(const QString& line);
    // The lines, and how many more were passed over.
    QString text() const;
};

struct NewWordList {
    bool ok = false;
    QString error;
    PackedTexts words; // each word as its characters, in the service's order
    bool more = false; // the listing ended at its bound: more words are waiting
    PassedOver passedOver;
};

struct NewWordsReceived {
    bool ok = false;
    QString error;
    int added = 0;     // also set when only "lastpost" failed to be written
    QString lastpost;  // as stored after the download
    bool more = false; // more words are waiting for the next download
    PassedOver passedOver;
};

// Whether "Download" goes on, from what the window's listings showed since it
// was loaded. It goes on while the list shows a word, and after a listing
// that ended at its bound or passed words over though it showed none: the
// download then goes on past the words that listing read, passing over or
// skipping them as it did, and moves "lastpost" as it does, so the next
// listing reads on from there. It does nothing before any listing, after a
// failed one, after a whole one that showed no word, and once a download has
// emptied the list.
class NewWordsListed {
public:
    // After a listing, ok or not: the message the window shows (empty for
    // none), true of what "Download" then does. It names no count of words:
    // a download reads what the listing read but holds its words counted its
    // own way, with their translations, so it may add fewer, and the next
    // download the rest, in the same order.
    QString listed(const NewWordList& list);
    // A download emptied the list.
    void downloaded() { *this = {}; }
    bool downloadGoesOn() const { return m_shown > 0 || m_goesOn; }

private:
    qsizetype m_shown = 0;
    bool m_goesOn = false;
};

class NewWordsDownload {
public:
    // Rows read at a time.
    static constexpr int kPieceRows = 500;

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

    // The words a download would add now (those it would pass over for
    // their codes or pinyin are left out).
    static NewWordList list(webservice::SOAPSender& sender, const QString& serviceHost, const QString& settingsFolder,
                            const platform::Database& wordDictionary, const Progress& progress = {},
                            const NewWordsBounds& bounds = {});

    static NewWordsReceived download(webservice::SOAPSender& sender, const QString& serviceHost,
                                     const QString& settingsFolder, const platform::Database& wordDictionary,
                                     const Progress& progress = {}, const Counted& translated = {},
                                     const NewWordsBounds& bounds = {});
};

} // namespace exchange
