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

// "MsgBoard.mdb": subjects and their replies. The board only grows, up to
// protocol::kMaxBoardRows rows and kMaxBoardBytes of text; rows
// are read back in the order they were stored. Its own connection; every
// value is bound.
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
    bool hasRoom(const QString& heading, const QString& message, QString* error) const;

    explicit BoardStore(std::unique_ptr<platform::Database> db) : m_db(std::move(db)) {}

    std::unique_ptr<platform::Database> m_db;
};

} // namespace chat::classroom
