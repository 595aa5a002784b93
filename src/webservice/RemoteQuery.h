#pragma once

#include "webservice/Recordset.h"
#include "webservice/SOAPSender.h"
#include "webservice/ServiceStatements.h"

#include <QString>

#include <functional>

// One request to the exchange service: a GetData part holding one statement,
// posted to "http://" + host + the service path, and the answer read back as
// rows while it arrives. Every window that talks to the service goes through
// here.
//
// What a reading costs the program, whatever the service sends: the answer
// is read as it arrives (no stretch of its text held past 256 Ki characters,
// Qt's read buffer 256 KiB, the answer ended at 64 MiB: see AnswerReader,
// RowsetReader, PacedPost), and of its rows only what the window uses is
// kept, for each statement (Shape):
//
// - MissingWords, MissingWordsAfter: the new-word window uses row 0 (id,
//   word) of a queue that may hold every word ever reported (reporting is
//   open to all): FirstRow.
// - FreeCharacter, CharacterInfo, CharacterRow ("top 1", one row), and
//   CharacterByNumber (the rows of one code: one): the stroke editor and the
//   pickers use row 0: FirstRow.
// - AnimationTotal (one row): field 0 of row 0: FirstRow.
// - NewWordInsert (one row, the new id) and the other changes whose answer
//   is read (no row; only that a rowset came is used): FirstRow.
// - AnimationRanking: every row, its name and count; a row per contributor,
//   at most one per character that can have an animation (21,204): in
//   pieces, at most 42,408 rows, 16 MiB of the answer and 8 MiB kept
//   (ContributionStats).
// - NewWords: every row, the list its characters, the download its id,
//   stamp, codes and pinyin; every word ever added (270,000 words, a 43 MB
//   answer, came from one address in two minutes): in pieces, packed, at
//   most 46 MiB of the answer, the download at most 48 MiB kept
//   (NewWordsDownload, whose bounds the compiler holds below the service's
//   answer and above two seconds of its new words: served in
//   ServiceBounds.h).
// - NewWordTranslations: every row; what one upload sends, at most 32,768:
//   in pieces, a word with more passed over (NewWordsDownload); an upload
//   tried again reads them in pieces within the same bounds, keeping only a
//   count for each of its own translations (NewWordUpload).
// - NewAnimationList, NewAnimations: every row; a row per character
//   (28,000): in pieces, the list at most 65,536 rows or 16 MiB of the
//   answer, the download each piece stored before the next
//   (AnimationDownload).
//
// A FirstRow reading holds one row (the tests measure under 3 MB in all).
// A reading in pieces holds, whatever its rows' length, one piece at a time:
// less than RowPieces::pieceBytes (1 MiB unless its reader says otherwise)
// and one row (RowsetReader::kMaxRowBytes, some 530 KiB), under 2.6 MiB
// while its arrays grow; and what its reader keeps of the pieces, stated
// where it is read. Beside them, the answer's own reading above (the XML
// readers' text, some 2 MB with the longest rows, and Qt's buffers: some 6 MB
// in all at full speed on loopback). RowPieces::mostBytes ends a reading at
// the answer's bytes its reader takes, mostRows at its rows.
namespace webservice {

enum class QueryRead {
    PostOnly, // statements that change data: the post's success is the answer
    Rows,     // read GetDataResult and turn it into rows, every row held
    // Only the first row: the reading ends once it has been read, with no
    // error, and the rest of the answer is dropped with its request. For a
    // window that uses nothing past row 0 (the FirstRow readings listed
    // above), so that no answer, however long, costs it more than that row.
    FirstRow,
};

struct QueryAnswer {
    bool ok = false;
    QString error;           // why it failed; for an unreadable answer it begins "Failed to load the response text: "
    bool answerLost = false; // it failed after the request went out: its statement may have run
    // Ok, but the reading ended at RowPieces::mostRows or mostBytes (or
    // after the first row) before the answer's end: there may be more.
    bool more = false;
    Recordset rows; // empty unless ok and Rows
};

// An answer's rows handed on a piece at a time as they arrive, for an answer
// too large to hold whole.
struct RowPieces {
    static constexpr qint64 kDefaultPieceBytes = qint64{1024} * 1024;

    // A piece is handed on once it holds this many rows, or once its rows
    // take pieceBytes in memory (Recordset::bytes: each cell's QVariant and
    // text, an empty value's too, and the row index), whichever comes
    // first (0: by rows alone); the last piece may hold less. So however
    // long the rows, a piece takes less than pieceBytes and one row
    // (RowsetReader::kMaxRowBytes), and less than twice that while its
    // arrays grow.
    qsizetype rowsPerPiece = 500;
    qint64 pieceBytes = kDefaultPieceBytes;
    // Each piece, with its columns. False stops the answer, with the reason
    // in `why`. When the answer fails after its first rows, the rows read
    // whole before the failure are still handed on, unless `take` itself
    // stopped it.
    std::function<bool(const Recordset& piece, QString* why)> take;
    // How far the answer has got: its bytes and rows so far. May be empty.
    std::function<void(qint64 bytes, qint64 rows)> progress;
    // Once this many rows have been handed on, the reading ends as if the
    // answer had, with no error: the rest is dropped and its request ended
    // (0: every row is read). QueryAnswer::more says so.
    qint64 mostRows = 0;
    // Once the answer's bytes read (as `progress` counts them) reach this
    // many, the reading ends after the rows read whole before them, as if
    // the answer had ended, with no error: the rest is dropped and its
    // request ended (0: none). An answer that has ended by then is read
    // whole. QueryAnswer::more says so. Below the service's own bound on an
    // answer (served::kMostAnswerBytes), which would cut the answer and fail
    // the reading.
    qint64 mostBytes = 0;
    // A row's date and time that cannot be read is read as none (Null), for
    // a taker that can do without it; else it fails the answer.
    bool unreadableDatesAsNull = false;
};

QueryAnswer RemoteQuery(SOAPSender& sender, const QString& serviceHost, const ServiceStatement& statement,
                        QueryRead read = QueryRead::Rows);

// The same with the statement built from its shape and values; a refused
// value fails before anything is sent.
QueryAnswer RemoteQuery(SOAPSender& sender, const QString& serviceHost, Shape shape,
                        const QList<ServiceSql::Value>& values, QueryRead read = QueryRead::Rows);

// The same with the rows handed to `pieces` as they arrive; the answer's own
// `rows` stay empty.
QueryAnswer RemoteQuery(SOAPSender& sender, const QString& serviceHost, const ServiceStatement& statement,
                        const RowPieces& pieces);

// The wire step beneath RemoteQuery: posts `text` as it stands. Windows never
// call it, since only a ServiceStatement is known to be quoted. Nothing says
// what a text does, so it is posted as a change: never asked again once it
// may have reached the service. RemoteQuery asks a reading again, once, when
// a kept connection closes under it (SOAPSender::Send).
QueryAnswer postGetData(SOAPSender& sender, const QString& serviceHost, const QString& text, QueryRead read);
QueryAnswer postGetData(SOAPSender& sender, const QString& serviceHost, const QString& text, const RowPieces& pieces);

} // namespace webservice
