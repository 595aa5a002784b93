/*
 * Keeps students and their test results in a SQL database opened through platform::Database,
 * passing every value as a bound parameter. open passes the two-table schema to
 * platform::Database::open and builds the store only when both tables are then present. Lookups
 * and reports read rows back through fixed SELECT texts in a known column order. addResults writes
 * a whole test's rows inside one transaction. The list and table-browser queries feed the records
 * viewer's choices.
 */
#include "chat/classroom/StudentStore.h"

#include "chat/classroom/ClassroomFiles.h"
#include "chat/classroom/StoreError.h"
#include "chat/protocol/Arguments.h"
#include "chat/protocol/Limits.h"

#include <QSqlQuery>

namespace chat::classroom {

namespace {

// COLLATE NOCASE makes equality and ORDER BY on names, nicknames and test names ignore ASCII case,
// so a report for "anna" finds "Anna". AUTOINCREMENT keeps SQLite from reusing the id of a deleted
// student. The class, right and date columns are quoted because these words are SQL keywords.
platform::Schema studentsSchema()
{
    // Jet compared these texts without regard to case; so does the store.
    return {{
        QStringLiteral("CREATE TABLE students (name TEXT COLLATE NOCASE, nickname TEXT COLLATE NOCASE, "
                       "country TEXT, \"class\" TEXT, id INTEGER PRIMARY KEY AUTOINCREMENT)"),
        QStringLiteral("CREATE TABLE results (id INTEGER, test TEXT COLLATE NOCASE, total INTEGER, "
                       "wrong INTEGER, \"right\" INTEGER, \"date\" TEXT, test_type TEXT)"),
    }};
}

// Reads the columns by position, in kStudentColumns order: name, nickname, country, class, id.
Student studentFrom(const QSqlQuery& q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toLongLong()};
}

// The trailing space lets a WHERE clause be appended directly.
const QString kStudentColumns = QStringLiteral("SELECT name, nickname, country, \"class\", id FROM students ");

// The JOIN drops results whose id has no student row, so such results never appear in a report.
// studentFrom-style positional reads in report() depend on this column order.
const QString kReportSelect = QStringLiteral(
    "SELECT results.test_type, results.\"date\", students.name, students.nickname, results.id, "
    "results.test, results.wrong, results.\"right\" FROM results JOIN students ON students.id = results.id ");

// Each kind filters on one column. A test report sorts by test and then by student name, while the
// others sort by name and then by test. An enum value outside the switch gives an empty text.
QString reportSql(ReportBy by)
{
    switch (by) {
    case ReportBy::Test:
        return kReportSelect + QStringLiteral("WHERE results.test = ? ORDER BY results.test, students.name");
    case ReportBy::Id:
        return kReportSelect + QStringLiteral("WHERE results.id = ? ORDER BY students.name, results.test");
    case ReportBy::Nickname:
        return kReportSelect + QStringLiteral("WHERE students.nickname = ? ORDER BY students.name, results.test");
    case ReportBy::Name:
        return kReportSelect + QStringLiteral("WHERE students.name = ? ORDER BY students.name, results.test");
    }
    return {};
}

} // namespace

std::unique_ptr<StudentStore> StudentStore::open(const QString& path, QString* error)
{
    const platform::Schema schema = studentsSchema();
    auto db = platform::Database::open(path, &schema, error);
    if (!db)
        return nullptr;
    if (!db->hasTable(QStringLiteral("students")) || !db->hasTable(QStringLiteral("results"))) {
        setError(error, QStringLiteral("%1 lacks the students or results table").arg(studentsFile()));
        return nullptr;
    }
    return std::unique_ptr<StudentStore>(new StudentStore(std::move(db)));
}

std::optional<Student> StudentStore::findById(qint64 id) const
{
    QSqlQuery q = m_db->run(kStudentColumns + QStringLiteral("WHERE id = ? ORDER BY id LIMIT 1"), {id});
    // A failed statement reads as not found, the same as no matching row.
    if (q.isActive() && q.next())
        return studentFrom(q);
    return std::nullopt;
}

std::optional<Student> StudentStore::findByNickname(const QString& nickname) const
{
    // The nickname column is not unique. When nicknames repeat, the lowest id wins, and NOCASE
    // makes the match ignore case.
    QSqlQuery q = m_db->run(kStudentColumns + QStringLiteral("WHERE nickname = ? ORDER BY id LIMIT 1"), {nickname});
    if (q.isActive() && q.next())
        return studentFrom(q);
    return std::nullopt;
}

