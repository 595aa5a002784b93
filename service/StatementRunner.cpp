/*
 * Turns a statement text the program sends into one of the service's fixed statements and runs it.
 * prepare matches the text against the shapes of statements(), compiled once into anchored
 * patterns, takes each value out of its capture and checks it (numbers, dates, lengths, character
 * codes, playable pages, row sizes), then fills a PreparedStatement with the fixed SQL, its binds,
 * bounds and the queries asked after a failed change. run executes a change under one writer lock
 * on the calling thread's own connection, binding values, bounds and stamp in that order, while
 * read hands a reading statement to a RowReading on the shared reading connections. When a change
 * finds no row, the helpers here ask the database why and word the refusal for the contributor.
 */
#include "StatementRunner.h"

#include "NewWordTallies.h"
#include "Statements.h"
#include "strokes/AnimationPage.h"
#include "webservice/AnimationBounds.h"
#include "webservice/NewWordBounds.h"
#include "webservice/RowsetWriter.h"
#include "webservice/ServiceProtocol.h"
#include "webservice/ServiceStatements.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <string_view>

namespace service {

namespace {

// How the program's row reader counts a text, for a refusal.
const char kCountedAsRead[] = "as the program reads a row (each quote counting six, each \"&\" five, each \"<\", "
                              "\">\" or tab four, each line end five)";

// A statement's text as it runs, or none.
const char* orNull(const std::string& sql)
{
    // An absent text is kept as an empty string in the table and becomes a null pointer here, so
    // callers test the pointer; a non-null result points into the static table and stays valid as
    // long as the program runs.
    return sql.empty() ? nullptr : sql.c_str();
}

// A quoted text: the capture is what lies between the outer quotes, with each doubled quote still
// doubled (prepare undoes that); possessive quantifiers keep a long text from backtracking.
const QString kTextValue = QStringLiteral("'((?:[^']++|'')*+)'");
const QString kNumberValue = QStringLiteral("(-?[0-9]{1,18})");

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The program's text of a shape as a pattern: letters compared without case,
// any run of blanks free (required only between two words), each "?" a value.
QRegularExpression compile(const webservice::ShapeText& shape)
{
    const QString text = QString::fromLatin1(shape.pattern);
    const QString kinds = QString::fromLatin1(shape.values);
    // Anchored at both ends, so a statement with anything before or beyond its shape matches no
    // pattern.
    QString pattern = QStringLiteral("^\\s*");
    qsizetype value = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char(' ')) {
            // A run of spaces in the shape counts as one.
            while (i + 1 < text.size() && text[i + 1] == QLatin1Char(' '))
                ++i;
            // Example: for "SELECT * FROM t WHERE id = ?" the space after SELECT meets "*" and
            // becomes \s*, while the one between FROM and t joins two words and becomes \s+, so
            // "FROMt" is not taken.
            const bool between = i + 1 < text.size() && pattern.size() > 0 && isWordChar(text[i + 1]) && i > 0
                                 && isWordChar(text[i - 1]);
            pattern += between ? QStringLiteral("\\s+") : QStringLiteral("\\s*");
        } else if (c == QLatin1Char('?')) {
            pattern += QStringLiteral("\\s*");
            // The shape's values string holds one letter per "?", in order: 'N' takes an integer,
            // any other letter a quoted text.
            pattern += kinds[value++] == QLatin1Char('N') ? kNumberValue : kTextValue;
            pattern += QStringLiteral("\\s*");
        } else {
            // Every other character matches only itself; escaping keeps "*" or "(" from acting as
            // pattern syntax.
            pattern += QRegularExpression::escape(QString(c));
        }
    }
    // A trailing semicolon and blanks are accepted.
    pattern += QStringLiteral("\\s*;?\\s*$");
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// Pairs an entry of the static statement table with its pattern; the pointer stays valid because
// that table is built once and never changed.
struct CompiledShape {
    const Statement* statement;
    QRegularExpression pattern;
};

const std::vector<CompiledShape>& compiledShapes()
{
    // Built on first use, once, under the language's thread-safe static initialisation; it keeps
    // the order of statements(), and prepare takes the first pattern that matches, so an earlier
    // shape wins over a later one that matches too.
    static const std::vector<CompiledShape> shapes = [] {
        std::vector<CompiledShape> out;
        for (const Statement& t : statements()) {
            QRegularExpression re = compile(webservice::shapeText(t.shape));
            // Compiles the pattern now rather than at its first match.
            re.optimize();
            out.push_back({&t, std::move(re)});
        }
        return out;
    }();
    return shapes;
}

QVariant rowValue(const QSqlQuery& query, int i, const QString& type)
{
    // A Null column becomes an invalid QVariant, whatever its type.
    if (query.isNull(i))
        return {};
    const QVariant v = query.value(i);
    // A value that does not convert becomes invalid rather than zero.
    if (type == QLatin1String("int")) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    if (type == QLatin1String("dateTime")) {
        // Parsed in the stored form: "2005-03-12 14:06:00" gives that time, anything else an
        // invalid value; every other type goes out as text.
        const QDateTime dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    return QVariant(v.toString());
}

// Why a page would not play, in words for the contributor; nothing when it
// plays.
std::optional<QString> unplayable(const QString& page)
{
    QString why;
    // When the page cannot be read, the reader's own reason is passed on unchanged.
    const std::optional<strokes::StrokeData> data = strokes::AnimationPage::read(page, &why);
    if (!data)
        return why;
    if (data->isEmpty())
        return QStringLiteral("The page holds no stroke.");
    return std::nullopt;
}

// The fault of a change that found no row it may change: who holds the
// character, when the statement can tell, and the marker the program knows.
QString noRowChanged(const platform::Database& database, const PreparedStatement& statement)
{
    // Every variant of the message ends with this marker, so the program knows the fault however
    // it is worded.
    QString marker = QString::fromLatin1(webservice::protocol::kNoRowChanged);
    if (!statement.ownerSql || statement.binds.isEmpty())
        return marker;
    // The owner query is asked with the last bound value alone; without such a query or without
    // values only the marker is said.
    QSqlQuery owner = database.run(QString::fromLatin1(statement.ownerSql), {statement.binds.last()});
    // A failing owner query adds nothing to the marker.
    if (!owner.isActive())
        return marker;
    if (!owner.next())
        return QStringLiteral("The service has no such character, so nothing was stored: ") + marker;
    const QString name = owner.value(0).toString();
    // A holder stored with an empty name is worded as another contributor.
    const QString who = name.isEmpty() ? QStringLiteral("Another contributor") : name;
    return who + QStringLiteral(" has animated this character; that animation is kept and this one was not stored: ")
           + marker;
}

// Why `text` is not a new word's characters as the window sends them (code
// groups, each a character's); nothing when it is.
std::optional<QString> notCharacterCodes(const QString& text)
{
    // The whole text must be one or more six-character groups, which lets the loop below step by
    // six.
    static const QRegularExpression groups(
        QRegularExpression::anchoredPattern(QStringLiteral("(?:&H[0-9A-Fa-f]{4})+")));
    if (!groups.match(text).hasMatch())
        return QStringLiteral("A new word's characters are sent as their codes, \"&H\" and four hexadecimal digits "
                              "each; these are not, and nothing was stored.");
    // Example: "&H4E2D&HD800" passes the pattern; at 0 the code 0x4E2D is kept, at 6 the code
    // 0xD800 is a surrogate and the message quotes "&HD800".
    for (qsizetype at = 0; at < text.size(); at += 6) {
        const uint code = QStringView(text).mid(at + 2, 4).toUInt(nullptr, 16);
        // Zero, UTF-16 surrogates and the Unicode noncharacters of the Basic Multilingual Plane
        // name no character.
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || (code >= 0xFDD0 && code <= 0xFDEF) || code == 0xFFFE
            || code == 0xFFFF)
            return QStringLiteral("A new word's characters are sent as their codes, each the code of a character; "
                                  "%1 is none, and nothing was stored.")
                .arg(text.mid(at, 6));
    }
    return std::nullopt;
}

// Why a reservation or an upload made no row: the row it would have left,
// or the second of the animation it reserves, past its bound; or, when the
// row is not there to take it, who holds it.
QString animationRowMet(const platform::Database& database, const PreparedStatement& statement)
{
    // Asked with the values and then the bounds, as the change was. Columns: what the change
    // stores with what the row keeps, the whole row, and for a reservation the bytes of the
    // animation's second with the date (Null without an upload) and the most bytes.
    QSqlQuery row = database.run(QString::fromLatin1(statement.boundSql), statement.binds + statement.bounds);
    if (row.next()) {
        const bool reserved = statement.bound == ChangeBound::ReservedRow;
        const QString change = reserved ? QStringLiteral("this date") : QStringLiteral("this upload");
        // What the change stores with what the row keeps, and the whole row.
        struct RowBound {
            qint64 count;
            qsizetype most;
            const char* why;
        };
        // The stored texts come first, so a change past both bounds is told the narrower one.
        const RowBound bounds[] = {
            {row.value(0).toLongLong(), webservice::animation::kMostStoredTextChars,
             "An animation's date, contributor's name and page take at most %1 characters %2; with %3 they would "
             "count %4, and nothing was stored."},
            {row.value(1).toLongLong(), webservice::animation::kMostTextChars,
             "An animation's row, the character's own texts with them, holds at most %1 characters %2; with %3 it "
             "would count %4, and nothing was stored."},
        };
        for (const RowBound& bound : bounds) {
            // %1 takes the bound, the two-argument arg fills %2 and %3, and the last arg the
            // count.
            if (bound.count > bound.most)
                return QString::fromLatin1(bound.why)
                    .arg(bound.most)
                    .arg(QLatin1String(kCountedAsRead), change)
                    .arg(bound.count);
        }
        if (reserved && !row.isNull(2) && row.value(2).toLongLong() > row.value(3).toLongLong())
            return QStringLiteral("This character's animation was uploaded in a second whose animations take what a "
                                  "download reads of one second, %1 bytes of its answer; with this date they would "
                                  "take %2, and nothing was stored.")
                .arg(row.value(3).toLongLong())
                .arg(row.value(2).toLongLong());
    }
    // No row back, or no bound passed, means the row was not there to take; noRowChanged then says
    // who holds it.
    return noRowChanged(database, statement);
}

// The fault of a change there was no stamp for: the last second before the
// horizon is full.
QString stampsEnded()
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // The horizon stamp minus one second is the last stamp that can be given, read and written in
    // the same format.
    const QString last = QDateTime::fromString(QString::fromLatin1(webservice::served::kHorizonStamp), format)
                             .addSecs(-1)
                             .toString(format);
    return QStringLiteral("The service's stamps have reached the end of their range: the last second before the year "
                          "9999 (%1) is full, and this change was not stored. An admin must set the service's clock "
                          "right and restamp the rows stamped after it (see docs/service-admin.md).")
        .arg(last);
}

