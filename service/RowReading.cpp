/*
 * Runs a reading statement one row per call of next, writing the sent columns of each row through
 * the rowset writer and counting the rows it passes over. The reading takes its connection once
 * and keeps it; begin holds the log's snapshot and binds either the first statement or the one
 * that goes on after the last row read, and release resets it and lets the snapshot go. letGo
 * copies the current row's hidden values first, so the next begin picks up after that row. finish,
 * reached at the end, on failure, on cancel or in the destructor, finalises both statements and
 * gives back or discards the connection.
 */
#include "RowReading.h"

#include "WriteAheadLog.h"
#include "webservice/RowsetReader.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <utility>

namespace service {

namespace {

// How many of the database's steps run between two looks at whether the
// reading is still wanted, while one row takes long (a sort of every
// animation, say).
constexpr int kStepsBetweenLooks = 10000;

// fail appends the database's own message after this.
constexpr char kCouldNotRun[] = "The database could not run the statement: ";

// The stored date and time "yyyy-mm-dd hh:mm:ss" as the rowset writes it,
// "yyyy-mm-ddThh:mm:ss"; nothing when it is no such date and time.
bool isoDateTime(QByteArrayView text, char (&out)[19])
{
    // A '0' marks a place that must hold a digit; every other character must match exactly.
    constexpr char kForm[] = "0000-00-00 00:00:00";
    if (text.size() != 19)
        return false;
    for (int i = 0; i < 19; ++i) {
        const char c = text[i];
        if (kForm[i] == '0' ? (c < '0' || c > '9') : c != kForm[i])
            return false;
        out[i] = c;
    }
    // Reads the digits back from the copy; a month of 13 passes the form check but fails
    // QDate::isValid.
    const auto number = [&](int from, int length) { return QByteArrayView(out + from, length).toInt(); };
    if (!QDate::isValid(number(0, 4), number(5, 2), number(8, 2))
        || !QTime::isValid(number(11, 2), number(14, 2), number(17, 2)))
        return false;
    // The space becomes 'T' only once the whole value is valid; out holds exactly 19 characters,
    // with no terminator.
    out[10] = 'T';
    return true;
}

// Text and blob values alike, without a terminator; the blob is asked for before its size, as
// SQLite's conversions require.
QByteArrayView columnBytes(sqlite3_stmt* statement, int column)
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(statement, column));
}

} // namespace

// Compared in lower case, so "ID" and "Id" are both "int"; any name not listed is "string".
QString columnType(const QString& name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("id") || n == QLatin1String("chinaid") || n == QLatin1String("chineseid")
        || n == QLatin1String("nummer") || n == QLatin1String("summa") || n == QLatin1String("antal")
        || n.startsWith(QLatin1String("count(")))
        return QStringLiteral("int");
    if (n == QLatin1String("datum") || n == QLatin1String("uploaded"))
        return QStringLiteral("dateTime");
    return QStringLiteral("string");
}

RowReading::RowReading(std::shared_ptr<const ReadingConnections> connections, ReadingStatement statement,
                       std::function<bool()> cancelled, std::atomic<quint64>* rowsRead)
    : m_connections(std::move(connections))
    , m_text(std::move(statement))
    , m_isCancelled(std::move(cancelled))
    , m_rowsRead(rowsRead)
{
    // On failure the columns stay empty and the error is kept, so ok() says false.
    if (!begin())
        return;
    // Columns come as sent ones, then the passesOver column if any, then the hidden ones: with 5
    // columns, 2 hidden and passesOver given, 2 are sent.
    const int sent = sqlite3_column_count(m_statement) - m_text.hidden - (m_text.passesOver ? 1 : 0);
    for (int i = 0; i < sent; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(m_statement, i));
        const QString type = columnType(name);
        m_columns.append({name, name, type});
        m_kinds.append(type == QLatin1String("int")        ? Kind::Integer
                       : type == QLatin1String("dateTime") ? Kind::DateTime
                                                           : Kind::Text);
    }
}

RowReading::~RowReading()
{
    finish();
}

void RowReading::FreeValue::operator()(sqlite3_value* value) const
{
    sqlite3_value_free(value);
}

// A nonzero return interrupts the running step, which then returns SQLITE_INTERRUPT to next.
int RowReading::progress(void* reading)
{
    return static_cast<RowReading*>(reading)->m_isCancelled() ? 1 : 0;
}

