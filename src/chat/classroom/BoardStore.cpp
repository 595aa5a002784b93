/*
 * Keeps the board's subjects and replies in an SQLite file and, when a new post would pass the
 * board's row or byte bounds, moves the oldest posts into the archive table first. add checks both
 * text parts with storedText, opens a Transaction and checks that a replied-to subject exists. It
 * then calls makeRoom, which measures the board, asks movesFreeing which oldest rows to give up,
 * copies and deletes them with moveToArchive, and trims the archive with trimArchive. Only after
 * that is the post inserted and the transaction committed. Any failing step returns early, and the
 * Transaction's destructor rolls back every change made for that post.
 */
#include "chat/classroom/BoardStore.h"

#include "chat/classroom/ClassroomFiles.h"
#include "chat/classroom/StoreError.h"
#include "chat/protocol/Arguments.h"
#include "chat/protocol/CodeStringDecoders.h"
#include "chat/protocol/Limits.h"

#include <QSqlQuery>

#include <map>

namespace chat::classroom {

namespace {

// The bytes of post text a row holds, as the bounds count them.
const QString kPostBytes =
    QStringLiteral("COALESCE(LENGTH(CAST(heading AS BLOB)), 0) + COALESCE(LENGTH(CAST(message AS BLOB)), 0)");
// Replies under no subject of the board: listed nowhere and sent to nobody.
const QString kOrphan = QStringLiteral("(subjectid IS NULL OR subjectid NOT IN (SELECT ID FROM subjects))");
// A subject row keeps its ID in subjectid and has no replyid; a reply row
// keeps both.
const QString kArchiveColumns = QStringLiteral("archive (ID INTEGER PRIMARY KEY AUTOINCREMENT, subjectid INTEGER, "
                                               "replyid INTEGER, heading TEXT, message TEXT, \"date\" TEXT)");
// Followed by a SELECT whose five columns match this list; each copy into the archive is built
// this way and runs before the DELETE that removes the same rows.
const QString kIntoArchive = QStringLiteral("INSERT INTO archive (subjectid, replyid, heading, message, \"date\") ");

// The three tables of a board file, passed to Database::open by BoardStore::open.
platform::Schema boardSchema()
{
    return {{
        QStringLiteral("CREATE TABLE subjects (ID INTEGER PRIMARY KEY AUTOINCREMENT, heading TEXT, "
                       "message TEXT, \"date\" TEXT)"),
        QStringLiteral("CREATE TABLE reply (ID INTEGER PRIMARY KEY AUTOINCREMENT, subjectid INTEGER, "
                       "heading TEXT, message TEXT, \"date\" TEXT)"),
        QStringLiteral("CREATE TABLE ") + kArchiveColumns,
    }};
}

// Holds what a selection contains and also, in makeRoom and movesFreeing, how far the board is
// past its bounds, where zero or less means within them.
struct Size {
    qint64 rows = 0;
    qint64 bytes = 0;
};

// Rows and bytes of post text of what the query selects: COUNT(*) and the
// sum of kPostBytes.
std::optional<Size> sizeOf(const platform::Database& db, const QString& sql, const QVariantList& values = {})
{
    // A failed query or one with no row gives nothing; SUM over no rows is NULL and reads as 0
    // through toLongLong.
    QSqlQuery q = db.run(sql, values);
    if (!q.isActive() || !q.next())
        return std::nullopt;
    return Size{q.value(0).toLongLong(), q.value(1).toLongLong()};
}

// Runs the statements in order with the same bound values for each and stops at the first failure;
// the statements already run stay done until the caller's Transaction rolls them back.
bool runAll(const platform::Database& db, std::initializer_list<QString> statements, const QVariantList& values = {})
{
    for (const QString& sql : statements)
        if (!db.run(sql, values).isActive())
            return false;
    return true;
}

// Rolled back unless committed, so a failing step leaves the file as it was.
class Transaction {
public:
    // m_open records whether the transaction began; if it did not, the destructor leaves the
    // connection alone.
    explicit Transaction(const QSqlDatabase& db) : m_db(db), m_open(m_db.transaction()) {}
    ~Transaction()
    {
        if (m_open)
            m_db.rollback();
    }
    // Not copyable, because two copies would each roll back the same transaction.
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isOpen() const { return m_open; }
    bool commit()
    {
        // A failed commit leaves m_open true, so the destructor still rolls back.
        m_open = !m_db.commit();
        return !m_open;
    }

private:
    QSqlDatabase m_db;
    bool m_open;
};

// What makes room for a post: every reply under no subject, the oldest
// subjects up to lastSubject with their replies (never the subject replied
// to), and the oldest replies of that subject up to lastReply.
struct Moves {
    // Highest subject ID to move; every subject with a lower or equal ID goes too, except the one
    // replied to.
    std::optional<qint64> lastSubject;
    // Highest reply ID of the replied-to subject to move; it is set only when a subject is replied
    // to.
    std::optional<qint64> lastReply;
};

// The fewest moves, oldest first, that free at least `over`; a board that
// cannot be freed so far gives every move there is.
std::optional<Moves> movesFreeing(const platform::Database& db, Size over, std::optional<qint64> subjectId)
{
    // Subtracts each move's size from this call's copy of over and reports true once neither rows
    // nor bytes are still over.
    const auto freed = [&over](const Size& s) {
        over.rows -= s.rows;
        over.bytes -= s.bytes;
        return over.rows <= 0 && over.bytes <= 0;
    };
    // moveToArchive always sweeps replies under no subject, so they are counted first and always
    // freed.
    const auto orphans =
        sizeOf(db, QStringLiteral("SELECT COUNT(*), SUM(%1) FROM reply WHERE %2").arg(kPostBytes, kOrphan));
    // Replies per subject, so each subject's move counts itself together with its replies; a
    // subject with no replies reads as zero through operator[].
    std::map<qint64, Size> repliesOf;
    QSqlQuery r =
        db.run(QStringLiteral("SELECT subjectid, COUNT(*), SUM(%1) FROM reply WHERE NOT %2 GROUP BY subjectid")
                   .arg(kPostBytes, kOrphan));
    while (r.next())
        repliesOf[r.value(0).toLongLong()] = {r.value(1).toLongLong(), r.value(2).toLongLong()};
    QSqlQuery s = db.run(QStringLiteral("SELECT ID, %1 FROM subjects ORDER BY ID").arg(kPostBytes));
    // All three queries are checked together after they have run; any failure gives no plan.
    if (!orphans || !r.isActive() || !s.isActive())
        return std::nullopt;

    Moves moves;
    bool done = freed(*orphans);
    // Oldest subject first. Example: over is {1 row, 0 bytes} with no orphans; subject 3 with 20
    // bytes and 2 replies of 40 bytes frees {3, 60}, leaving {-2, -60}, so lastSubject is 3 and
    // the loop stops.
    while (!done && s.next()) {
        const qint64 id = s.value(0).toLongLong();
        // The replied-to subject must stay for the new reply; this comparison holds only when
        // subjectId is set.
        if (id == subjectId)
            continue;
        const Size replies = repliesOf[id];
        moves.lastSubject = id;
        done = freed({1 + replies.rows, s.value(1).toLongLong() + replies.bytes});
    }
    // Only the reply's own subject can still give rows, oldest first, one row each.
    if (!done && subjectId) {
        QSqlQuery q = db.run(QStringLiteral("SELECT ID, %1 FROM reply WHERE subjectid = ? ORDER BY ID").arg(kPostBytes),
                             {*subjectId});
        while (!done && q.next()) {
            moves.lastReply = q.value(0).toLongLong();
            done = freed({1, q.value(1).toLongLong()});
        }
    }
    // Returned even when not done; it then lists every move there is, and makeRoom lets the post
    // in.
    return moves;
}

bool moveToArchive(const platform::Database& db, const Moves& moves, std::optional<qint64> subjectId)
{
    // A null value when a subject is posted: `ID IS NOT ?` is then true for every subject, so all
    // subjects up to lastSubject go.
    const QVariant replyTo = subjectId ? QVariant(*subjectId) : QVariant();
    if (moves.lastSubject
        && !runAll(db,
                   {kIntoArchive
                        + QStringLiteral("SELECT ID, NULL, heading, message, \"date\" FROM subjects "
                                         "WHERE ID <= ? AND ID IS NOT ? ORDER BY ID"),
                    QStringLiteral("DELETE FROM subjects WHERE ID <= ? AND ID IS NOT ?")},
                   {*moves.lastSubject, replyTo}))
        return false;
    // lastReply is set only together with a subjectId, so replyTo is not null here.
    if (moves.lastReply
        && !runAll(db,
                   {kIntoArchive
                        + QStringLiteral("SELECT subjectid, ID, heading, message, \"date\" FROM reply "
                                         "WHERE subjectid = ? AND ID <= ? ORDER BY ID"),
                    QStringLiteral("DELETE FROM reply WHERE subjectid = ? AND ID <= ?")},
                   {replyTo, *moves.lastReply}))
        return false;
    // The replies of the subjects moved are under no subject now.
    return runAll(
        db, {kIntoArchive
                 + QStringLiteral("SELECT subjectid, ID, heading, message, \"date\" FROM reply WHERE %1 ORDER BY ID")
                       .arg(kOrphan),
             QStringLiteral("DELETE FROM reply WHERE ") + kOrphan});
}

// The archive past its bounds loses its oldest rows.
bool trimArchive(const platform::Database& db)
{
    const auto archive = sizeOf(db, QStringLiteral("SELECT COUNT(*), SUM(%1) FROM archive").arg(kPostBytes));
    if (!archive)
        return false;
    // Within both bounds nothing is dropped.
    if (archive->rows <= protocol::kMaxBoardArchiveRows && archive->bytes <= protocol::kMaxBoardArchiveBytes)
        return true;
    // The newest row that no longer fits, counting from the newest.
    QSqlQuery q = db.run(QStringLiteral("SELECT ID FROM (SELECT ID, SUM(%1) OVER (ORDER BY ID DESC) AS kept, "
                                        "ROW_NUMBER() OVER (ORDER BY ID DESC) AS n FROM archive) "
                                        "WHERE kept > ? OR n > ? ORDER BY ID DESC LIMIT 1")
                             .arg(kPostBytes),
                         {protocol::kMaxBoardArchiveBytes, protocol::kMaxBoardArchiveRows});
    if (!q.isActive())
        return false;
    // No row past the bounds leaves nothing to drop.
    if (!q.next())
        return true;
    // Example with a bound of 3 rows and IDs 1 to 5: numbering from the newest gives n = 4 to ID 2
    // and n = 5 to ID 1, so the query returns 2 and IDs 1 and 2 are deleted.
    const QVariant last = q.value(0);
    // The read is finished before the same connection deletes from the table it read.
    q.finish();
    return db.run(QStringLiteral("DELETE FROM archive WHERE ID <= ?"), {last}).isActive();
}

} // namespace

std::unique_ptr<BoardStore> BoardStore::open(const QString& path, QString* error)
{
    const platform::Schema schema = boardSchema();
    auto db = platform::Database::open(path, &schema, error);
    if (!db)
        return nullptr;
    // Both post tables must exist after opening; the archive table is optional and is added below
    // when possible.
    if (!db->hasTable(QStringLiteral("subjects")) || !db->hasTable(QStringLiteral("reply"))) {
        setError(error, QStringLiteral("%1 lacks the subjects or reply table").arg(boardFile()));
        return nullptr;
    }
    // A file from before the archive gains it. One that cannot still serves
    // its board; once full, it refuses posts.
    db->run(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kArchiveColumns);
    // The constructor is private, so the store is built with new here.
    return std::unique_ptr<BoardStore>(new BoardStore(std::move(db)));
}

std::optional<QString> BoardStore::storedText(const QString& code, QString* error)
{
    const QString text = protocol::cleanArgument(u"\x02\x03", code);
    // The raw length is checked first, so protocol::tecken never runs on text longer than
    // kMaxCodeLength; the character count must then fit a compose box.
    if (text.size() > kMaxCodeLength || protocol::tecken(text).size() > common::BoardDraft::kMaxCharacters) {
        setError(error,
                 QStringLiteral("A board post holds at most %1 characters.").arg(common::BoardDraft::kMaxCharacters));
        return std::nullopt;
    }
    return text;
}

std::optional<qint64> BoardStore::addSubject(const QString& heading, const QString& message, QDate day, QString* error)
{
    return add(std::nullopt, heading, message, day, error);
}

std::optional<qint64> BoardStore::addReply(qint64 subjectId, const QString& heading, const QString& message, QDate day,
                                           QString* error)
{
    return add(subjectId, heading, message, day, error);
}

std::optional<qint64> BoardStore::add(std::optional<qint64> subjectId, const QString& heading, const QString& message,
                                      QDate day, QString* error)
{
    const auto h = storedText(heading, error);
    // The message is checked only when the heading passes; either failure leaves m empty, with the
    // error set by storedText.
    const auto m = h ? storedText(message, error) : std::nullopt;
    if (!m)
        return std::nullopt;
    // Opened before the subject check so that the check, the archiving and the insert change the
    // file as one step; every early return below rolls back.
    Transaction transaction(m_db->handle());
    if (!transaction.isOpen()) {
        setError(error, QStringLiteral("The board cannot be written now."));
        return std::nullopt;
    }
    if (subjectId && !m_db->run(QStringLiteral("SELECT 1 FROM subjects WHERE ID = ?"), {*subjectId}).next()) {
        setError(error, QStringLiteral("The subject replied to is not on the board."));
        return std::nullopt;
    }
    // The post's size is the UTF-8 byte count of heading and message, which makeRoom adds to the
    // board's total.
    if (!makeRoom(subjectId, h->toUtf8().size() + m->toUtf8().size(), error))
        return std::nullopt;
    const QString date = day.toString(storedDateFormat());
    QSqlQuery q =
        subjectId
            ? m_db->run(QStringLiteral("INSERT INTO reply (subjectid, heading, message, \"date\") VALUES (?, ?, ?, ?)"),
                        {*subjectId, *h, *m, date}, error)
            : m_db->run(QStringLiteral("INSERT INTO subjects (heading, message, \"date\") VALUES (?, ?, ?)"),
                        {*h, *m, date}, error);
    if (!q.isActive())
        return std::nullopt;
    // The new row's ID is read before finish, and the statement is closed before the commit.
    const qint64 id = q.lastInsertId().toLongLong();
    q.finish();
    // A failed commit leaves the Transaction open, so its destructor rolls back both the archive
    // moves and the insert.
    if (!transaction.commit()) {
        setError(error, QStringLiteral("The post could not be stored."));
        return std::nullopt;
    }
    return id;
}

bool BoardStore::makeRoom(std::optional<qint64> subjectId, qint64 bytes, QString* error)
{
    // Replies under no subject count here as well, which is why movesFreeing frees them first.
    const auto board = sizeOf(*m_db, QStringLiteral("SELECT (SELECT COUNT(*) FROM subjects) + (SELECT COUNT(*) FROM "
                                                    "reply), (SELECT COALESCE(SUM(%1), 0) FROM subjects) + "
                                                    "(SELECT COALESCE(SUM(%1), 0) FROM reply)")
                                         .arg(kPostBytes));
    if (!board) {
        setError(error, QStringLiteral("The board's size could not be read."));
        return false;
    }
    // How far the board would be past its bounds with the post. Example: a board already at
    // kMaxBoardRows rows gives over.rows 1; a board 100 bytes under kMaxBoardBytes given a
    // 150-byte post gives over.bytes 50.
    const Size over{board->rows + 1 - protocol::kMaxBoardRows, board->bytes + bytes - protocol::kMaxBoardBytes};
    if (over.rows <= 0 && over.bytes <= 0)
        return true;
    const auto moves = movesFreeing(*m_db, over, subjectId);
    // Each step runs only if the one before it succeeded; trimming comes after the moves that may
    // have grown the archive.
    if (!moves || !moveToArchive(*m_db, *moves, subjectId) || !trimArchive(*m_db)) {
        setError(error, QStringLiteral("The board is full and its oldest posts could not be archived."));
        return false;
    }
    return true;
}

std::vector<Subject> BoardStore::subjects() const
{
    std::vector<Subject> out;
    QSqlQuery q = m_db->run(QStringLiteral("SELECT ID, heading, message, \"date\" FROM subjects ORDER BY ID"));
    // A failed query gives an empty list, the same as an empty board; rows come in ID order.
    while (q.isActive() && q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

std::vector<Reply> BoardStore::replies() const
{
    std::vector<Reply> out;
    QSqlQuery q = m_db->run(QStringLiteral("SELECT ID, subjectid, heading, message, \"date\" FROM reply ORDER BY ID"));
    // A reply whose subjectid is NULL reads as subject 0.
    while (q.isActive() && q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString()});
    return out;
}

} // namespace chat::classroom