bool storedBefore(const platform::Database& database, const PreparedStatement& statement)
{
    // Without a stored query, or with fewer than two values, a change never counts as stored
    // before.
    if (!statement.storedSql || statement.binds.size() < 2)
        return false;
    // The first value is left out, so the same remaining values match an earlier row whatever the
    // first value was this time.
    QSqlQuery stored = database.run(QString::fromLatin1(statement.storedSql), statement.binds.mid(1));
    return stored.isActive() && stored.next();
}

} // namespace

// One write-ahead log is shared by the writing connection and the reading ones; m_log is declared
// before m_database and m_readers, so it exists when they are built.
StatementRunner::StatementRunner(const platform::Database& database, Stamping stamping)
    : m_stamping(std::move(stamping))
    , m_log(std::make_shared<WriteAheadLog>())
    , m_database(database.path(), m_log)
    , m_readers(std::make_shared<const ReadingConnections>(database.path(), ReadingConnections::kKept, m_log))
{
}

std::optional<QString> StatementRunner::normaliseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral(""); // not Null: every stored time is later than the empty text
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // QDate refuses days that do not exist, so "2005-02-30" gives nothing.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // A missing time captures nothing and reads as 0, so a bare date means midnight.
    const int hours = m.captured(4).toInt();
    const int minutes = m.captured(5).toInt();
    const int seconds = m.captured(6).toInt();
    if (hours > 24 || minutes > 60 || seconds > 60)
        return std::nullopt;
    // A minute or second of 60 carries into the next one, as a clock would.
    const QDateTime dt = QDateTime(date, QTime(0, 0)).addSecs(hours * 3600 + minutes * 60 + seconds);
    // Example: "2005-03-12 14:5:60" adds 50,760 seconds to midnight and gives "2005-03-12
    // 14:06:00"; "2005-03-12 24:00" gives "2005-03-13 00:00:00".
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool PreparedStatement::reads() const
{
    // Only the first six characters are compared, case-sensitively, so a statement that begins
    // with WITH, as a reservation does, counts as a change.
    return sql && std::string_view(sql).substr(0, 6) == "SELECT";
}

