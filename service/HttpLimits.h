#pragma once

#include "webservice/SOAPSender.h"

#include <QtGlobal>

#include <chrono>

// What the service's HTTP side holds to, whatever its clients send or do not
// send, and the reckoning of each bound. "An address" is what the limits
// count by (see PeerAddress): an IPv4 address (a school behind its router,
// an IPv4 client seen by a listener on "::" too), or the /64 of an IPv6
// subscriber.
namespace service {

struct HttpLimits {
    // ---- Connections
    //
    // Connections from one address, in every phase: before and during its
    // header, during its body, while its request waits for a worker or is
    // answered, and kept open after its answer for the next request. A
    // class of 54 and its teacher behind one router, one request each at a
    // time, with room for a few more kept open by their other windows. A
    // connection past it takes the place of one of its own address's, never
    // another address's: one that has sent nothing or part of a header for
    // `silentAfter` goes first (the oldest), then one kept open after its
    // answer (the one kept longest), then a body read for `silentAfter`
    // (the oldest); one being served never goes, nor one whose request has
    // come but is not read yet, nor one that has only just connected or
    // begun its body. The one that goes is told
    // "408 Request Timeout": nothing of a request on it was read, and the
    // program asks again at once. With none of them to go (all served, or
    // just connected, as in a burst of a school's clients at once), the
    // newcomer is told to come back later (503) once its request is read;
    // but if that request comes (its header whole) while one of the
    // address's has sent nothing or part of a header since it connected
    // `connectedTogether` before the newcomer, however young, that one gives
    // way to it, and it is served in its place. Either way the one told is
    // closing (below), and no longer counts here: the share stays this many.
    unsigned connectionsPerAddress = 64;
    // How long a connection has to begin its request before it counts as
    // one that sends nothing and may give way to a newcomer that has sent
    // nothing yet either. A client sends its request as soon as it has
    // connected: its header arrives within a round trip, some milliseconds,
    // or a second over a link that loses the first segment and sends it
    // again; its body follows its header at once. So in a burst no
    // newcomer pushes out another that has just connected or is sending its
    // body before it has sent its own request; and a flood of silent
    // connections renewed faster than this, which keeps every one of its
    // address's places younger than this, still gives way to a classmate
    // from its address, whose request comes at once (below).
    std::chrono::milliseconds silentAfter{2000};
    // Connections of one address that connected this close together came
    // at once, as a burst of a school's clients does: one that has sent
    // nothing keeps its place against a newcomer whose request has come
    // only if it connected less than this before that newcomer, as it may
    // not have sent yet either (a client sends as soon as it has
    // connected; one that is late by more than this is told 408 and asks
    // again at once). A flood renewed faster than `silentAfter` holds places
    // of every age below it, all but a tenth of them this much older than a
    // classmate just come: 57 of its 64 at least, for a class of 54 at once.
    std::chrono::milliseconds connectedTogether{200};
    // Connections of one address told 408 or 503 and closing at once, beyond
    // its share. A closing connection's answer is written, only its sending
    // side shut, and what its client still sends (its request) read and
    // dropped, so that its client reads the answer and never meets a reset;
    // it closes once that request is whole, when its client closes, or after
    // `closingTime`, whichever is first. An honest client closing holds one
    // for milliseconds, as the library reads a request as soon as it takes
    // its connection, so four times the share leaves room for hundreds of a
    // school's clients that come at once; past them the address's oldest
    // closing one whose client sends nothing (or, all of them sending, the
    // oldest) is closed at once, unread. So one address holds at most
    // 64 + 256 connections, each the library's 32 KiB and a file (10 MiB):
    // twelve flooding addresses fit in `connectionsAtMost` beside everyone
    // else, and past it more of them only close their own (see there).
    unsigned closingPerAddress = 256;
    // A closing connection's request, read and dropped, must be whole within
    // this: the largest the program sends (a stroke page, some 70 KB) at a
    // class's share of a school link, 9 KB/s.
    std::chrono::milliseconds closingTime{10'000};
    // Connections served at once, from all addresses, closing ones not
    // counted. A connection past these is still taken, up to
    // `connectionsAtMost`, and its request is answered at once with 503 and
    // the Retry-After below; only past that is a connection closed at once,
    // unanswered. Filling them takes 16
    // addresses at their bound, and since every phase ends within a stated
    // time (below) they stay full only while those addresses keep up a real
    // rate: about 100 new connections a second that never finish a header,
    // or 1 MiB/s of paced bodies or paced reading of answers. What they hold
    // at most: the library's 32 KiB each, and either a body (256 KiB) or an
    // answer waiting for its client (192 KiB of pieces and a reading's
    // connection to the database, some 300 KiB), some 330 MiB for 1,024;
    // and 3 open files each (see HttpServer::filesBesideConnections).
    // Both are lowered, when the service starts, to what the process's
    // limit of open files leaves room for.
    unsigned connections = 1024;
    // Each connection past the served ones (closing, or told 503) holds one
    // open file and at most the library's 32 KiB: 96 MiB for the 3,072 more.
    // A newcomer past these is never closed unanswered for a flood: the
    // address holding the most connections (under a flood, a flooding one)
    // gives up one of them, closed at once, and the newcomer is taken: its
    // oldest closing one whose client sends nothing (it has been told what
    // it asked, or asked nothing), else its oldest that has sent nothing for
    // `silentAfter`, else one kept open after its answer; never one whose
    // client is sending or reading. So floods from any number of addresses
    // take nothing from another address but the served connections: it
    // takes 16 addresses at their share to fill those, and so to keep
    // another address from being served at its first try (it is then told
    // to come back, 503). Only with none to give up among all of these
    // (every one a request under way or only just connected: from 64
    // addresses at their share, some 2,000 new connections a second, or
    // 4 MiB/s of bodies and answers at their pace) is a newcomer closed at
    // once, unanswered.
    unsigned connectionsAtMost = 4096;

    // ---- Workers
    //
    // Workers, each making one answer at a time. A worker makes an answer
    // only while its client takes it: once the answer's window is full it
    // goes on with others, and the answer waits, holding its connection, its
    // window and its reading (no snapshot), until the client has taken enough. So a slow
    // reader costs a connection, not a worker, and what a full service of
    // slow readers holds is bounded by the connections above.
    int answersAtOnce = 64;
    // One address's requests take at most this many workers at once, so the
    // rest are always there for other addresses: a class of fifty-four and
    // its teacher behind one router are served together, with workers to
    // spare for the next school. Its further requests wait in a line of its
    // own, and a free worker takes the next address's first request in turn,
    // so a newcomer never waits behind another address's waiting requests.
    int answersPerAddress = 56;
    // Requests waiting for a worker, in all lines; an address with none
    // waiting always finds a place. A request waits at most `queueWait`,
    // well within the program's 30 s of patience; one that finds no place,
    // or that would wait longer, is told to come back later.
    int queuedRequests = 64;
    std::chrono::milliseconds queueWait{5000};
    // "503 Service Unavailable" carries this in its Retry-After header.
    std::chrono::seconds retryAfter{2};

    // ---- Requests
    //
    // A larger request body gets 413. The largest the program sends is a
    // stroke page, at most 64 KiB of stroke data in its page; a long
    // translation takes a few KiB.
    qint64 bodyBytes = qint64{256} * 1024;
    // The header must be whole this long after the connection's start (or
    // the end of its previous answer), however the peer spaces its bytes.
    std::chrono::milliseconds headerTime{10'000};
    // A body must move at least this many bytes a second over each window
    // of this length, or end within the window, or its connection is
    // closed: a trickle is closed one window after its header. A class of
    // 54 uploading stroke pages at once shares its school's link: 9 KB/s
    // each on 4 Mbit/s, some 2.3 KB/s on an ADSL upstream of 1 Mbit/s, so
    // even the largest page (some 70 KB as sent) arrives within a minute,
    // moving at least twice the floor in every window; the window is long
    // enough that such a link may stall for half of it. The largest body
    // moving at the floor takes some 4.3 minutes.
    qint64 bodyFloorBytesPerSecond = 1024;
    std::chrono::milliseconds bodyWindow{10'000};

    // ---- Answers
    //
    // The answer, made and sent, from the moment a worker takes it, must
    // move at least this many bytes a second over each window of this
    // length, however long it takes in all: a large answer to a slow link
    // that keeps taking it is served to its end (a class's share of a school
    // link, some 9 KB/s, is nine times this), while a client that takes
    // too little (or a statement that makes too little) is closed and frees
    // its connection. Half the program's own floor over twice its window, so
    // that the program gives up on a slow link first, and says so. A reader
    // at this floor holds its connection at most the largest answer's 48 MiB
    // (webservice::served::kMostAnswerBytes, which GetDataService enforces) at
    // 1 KiB/s, some 13.7 hours, but no worker.
    qint64 answerFloorBytesPerSecond = webservice::SOAPSender::kDefaultFloorBytesPerSecond / 2; // 1 KiB
    std::chrono::milliseconds answerWindow{2 * webservice::SOAPSender::kDefaultFloorWindowMs};  // 120 s
    // A connection that sends and takes nothing for this long is closed. The
    // bounds above end every phase sooner but an answer's; this only ends
    // the plainly dead sooner, and is long enough that fifty answers sent at
    // once on the library's one thread never starve one another into it.
    std::chrono::seconds idleTime{60};
};

} // namespace service