std::optional<qint64> StudentStore::addStudent(const Student& s, QString* error)
{
    // The lengths are checked before the insert, so an overlong value is refused with a message
    // instead of reaching the table.
    if (s.name.size() > protocol::kMaxStudentName || s.nickname.size() > protocol::kMaxNickLength
        || s.country.size() > protocol::kMaxCountryLength || s.className.size() > protocol::kMaxClassLength) {
        setError(error, QStringLiteral("A name, nickname, country or class is too long."));
        return std::nullopt;
    }
    QSqlQuery q =
        m_db->run(QStringLiteral("INSERT INTO students (name, nickname, country, \"class\") VALUES (?, ?, ?, ?)"),
                  {s.name, s.nickname, s.country, s.className}, error);
    if (!q.isActive())
        return std::nullopt;
    // lastInsertId is the AUTOINCREMENT id SQLite gave the new row. An invalid value means the
    // driver reported none.
    const QVariant id = q.lastInsertId();
    if (!id.isValid()) {
        setError(error, QStringLiteral("The store gave the new student no id."));
        return std::nullopt;
    }
    return id.toLongLong();
}

bool StudentStore::addResults(const std::vector<ResultRow>& rows, QString* error)
{
    // The transaction runs on the store's own connection, so a failure at any row rolls back the
    // rows already inserted. An empty rows vector commits nothing and returns true.
    QSqlDatabase handle = m_db->handle();
    if (!handle.transaction()) {
        setError(error, QStringLiteral("The results cannot be saved now."));
        return false;
    }
    for (const ResultRow& r : rows) {
        // The check runs per row inside the transaction, so one overlong test name also undoes
        // every row before it.
        if (r.test.size() > kMaxTestName) {
            handle.rollback();
            setError(error, QStringLiteral("The test name is too long."));
            return false;
        }
        QSqlQuery q = m_db->run(
            QStringLiteral("INSERT INTO results (id, test, total, wrong, \"right\", "
                           "\"date\", test_type) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {r.id, r.test, r.wrong + r.right, r.wrong, r.right, r.date.toString(storedDateFormat()), r.testType},
            error);
        // No text is set here; run was given the error pointer.
        if (!q.isActive()) {
            handle.rollback();
            return false;
        }
    }
    // A failed commit is rolled back explicitly so that the connection leaves the transaction.
    if (!handle.commit()) {
        handle.rollback();
        setError(error, QStringLiteral("The results could not be saved."));
        return false;
    }
    return true;
}

std::optional<std::vector<ReportRow>> StudentStore::report(ReportBy by, const QString& value, QString* error) const
{
    QVariant bound = value;
    // For an id report the trimmed text must be a whole number, so " 42 " binds as 42 and compares
    // with the INTEGER column. Other kinds bind the text exactly as given.
    if (by == ReportBy::Id) {
        const auto id = protocol::wholeNumber(value.trimmed());
        if (!id) {
            setError(error, QStringLiteral("An id is a whole number."));
            return std::nullopt;
        }
        bound = *id;
    }
    QSqlQuery q = m_db->run(reportSql(by), {bound}, error);
    if (!q.isActive())
        return std::nullopt;
    std::vector<ReportRow> rows;
    // Values are read by position, in kReportSelect's column order.
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toLongLong(), q.value(5).toString(), q.value(6).toInt(), q.value(7).toInt()});
    return rows;
}

// Runs a one-column query and collects its values as text. A failed query gives an empty list, the
// same as an empty table.
QStringList StudentStore::column(const QString& sql) const
{
    QStringList out;
    QSqlQuery q = m_db->run(sql);
    while (q.isActive() && q.next())
        out << q.value(0).toString();
    return out;
}

QStringList StudentStore::testNames() const
{
    return column(QStringLiteral("SELECT DISTINCT test FROM results ORDER BY test"));
}

QStringList StudentStore::studentIds() const
{
    // ORDER BY sorts the INTEGER ids numerically even though they come back as text, so 2 comes
    // before 10.
    return column(QStringLiteral("SELECT DISTINCT id FROM students ORDER BY id"));
}

QStringList StudentStore::nicknames() const
{
    return column(QStringLiteral("SELECT DISTINCT nickname FROM students ORDER BY nickname"));
}

QStringList StudentStore::names() const
{
    return column(QStringLiteral("SELECT DISTINCT name FROM students ORDER BY name"));
}

QStringList StudentStore::tables() const
{
    return browsableTables(*m_db);
}

std::optional<TableView> StudentStore::table(const QString& name, QString* error) const
{
    return browseTable(*m_db, name, error);
}

} // namespace chat::classroom