PreparedStatement StatementRunner::prepare(const QString& statement) const
{
    PreparedStatement result;
    const CompiledShape* shape = nullptr;
    QRegularExpressionMatch match;
    for (const CompiledShape& candidate : compiledShapes()) {
        match = candidate.pattern.match(statement);
        if (match.hasMatch()) {
            shape = &candidate;
            break;
        }
    }
    if (!shape) {
        result.error = QStringLiteral("The statement is not one this service runs.");
        return result;
    }

    // One letter per capture, in the order of the shape's values.
    const QString kinds = QString::fromLatin1(shape->statement->binds);
    qsizetype rowChars = 0;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        // An empty value is the empty text, never Null.
        QString captured = match.captured(int(i) + 1);
        if (captured.isNull())
            captured = QStringLiteral("");
        switch (kinds[i].unicode()) {
        // An 'X' value must still match its pattern but is bound to nothing, so every later value
        // moves up one bind.
        case 'X': break;
        case 'N': {
            bool ok = false;
            const qlonglong n = captured.toLongLong(&ok);
            if (!ok) {
                result.error = QStringLiteral("The number %1 is out of range.").arg(captured);
                return result;
            }
            result.binds.append(n);
            break;
        }
        case 'D': {
            const std::optional<QString> dt =
                normaliseDateTime(QString(captured).replace(QLatin1String("''"), QLatin1String("'")));
            if (!dt) {
                result.error = QStringLiteral("The text '%1' is not a date and time.").arg(captured);
                return result;
            }
            result.binds.append(*dt);
            break;
        }
        default: {
            // Undoing the doubled quotes first makes the length below that of the stored text:
            // "'it''s'" holds four characters.
            QString text = QString(captured).replace(QLatin1String("''"), QLatin1String("'"));
            const qsizetype longest = shape->statement->longest;
            // Lengths are counted in UTF-16 units, as QString::size gives them.
            if (longest > 0 && text.size() > longest) {
                result.error = QStringLiteral("A new word's characters, its pinyin and each of its translations hold "
                                              "at most %1 characters; this one holds %2, and nothing was stored.")
                                   .arg(longest)
                                   .arg(text.size());
                return result;
            }
            if (shape->statement->filled && text.isEmpty()) {
                result.error = QStringLiteral("A new word is sent with its characters and its pinyin; one of them is "
                                              "empty, and nothing was stored.");
                return result;
            }
            // The statement's codes index names the value that must be character codes.
            if (int(i) == shape->statement->codes) {
                if (std::optional<QString> why = notCharacterCodes(text)) {
                    result.error = *why;
                    return result;
                }
            }
            // Every text value adds to the row's size as the program's row reader counts it, which
            // the row bound below and the statement's bounds use.
            rowChars += webservice::RowsetWriter::readChars(text);
            result.binds.append(text);
        }
        }
        if (int(i) == shape->statement->page) {
            // The page is checked once bound; its value is a text, read back from the last bind.
            const std::optional<QString> why = unplayable(result.binds.last().toString());
            if (why) {
                result.error = QStringLiteral("The animation was not stored. ") + *why;
                return result;
            }
        }
    }
    // Example: with a bound of 1,000 and texts counting 1,200, the change is refused before it
    // reaches the database.
    if (const qsizetype most = shape->statement->rowChars; most > 0 && rowChars > most) {
        result.error = QStringLiteral("%1 at most %2 characters %3; this one counts %4, and nothing was stored.")
                           .arg(QLatin1String(shape->statement->rowTexts))
                           .arg(most)
                           .arg(QLatin1String(kCountedAsRead))
                           .arg(rowChars);
        return result;
    }
    if (shape->statement->animationSecond)
        result.binds.append(m_stamping.animationBytesInASecond);
    result.bound = shape->statement->bound;
    result.boundSql = orNull(shape->statement->boundSql);
    switch (result.bound) {
    case ChangeBound::None: break;
    case ChangeBound::TranslationRoom: result.bounds.append(qint64(webservice::newword::kMaxTextLength)); break;
    // The characters the statement always stores besides the sent texts are added to their count.
    case ChangeBound::UploadedRow: result.bounds.append(qint64(rowChars + shape->statement->rowFixed)); break;
    case ChangeBound::ReservedRow:
        result.bounds << qint64(rowChars + shape->statement->rowFixed) << m_stamping.animationBytesInASecond;
        break;
    }
    // Only the bytes of a second are set here; run reads the clock once the change may run.
    switch (shape->statement->stamped) {
    case Stamped::Nothing: break;
    case Stamped::Word: result.secondBytes = m_stamping.wordBytesInASecond; break;
    case Stamped::Animation: result.secondBytes = m_stamping.animationBytesInASecond; break;
    }
    // Pointers into the static statement table, valid as long as the program runs.
    result.sql = shape->statement->sql.c_str();
    result.afterSql = orNull(shape->statement->after);
    result.hidden = shape->statement->hidden;
    result.passesOver = shape->statement->passesOver;
    result.mustChange = shape->statement->mustChange;
    result.ownerSql = orNull(shape->statement->owner);
    result.storedSql = orNull(shape->statement->stored);
    result.ok = true;
    return result;
}

