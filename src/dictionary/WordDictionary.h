#pragma once

#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Look-ups and the one write of the word dictionary (tables chinese and
// transl). Ids are 64-bit throughout: a 16-bit word id would show one word
// with another word's translations once the dictionary passes 32767 words.
namespace dictionary {

enum class Match {
    Exact,      // equal, without regard to case
    Containing, // the text occurs anywhere, without regard to case
};

// One found word, in the order a search reads its fields.
struct WordRow {
    QString chinese; // the word as a run of codes
    QString pinyin;  // numbered pinyin, as stored
    qint64 chinaid = 0;
    bool operator==(const WordRow&) const = default;
};

struct WordMeaning {
    QString transls;
    QString pinyin;
    bool operator==(const WordMeaning&) const = default;
};

struct WordTranslation {
    qint64 chinaid = 0;
    QString transls;
    bool operator==(const WordTranslation&) const = default;
};

class WordDictionary {
public:
    explicit WordDictionary(const platform::Database& database) : m_db(database) {}

    // English search: the words with a meaning equal to, or containing, the
    // text, once per matching meaning, in the order the meanings are stored
    // (the builder stores them everyday word first, words added later come
    // after). The text is taken as given (callers trim it where they should);
    // "%" and "_" in it are plain characters. A search can be read in pages:
    // at most `limit` rows (all when negative) from row `offset` on, in the
    // same order every time.
    std::vector<WordRow> findByTranslation(const QString& text, Match match, QString* error = nullptr,
                                           qint64 limit = -1, qint64 offset = 0) const;

    // Pinyin search on the stored numbered pinyin, in word order (the
    // builder numbers the words commonest first).
    std::vector<WordRow> findByPinyin(const QString& text, Match match, QString* error = nullptr, qint64 limit = -1,
                                      qint64 offset = 0) const;

    // The meanings of one word, in stored order.
    QStringList translationsOf(qint64 chinaid, QString* error = nullptr) const;

    // The meanings and pinyin of every word stored as this run of codes.
    std::vector<WordMeaning> meaningsOfWord(const QString& codes, QString* error = nullptr) const;

    // Meanings that contain the text, with the word they belong to.
    std::vector<WordTranslation> translationsContaining(const QString& text, QString* error = nullptr) const;

    // A new word of the service as a listing or a download meets it.
    struct ServiceWord {
        qint64 id = 0;
        QString stamp; // "yyyy-MM-dd HH:mm:ss" as the service gave it; empty when it had none
        QString chinese;
        QString pinyin;
    };
    // Which of `words` a download already took, added or passed over: a word
    // is known by the service's id with its stamp and its characters and
    // pinyin, so that a word of a new service, or of one restored from a
    // backup, that reuses an id, in the same second too, is not taken for
    // another (and a word whose text an admin corrected in place comes
    // again, as another word). Ids an older dictionary recorded alone are known
    // as carryOverDownloaded() says, `carriedUpTo` standing for the place it
    // would give those not yet carried over. Nothing when the look-up failed.
    std::optional<std::vector<bool>> downloadedAmong(const std::vector<ServiceWord>& words, const QString& carriedUpTo,
                                                     QString* error = nullptr) const;
    std::optional<bool> wasDownloaded(const ServiceWord& word, const QString& carriedUpTo = {},
                                      QString* error = nullptr) const;
    // A service word's characters and pinyin as received, in the 64 bits
    // its record keeps of them.
    static qint64 serviceWordHash(QStringView chinese, QStringView pinyin);
    // Whether a download took a word stamped in `second` ("yyyy-MM-dd
    // HH:mm:ss"); nothing when the look-up failed.
    std::optional<bool> downloadedAt(const QString& second, QString* error = nullptr) const;
    // The seconds before `second` that downloads took words stamped in,
    // newest first: the nth of them (from 1) where `picked(n)`.
    std::optional<QStringList> downloadedSecondsBefore(const QString& second,
                                                       const std::function<bool(qint64 nth)>& picked,
                                                       QString* error = nullptr) const;
    // Carries the ids that a dictionary of an older version recorded alone
    // (in downloadedwords, which that version still reads) over to the
    // record by id and stamp, once each, before a download adds to it: an
    // added word is then known by its id with the characters and pinyin it
    // was added with, a word passed over by its id with a stamp no later
    // than `upTo` ("lastpost" then; by its id alone when that is empty),
    // since those downloads went no further.
    bool carryOverDownloaded(const QString& upTo, QString* error = nullptr) const;

    // Whether some meaning ends with the text, without regard to case ("to
    // eat" ends with "eat", "eaten" does not); nothing when the look-up failed.
    std::optional<bool> hasTranslationEndingWith(const QString& text, QString* error = nullptr) const;

    // Adds a word and its meanings in one transaction; returns the id the
    // database gave it, or nothing (and no row) when the write failed.
    std::optional<qint64> addWord(const QString& chinese, const QString& pinyin, const QStringList& translations,
                                  QString* error = nullptr) const;

    // Adds several words, each with its meanings, in one transaction: all of
    // them or, when a write fails, none. Gives the new ids in order.
    struct NewWord {
        QString chinese;
        QString pinyin;
        QStringList translations;
        // The id of the service's new word this one was downloaded from,
        // kept with it and its stamp so that no later download adds it
        // again.
        std::optional<qint64> serviceId;
        QString serviceStamp = {};
        // Its characters and pinyin as received (serviceWordHash): those
        // above when none is given, and so not for a word passed over.
        std::optional<qint64> serviceHash = {};
        // A service word that a download passed over: only its id is kept
        // (no word), so that no later download reads it again.
        bool passedOver = false;
    };
    std::optional<std::vector<qint64>> addWords(const std::vector<NewWord>& words, QString* error = nullptr) const;
    // The same for `count` words, word i made by `wordAt(i)` only as it goes
    // in, so that a download of every word on the service is never held as
    // words all at once. Gives how many went in.
    std::optional<qsizetype> addWords(qsizetype count, const std::function<NewWord(qsizetype)>& wordAt,
                                      QString* error = nullptr) const;

private:
    // Adds words 0 to count - 1 in one transaction, their new ids into `ids`
    // when given.
    bool addEach(qsizetype count, const std::function<NewWord(qsizetype)>& wordAt, std::vector<qint64>* ids,
                 QString* error) const;
    std::optional<qint64> insertWord(const NewWord& word, QString* error) const;
    std::vector<WordRow> words(const QString& sql, const QString& value, QString* error, qint64 limit = -1,
                               qint64 offset = 0) const;

    const platform::Database& m_db;
};

// The pattern of a "containing" match: the text between two "%", with the
// pattern characters of the text escaped by "\".
QString containingPattern(const QString& text);
// The same with "%" only in front: the text at the end.
QString endingPattern(const QString& text);

} // namespace dictionary
