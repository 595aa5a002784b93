#pragma once

#include "chat/classroom/TableBrowse.h"
#include "platform/Database.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace chat::classroom {

// One row of a study or test list, fields by position.
struct ListRow {
    qint64 id = 0;
    QString chinese; // CodeString of character codes
    QString pinyin;
    QString translations;
};

// The list tables of "vivovarivedovi.mdb": listing, creating and removing
// lists and rows, and reading a list for a test. Its own connection. A list
// name is used only when it is a plain name of an existing table (or, to
// create, of a new one), and then quoted.
class ListStore {
public:
    static QString modelList() { return QStringLiteral("List1"); }
    static QString refusedNameText()
    {
        return QStringLiteral("The name you have selected is not accepted by the database, choose another. "
                              "A list name is 1 to 64 letters, digits, blanks or \"_\", begins with a letter "
                              "or a digit, and is not the name of a list that exists.");
    }
    static QString modelListText()
    {
        return QStringLiteral("You can\u00B4t delete this list. It is used as a model for new lists");
    }

    static std::unique_ptr<ListStore> open(const QString& path, QString* error = nullptr);

    // Letters of any script, digits, blanks and "_"; never "sqlite_...".
    static bool isAcceptedName(const QString& name) { return isPlainTableName(name); }

    // The list tables in the order they were made.
    QStringList tables() const;
    bool hasList(const QString& name) const;

    // Errors carry the text the viewer shows.
    bool createList(const QString& name, QString* error = nullptr);
    // Removing "List1" is refused; with no list but "List1" nothing happens
    // (true). A name that is no list is an error.
    bool removeList(const QString& name, QString* error = nullptr);
    bool removeRow(const QString& list, qint64 id, QString* error = nullptr);

    std::optional<TableView> table(const QString& name, QString* error = nullptr) const;
    std::optional<std::vector<ListRow>> rows(const QString& list, QString* error = nullptr) const;

    QString path() const { return m_db->path(); }

private:
    explicit ListStore(std::unique_ptr<platform::Database> db) : m_db(std::move(db)) {}
    bool checkList(const QString& name, QString* error) const;
    QSqlQuery selectAll(const QString& list, QString* error) const;

    std::unique_ptr<platform::Database> m_db;
};

} // namespace chat::classroom