RunResult StatementRunner::run(const PreparedStatement& statement) const
{
    RunResult result;
    // A statement that failed prepare is refused as the sender's fault without touching the
    // database.
    if (!statement.ok) {
        result.refused = true;
        result.error = statement.error;
        return result;
    }
    QString error;
    // Each thread has its own connection with its kept statements.
    KeptStatements* statements = m_database.connection(&error);
    if (!statements) {
        result.error = QStringLiteral("The database could not be opened: ") + error;
        return result;
    }
    // Changes from every thread run one at a time.
    const std::lock_guard writing(m_writer);
    bool failed = false;
    // The clock is read once the statement may run, so that no stamp waits
    // behind another writer's.
    QVariantList stamp;
    // The stamp is two binds, the most bytes of a second and the local time in the stored form.
    if (statement.secondBytes)
        stamp << *statement.secondBytes
              << m_stamping.clock().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    result = change(*statements, statement, stamp, &failed);
    // A connection the database failed on is not kept: it keeps the file it
    // opened, which may have been replaced (by junk, then by the database
    // again), and the thread's next statement opens the file afresh.
    if (failed)
        m_database.close();
    return result;
}

RunResult StatementRunner::change(KeptStatements& statements, const PreparedStatement& statement,
                                  const QVariantList& stamp, bool* failed) const
{
    RunResult result;
    *failed = true;
    const platform::Database& database = statements.database();
    const KeptStatements::Use use = statements.run(statement.sql, statement.binds + statement.bounds + stamp);
    QSqlQuery& query = use.query();
    if (!query.isActive()) {
        // Refused for where the stamps stand, not for what was sent: the
        // service's fault, which only its admin can mend, on a connection
        // that is as good as it was.
        if (query.lastError().databaseText() == QLatin1String(sql::kStampsEnded)) {
            *failed = false;
            result.error = stampsEnded();
            return result;
        }
        result.error = QStringLiteral("The database could not run the statement: ") + query.lastError().text();
        return result;
    }
    *failed = false;
    // A change that must find a row, found none, and was not stored by an earlier identical
    // request is refused as the sender's fault.
    if (statement.mustChange && query.numRowsAffected() < 1 && !storedBefore(database, statement)) {
        result.refused = true;
        result.error =
            statement.bound != ChangeBound::None ? boundMet(database, statement) : noRowChanged(database, statement);
        return result;
    }
    // What a change returns (the id of a new word) is a row or two.
    const QSqlRecord record = query.record();
    QStringList types;
    for (int i = 0; i < record.count(); ++i) {
        // Each column's type comes from its name, and each row value is converted by it.
        types.append(columnType(record.fieldName(i)));
        result.rows.addColumn({record.fieldName(i), record.fieldName(i), types.last()});
    }
    // A change that returns no columns is never stepped.
    while (record.count() > 0 && query.next()) {
        QList<QVariant> row;
        for (int i = 0; i < record.count(); ++i)
            row.append(rowValue(query, i, types[i]));
        result.rows.addRow(row);
    }
    // An error while stepping through the rows is the database's, so the connection is closed.
    if (query.lastError().isValid()) {
        *failed = true;
        result.error = QStringLiteral("The database could not read the rows: ") + query.lastError().text();
        return result;
    }
    result.ok = true;
    return result;
}

