#pragma once

#include "chat/classroom/TableBrowse.h"
#include "platform/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace chat::classroom {

struct Student {
    QString name;
    QString nickname;
    QString country;
    QString className;
    qint64 id = 0;
};

// One finished test of one student.
struct ResultRow {
    qint64 id = 0;
    QString test;
    int wrong = 0;
    int right = 0;
    QDate date;
    QString testType;
};

// One line of the results report: the columns the records viewer shows.
struct ReportRow {
    QString testType;
    QString date;
    QString name;
    QString nickname;
    qint64 id = 0;
    QString test;
    int wrong = 0;
    int right = 0;
};

enum class ReportBy { Test, Id, Nickname, Name };

// "students.mdb": the register of students (`students`) and their test
// results (`results`). Its own connection; every value is bound.
class StudentStore {
public:
    static constexpr int kMaxTestName = 64;

    // Opens (or creates) the file; nullptr and error when it cannot.
    static std::unique_ptr<StudentStore> open(const QString& path, QString* error = nullptr);

    std::optional<Student> findById(qint64 id) const;
    std::optional<Student> findByNickname(const QString& nickname) const;

    // Saves a new student and returns the id the store gave it, or nothing
    // (with error) when a value is too long or the row cannot be saved.
    std::optional<qint64> addStudent(const Student& student, QString* error = nullptr);

    // Saves all rows or none.
    bool addResults(const std::vector<ResultRow>& rows, QString* error = nullptr);

    // The report of one test, id, nickname or name. An id that is not a
    // whole number is an error, not an empty report.
    std::optional<std::vector<ReportRow>> report(ReportBy by, const QString& value, QString* error = nullptr) const;

    // The distinct values the viewer's lists offer, in order.
    QStringList testNames() const;
    QStringList studentIds() const;
    QStringList nicknames() const;
    QStringList names() const;

    // The table browser of the records viewer.
    QStringList tables() const;
    std::optional<TableView> table(const QString& name, QString* error = nullptr) const;

    const platform::Database& database() const { return *m_db; }

private:
    explicit StudentStore(std::unique_ptr<platform::Database> db) : m_db(std::move(db)) {}
    QStringList column(const QString& sql) const;

    std::unique_ptr<platform::Database> m_db;
};

} // namespace chat::classroom