bool RowReading::begin()
{
    // Taken only on the first begin and kept across each later one; the progress handler is given
    // this object, which therefore cannot be copied.
    if (!m_connection) {
        QString why;
        m_connection = m_connections->take(&why);
        if (!m_connection) {
            m_done = true;
            m_error = QStringLiteral("The database could not be opened: ") + why;
            return false;
        }
        m_database = m_connection.get();
        if (m_isCancelled)
            sqlite3_progress_handler(m_database, kStepsBetweenLooks, &RowReading::progress, this);
    }
    // Held before anything is bound or stepped; m_holding lets release give it back exactly once.
    m_connections->log().holdSnapshot();
    m_holding = true;
    m_rowOnStatement = false;
    // Once a row has been read, the reading goes on after where it stands;
    // its statement for that is prepared once, and only reset when it lets
    // go.
    const bool goingOn = !m_where.empty();
    sqlite3_stmt*& statement = goingOn ? m_after : m_first;
    if (!statement
        && (sqlite3_prepare_v2(m_database, goingOn ? m_text.after : m_text.sql, -1, &statement, nullptr) != SQLITE_OK
            || !statement)) {
        fail(QLatin1String(kCouldNotRun));
        return false;
    }
    // Once the reading goes on after a row, the first statement is never run again.
    if (goingOn && m_first) {
        sqlite3_finalize(m_first);
        m_first = nullptr;
    }
    // Parameters are numbered from 1; strings are bound as UTF-8 and copied by SQLite, since the
    // QByteArray goes at the end of the lambda, and every other value as a 64-bit integer.
    for (int i = 0; i < m_text.binds.size(); ++i) {
        const QVariant& v = m_text.binds[i];
        const int bound = v.typeId() == QMetaType::QString
                              ? [&] {
                                    const QByteArray text = v.toString().toUtf8();
                                    return sqlite3_bind_text64(statement, i + 1, text.constData(),
                                                               sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                                               SQLITE_UTF8);
                                }()
                              : sqlite3_bind_int64(statement, i + 1, v.toLongLong());
        if (bound != SQLITE_OK) {
            fail(QLatin1String(kCouldNotRun));
            return false;
        }
    }
    // Where the reading stands follows the binds: with 2 binds and 1 hidden value, that value goes
    // to parameter 3.
    for (std::size_t i = 0; i < m_where.size(); ++i) {
        if (sqlite3_bind_value(statement, int(m_text.binds.size() + qsizetype(i)) + 1, m_where[i].get()) != SQLITE_OK) {
            fail(QLatin1String(kCouldNotRun));
            return false;
        }
    }
    m_statement = statement;
    return true;
}

void RowReading::release()
{
    // A statement reset holds nothing of the database any more.
    if (m_statement)
        sqlite3_reset(m_statement);
    m_statement = nullptr;
    if (std::exchange(m_holding, false))
        m_connections->log().letGoOfSnapshot();
}

// Can run more than once, since the destructor calls it again after the end: finalising null does
// nothing and release checks its own state.
void RowReading::finish()
{
    m_done = true;
    release();
    sqlite3_finalize(m_first);
    sqlite3_finalize(m_after);
    m_first = m_after = nullptr;
    // The connection may serve another reading next, and the handler would still point at this
    // one.
    if (m_database && m_isCancelled)
        sqlite3_progress_handler(m_database, 0, nullptr, nullptr);
    m_database = nullptr;
    // A connection the database failed on is not kept for the next reading.
    if (!m_error.isEmpty() && m_connection)
        ReadingConnections::discard(m_connection);
    m_connection.reset();
}

// The message is read before finish lets go of the connection.
void RowReading::fail(const QString& what)
{
    m_error = what + QString::fromUtf8(m_database ? sqlite3_errmsg(m_database) : "no connection");
    finish();
}

void RowReading::letGo()
{
    if (!m_statement)
        return;
    // With no row read on this statement, nothing moves, and the next begin starts from where the
    // reading already stood.
    if (m_rowOnStatement) {
        std::vector<Value> where;
        const int columns = sqlite3_column_count(m_statement);
        // The hidden values are the last columns of the row.
        for (int i = columns - m_text.hidden; i < columns; ++i) {
            where.emplace_back(sqlite3_value_dup(sqlite3_column_value(m_statement, i)));
            if (!where.back()) {
                m_error = QStringLiteral("The service ran out of memory while it read the rows.");
                finish();
                return;
            }
        }
        m_where = std::move(where);
    }
    release();
}

