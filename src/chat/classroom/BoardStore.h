#pragma once

#include "chat/common/BoardDraft.h"
#include "platform/Database.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace chat::classroom {

struct Subject {
    qint64 id = 0;
    QString heading; // CodeString
    QString message; // CodeString
    QString date;
};

struct Reply {
    qint64 id = 0;
    qint64 subjectId = 0;
    QString heading;
    QString message;
    QString date;
};

// "MsgBoard.mdb": subjects and their replies, read back in the order they
// were stored. The board holds at most protocol::kMaxBoardRows rows and
// kMaxBoardBytes of text; a post that would pass either moves the oldest
// subjects, each with its replies, into the table "archive" of the same file
// (which older readers pass over), in the transaction that stores the post.
// The archive keeps at most kMaxBoardArchiveRows and kMaxBoardArchiveBytes,
// its oldest rows going first. A reply is stored only under a subject that is
// on the board. Its own connection; every value is bound.
class BoardStore {
public:
    // The longest code a full compose box can make (a character code item,
    // "-27073:", costs seven).
    static constexpr int kMaxCodeLength = 7 * common::BoardDraft::kMaxCharacters;

    static std::unique_ptr<BoardStore> open(const QString& path, QString* error = nullptr);

    // A post's text as stored: only the control characters a CodeString
    // carries stay, so no stored text can end or split a board row. Nothing
    // when a part is longer than a compose box allows.
    static std::optional<QString> storedText(const QString& code, QString* error = nullptr);

    std::optional<qint64> addSubject(const QString& heading, const QString& message, QDate day,
                                     QString* error = nullptr);
    std::optional<qint64> addReply(qint64 subjectId, const QString& heading, const QString& message, QDate day,
                                   QString* error = nullptr);

    std::vector<Subject> subjects() const;
    std::vector<Reply> replies() const;

private:
    // Stores one post (a reply when subjectId is given) in one transaction,
    // moving the oldest posts to the archive when the board has no room.
    std::optional<qint64> add(std::optional<qint64> subjectId, const QString& heading, const QString& message,
                              QDate day, QString* error);
    bool makeRoom(std::optional<qint64> subjectId, qint64 bytes, QString* error);

    explicit BoardStore(std::unique_ptr<platform::Database> db) : m_db(std::move(db)) {}

    std::unique_ptr<platform::Database> m_db;
};

} // namespace chat::classroom
