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
    // newcomer's request is read and told to come back later (503). Either
    // way the one told is closing (below), and no longer counts here.
    unsigned connectionsPerAddress = 64;
    // How long a connection has to begin its request before it counts as
    // one that sends nothing and may give way. A client sends its request
    // as soon as it has connected: its header arrives within a round trip,
    // some milliseconds, or a second over a link that loses the first
    // segment and sends it again; its body follows its header at once. So
    // in a burst no newcomer pushes out another that has just connected or
    // is sending its body; a flood of silent, half-header or trickled
    // connections from one address gives way as before, each once it is
    // this old.
    std::chrono::milliseconds silentAfter{2000};
    // Connections of one address told 408 or 503 and closing at once, beyond
    // its share. A closing connection's answer is written, only its sending
    // side shut, and what its client still sends (its request) read and
    // dropped, so that its client reads the answer and never meets a reset;
    // it closes once that request is whole, when its client closes, or after
    // `closingTime`, whichever is first. An honest client closing holds one
    // for milliseconds, as the library reads a request as soon as it takes
    // its connection, so four times the share leaves room for hundreds of a
    // school's clients that come at once; past them the address's oldest
    // closing one is closed at once, unread. So one
    // address holds at most 64 + 256 connections, each the library's 32 KiB
    // and a file (10 MiB), and twelve flooding addresses fit in
    // `connectionsAtMost` beside everyone else.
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
    // at 1 KiB/s, some 13.7 hours, but no worker.
    qint64 answerFloorBytesPerSecond = webservice::SOAPSender::kDefaultFloorBytesPerSecond / 2; // 1 KiB
    std::chrono::milliseconds answerWindow{2 * webservice::SOAPSender::kDefaultFloorWindowMs};  // 120 s
    // A connection that sends and takes nothing for this long is closed. The
    // bounds above end every phase sooner but an answer's; this only ends
    // the plainly dead sooner, and is long enough that fifty answers sent at
    // once on the library's one thread never starve one another into it.
    std::chrono::seconds idleTime{60};
};

} // namespace service