QString StatementRunner::boundMet(const platform::Database& database, const PreparedStatement& statement)
{
    if (statement.bound == ChangeBound::UploadedRow || statement.bound == ChangeBound::ReservedRow)
        return animationRowMet(database, statement);
    // A translation's values are its text and then the word's id, so the word is the second value;
    // a missing one gives an invalid value.
    const QVariant word = statement.binds.value(1);
    QSqlQuery there = database.run(QStringLiteral("SELECT 1 FROM newchinese WHERE id = ?"), {word});
    // A failing query falls through to the message about room.
    if (there.isActive() && !there.next())
        return QStringLiteral("The service has no new word %1: a word's translations are stored after the word, "
                              "under the id its insert gave. The translation was not stored.")
            .arg(word.toLongLong());
    return QStringLiteral("A new word's translations hold at most %1 characters together, with a \";\" between "
                          "each, as one box of the new-word window; this word's have no room for this one, and it "
                          "was not stored.")
        .arg(webservice::newword::kMaxTextLength);
}

std::unique_ptr<RowReading> StatementRunner::read(const PreparedStatement& statement,
                                                  std::function<bool()> cancelled) const
{
    // The reading shares the reading connections and adds the rows it reads to m_rowsRead.
    return std::make_unique<RowReading>(
        m_readers,
        ReadingStatement{statement.sql, statement.binds, statement.afterSql, statement.hidden, statement.passesOver},
        std::move(cancelled), &m_rowsRead);
}

} // namespace service
