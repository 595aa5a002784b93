#pragma once

#include "webservice/ServiceBounds.h"

#include <QList>
#include <QString>

#include <functional>

namespace platform {
class Database;
}

namespace webservice {
class SOAPSender;
}

// The stroke animations uploaded to the service since "lastpost2": listed by
// character, then stored in the character database as they arrive. Only an
// animation that reads as a stroke page is stored; the others are skipped and
// counted. They go in a piece at a time, and "lastpost2" moves only as far
// as the answer came whole, so a download cut off keeps what it stored and
// the next one goes on from there.
//
// Each download keeps, for every character it took, the upload time of the
// service's row (dictionary::CharacterDatabase::recordDownloaded). Both
// readings ask again from the second of "lastpost2", where the service may
// hold every upload since while its clock stands behind that second; so the
// list leaves out what she took in that second (asking once more, from past
// it, which of those came again since), and the download stores a page only
// when it differs from hers.
//
// "lastpost2" moves back in one case only: the service is behind it (a new
// service, one restored from a backup, one whose clock or rows were put
// right), so that nothing it stamps from now on would ever be asked for.
// The list and the download find it, and read from an earlier place, as the
// new words do (ReadingPlaces), with her rows of a place known by character
// (PlaceCheck::Rows::Restamped): the download's answer from "lastpost2"
// holds no row of that second and none of the characters she took in it (an
// upload again since stamps a character later), or, where she took none
// there, no row at all; the list, which carries no upload times, holds no
// row. The earlier place is the beginning: the download reads every
// animation, stores those that differ from hers, and puts "lastpost2" where
// that reading got. A catch-up longer than one answer goes on from there at
// the next download; a false sign (her rows of that second deleted on the
// service) costs that one reading. "lastpost2" never moves into the horizon
// the service shares (webservice::served::kHorizonStamp); one that stands
// there is read from the beginning the same way.
//
// What a reading holds, whatever the service sends (rows of any length, empty
// values by the thousand): the list a piece at a time (500 rows or 1 MiB,
// RowPieces: under 2.6 MiB) and 8 bytes a character kept, at most 65,536 of
// them, for the list, for what she took from its second on and for those of
// the reading past it (under 3 MiB in all while the lists grow); the download
// a piece at a time, each stored before the next is read, and nothing of
// them kept but where the next download may resume and 8 bytes for each
// character she took in its second: some 4 MiB each beside the answer's
// reading (RemoteQuery.h) and the character database's page cache, where a
// piece of 500 of the longest rows took up to 128 MiB.
namespace exchange {

struct AnimationList {
    bool ok = false;
    QString error;
    QString lastpost2;     // the time the list was asked from
    QList<qint64> numbers; // the characters' `nummer`, as the service gives them
    // The list ended at kMaxListed or kMostListBytes: more may follow. The
    // download asks for every animation since "lastpost2" all the same.
    bool more = false;
    // The service holds nothing from "lastpost2" on, or "lastpost2" stands in
    // the horizon: the list is of every character the service has an
    // animation of, and the download reads them all.
    bool behind = false;
};

struct AnimationsReceived {
    bool ok = false;
    QString error;
    int received = 0;   // animations dealt with, the others below included
    int stored = 0;     // of them, written into the character database
    int unreadable = 0; // not a stroke page: skipped
    int unknown = 0;    // no such character in the local database
    // It failed after its first animations were dealt with: they stay, and
    // "lastpost2" has moved past those whose upload time came whole.
    bool partial = false;
    // The service was behind "lastpost2", or it stood in the horizon: the
    // download read from the beginning and moved "lastpost2" to where it got.
    bool caughtUp = false;
    QString lastpost2; // as stored after the download: where the next one may ask from
};

class AnimationDownload {
public:
    // Animations stored in one transaction. A download cut off keeps every
    // piece it has finished, and the animations read whole before the cut.
    static constexpr int kPieceRows = 500;
    // The service keeps one row per character, so an answer holds at most as
    // many animations as the service has characters; this allows a service
    // with twice the characters of the local character database. An answer
    // with more is no answer to this request: it ends there.
    static constexpr int kRowsPerCharacter = 2;
    // The list holds a row for each `nummer`, and a `nummer` names one of
    // 65,536 characters: the list ends there, or at this many bytes of its
    // answer (an honest list of every character's is some 1.6 MB), and
    // shows what came.
    static constexpr qint64 kMaxListed = 65536;
    static constexpr qint64 kMostListBytes = qint64{16} * 1024 * 1024;
    static_assert(kMostListBytes < webservice::served::kMostAnswerBytes);

    // How far a listing or a download has got: the answer's bytes and
    // animations so far.
    using Progress = std::function<void(qint64 bytes, qint64 animations)>;

    // The character a `nummer` stands for: a signed 16-bit code, negative
    // values for the codes from U+8000 up.
    static QChar character(qint64 nummer);

    // Lists the characters whose animation was uploaded since "lastpost2"
    // and that `characterDatabase` has not taken as they are, reading the
    // list as it arrives (on a class's share of a school link the list of
    // every character takes minutes).
    static AnimationList list(webservice::SOAPSender& sender, const QString& serviceHost, const QString& settingsFolder,
                              const platform::Database& characterDatabase, const Progress& progress = {});

    // Downloads what was uploaded from the second of `lastpost2` (the time
    // the list was asked from) on, or every animation, when the service is
    // behind it.
    static AnimationsReceived download(webservice::SOAPSender& sender, const QString& serviceHost,
                                       const QString& settingsFolder, const QString& lastpost2,
                                       const platform::Database& characterDatabase, const Progress& progress = {});
};

} // namespace exchange
