#pragma once

#include "dictionary/WordDictionary.h"
#include "platform/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

// Look-ups and the one write of the character database: the chinese table
// and its tables of readings and meanings. Ids are 64-bit.
namespace dictionary {

// The columns of the chinese table, in their order.
struct CharacterRow {
    qint64 nummer = 0;
    qint64 chineseId = 0;
    QString teckenkod;
    QString forenklaform;     // empty when the character has no simplified form of its own
    QString traditionellform; // empty when it has no traditional form of its own
    QString kinesisktradikal;
    std::optional<qint64> summa;
    QVariant strokeanimation; // Null when no animation was ever stored
    bool operator==(const CharacterRow&) const = default;
};

// The tables beside chinese, each joined to it on ChineseID.
enum class Reading { Pinyin, Meaning, Korean, On, Kun, Cantonese, Tang };

struct StrokeCountRow {
    QString teckenkod;
    qint64 chineseId = 0;
    QString pinyin;
    bool operator==(const StrokeCountRow&) const = default;
};

class CharacterDatabase {
public:
    explicit CharacterDatabase(const platform::Database& database) : m_db(database) {}

    // By code; the hexadecimal digits match in either case.
    std::optional<CharacterRow> byCode(const QString& code, QString* error = nullptr) const;
    std::optional<CharacterRow> byNumber(qint64 nummer, QString* error = nullptr) const;

    // The characters whose radical and strokes equal the text exactly.
    std::vector<CharacterRow> byRadicalStrokes(const QString& text, QString* error = nullptr) const;
    // The characters of a radical: values that start with the text and a
    // point (2 finds 2.0 and 2.10, not 12.1 or 20.3), fewest strokes first.
    std::vector<CharacterRow> byRadical(const QString& radicalText, QString* error = nullptr) const;
    // The radical's own character: the row of "R.0", the radical's usual
    // shape before its variants.
    std::optional<CharacterRow> radicalCharacter(int radical, QString* error = nullptr) const;

    // The characters of a total stroke count, one row per Mandarin reading.
    std::vector<StrokeCountRow> byStrokeCount(qint64 summa, QString* error = nullptr) const;

    // Characters whose traditional form and animation are both longer than
    // one character.
    std::vector<CharacterRow> withTraditionalFormAndAnimation(QString* error = nullptr) const;

    // The readings (or meanings) of one character, in stored order.
    QStringList readings(qint64 chineseId, Reading kind, QString* error = nullptr) const;
    QStringList readingsOfNumber(qint64 nummer, Reading kind, QString* error = nullptr) const;
    QStringList readingsOfCode(const QString& code, Reading kind, QString* error = nullptr) const;
    // Every pair of a Mandarin reading and a meaning of the characters with
    // this code (a character with two readings lists each meaning twice),
    // readings in stored order, meanings in stored order within each.
    std::vector<WordMeaning> meaningsOfCode(const QString& code, QString* error = nullptr) const;

    // Stores a character's animation page; false when no row has that number
    // or the write failed.
    bool setStrokeAnimation(qint64 nummer, const QString& page, QString* error = nullptr) const;

    // The uploads animation downloads took, one a character: the upload time
    // of the service's row each took last (table downloadedanimations, made
    // here when missing; older versions read none of it). A character is at
    // most one of 65,536 `nummer`s, so it holds at most as many rows. Each
    // call records `taken` in order (a character's later upload replaces the
    // one before), in the caller's transaction.
    struct TakenUpload {
        qint64 nummer = 0;
        QString uploaded;
    };
    bool recordDownloaded(const QList<TakenUpload>& taken, QString* error = nullptr) const;
    // The characters whose upload taken was stamped in `second` and those
    // stamped later, each in `nummer` order; empty before the first.
    struct TakenSince {
        QList<qint64> at;
        QList<qint64> later;
    };
    std::optional<TakenSince> downloadedSince(const QString& second, QString* error = nullptr) const;

private:
    std::vector<CharacterRow> rows(const QString& where, const QVariantList& values, QString* error) const;

    const platform::Database& m_db;
};

} // namespace dictionary