bool RowReading::next(const webservice::RowsetWriter& writer, QByteArray& out)
{
    for (;;) {
        if (m_done)
            return false;
        if (m_isCancelled && m_isCancelled()) {
            m_cancelled = true;
            finish();
            return false;
        }
        // Checked before the next step, so the row already returned is the last one read on this
        // statement.
        if (m_rowOnStatement && std::chrono::steady_clock::now() - m_since >= kHoldTime)
            letGo();
        if (!m_statement && !begin())
            return false;
        const int step = sqlite3_step(m_statement);
        if (step == SQLITE_DONE) {
            finish();
            return false;
        }
        // SQLITE_INTERRUPT from the progress handler counts as a cancel, not a failure.
        if (step != SQLITE_ROW) {
            if (m_isCancelled && m_isCancelled()) {
                m_cancelled = true;
                finish();
            } else {
                fail(QStringLiteral("The database could not read the rows: "));
            }
            return false;
        }
        // The hold counts from the first row: a statement that sorts or counts
        // does that work before it, and must not do it again for every row.
        if (!std::exchange(m_rowOnStatement, true))
            m_since = std::chrono::steady_clock::now();
        if (m_rowsRead)
            ++*m_rowsRead;
        // Where this row starts in the answer, so that a row found unreadable can be taken out
        // again.
        const qsizetype start = out.size();
        PassedOver why = PassedOver::Sent;
        if (m_text.passesOver) {
            // A value outside the known kinds, or NULL read as 0, leaves the row sent.
            const int said = sqlite3_column_int(m_statement, int(m_kinds.size()));
            if (said > int(PassedOver::Sent) && said < kPassedOverKinds)
                why = PassedOver(said);
        }
        if (why == PassedOver::Sent) {
            qsizetype texts = 0;
            writer.beginRow(out);
            for (int i = 0; i < m_kinds.size(); ++i)
                texts += write(writer, out, i);
            writer.endRow(out);
            // The bytes written are never fewer than the characters, so a row within the limit by
            // bytes is readable at once; only a longer one is counted exactly.
            if (!m_text.passesOver || texts <= mostTextChars(writer) || readable(writer)) {
                if (!m_text.after)
                    finish(); // its one row
                return true;
            }
            out.truncate(start);
            why = PassedOver::Unreadable;
        }
        // A passed-over row stays on the statement, so a later letGo still records where it
        // stands, and the loop reads the next row.
        ++m_passedOver[size_t(why)];
        if (!m_text.after)
            finish(); // its one row
    }
}

// Computed once, at the first row: an integer takes at most 20 characters ("-9223372036854775808")
// and a date and time exactly 19.
qsizetype RowReading::mostTextChars(const webservice::RowsetWriter& writer)
{
    if (m_mostTextChars < 0) {
        // Its numbers and times at their longest, so that what is passed
        // over does not hang on how long its numbers are.
        qsizetype frame = writer.frameChars();
        for (const Kind kind : std::as_const(m_kinds))
            frame += kind == Kind::Integer ? 20 : kind == Kind::DateTime ? 19 : 0;
        m_mostTextChars = webservice::RowsetReader::kMaxRowChars - frame;
    }
    return m_mostTextChars;
}

bool RowReading::readable(const webservice::RowsetWriter& writer)
{
    qsizetype texts = 0;
    for (int i = 0; i < m_kinds.size(); ++i) {
        // A NULL text writes nothing and counts nothing.
        if (m_kinds[i] == Kind::Text && sqlite3_column_type(m_statement, i) != SQLITE_NULL)
            texts += webservice::RowsetWriter::readChars(columnBytes(m_statement, i));
    }
    return texts <= mostTextChars(writer);
}

qsizetype RowReading::write(const webservice::RowsetWriter& writer, QByteArray& out, int column) const
{
    const int stored = sqlite3_column_type(m_statement, column);
    if (stored == SQLITE_NULL)
        return 0;
    // Room for the 20 characters of the longest 64-bit integer.
    char number[24];
    const auto integer = [&](qint64 n) {
        const auto end = std::to_chars(number, number + sizeof number, n).ptr;
        return writer.text(out, column, QByteArrayView(number, end - number));
    };
    // Integer and date-time columns return 0, since mostTextChars already counts them at their
    // longest.
    switch (m_kinds[column]) {
    case Kind::Integer:
        if (stored == SQLITE_INTEGER) {
            integer(sqlite3_column_int64(m_statement, column));
        } else if (stored == SQLITE_FLOAT) {
            const double d = sqlite3_column_double(m_statement, column);
            // The bound keeps qRound64 within 64 bits; a float that is infinite, not a number, or
            // too large writes nothing.
            if (std::isfinite(d) && std::abs(d) < 9.2e18)
                integer(qRound64(d));
        } else {
            bool ok = false;
            // A text or blob that does not parse as an integer once trimmed writes nothing.
            const qint64 n = columnBytes(m_statement, column).trimmed().toLongLong(&ok);
            if (ok)
                integer(n);
        }
        return 0;
    case Kind::DateTime: {
        char iso[19];
        // Only a text or blob of the exact stored form is written; any other value writes nothing.
        if ((stored == SQLITE_TEXT || stored == SQLITE_BLOB) && isoDateTime(columnBytes(m_statement, column), iso))
            writer.text(out, column, QByteArrayView(iso, 19));
        return 0;
    }
    case Kind::Text:
        // Numbers in a text column are written as text, and their length counts toward the row's
        // texts.
        if (stored == SQLITE_INTEGER)
            return integer(sqlite3_column_int64(m_statement, column));
        if (stored == SQLITE_FLOAT)
            return writer.text(
                out, column,
                QByteArray::number(sqlite3_column_double(m_statement, column), 'g', QLocale::FloatingPointShortest));
        return writer.text(out, column, columnBytes(m_statement, column));
    }
    return 0;
}

} // namespace service
