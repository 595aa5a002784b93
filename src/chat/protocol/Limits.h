#pragma once

#include <QtGlobal>

// The numbers both chat ends hold to. The server enforces them on what
// students send; the windows offer no more than they allow.
namespace chat::protocol {

// The widest pen the drawing pads offer: a wider width is set back to it.
inline constexpr int kMaxPenWidth = 20;

// ---- Drawing, and what one student's input may hold up
//
// The drawing pads of both windows, in twips, the unit "draw" carries.
inline constexpr int kPadWidthTwips = 3510;
inline constexpr int kPadHeightTwips = 3035;
// A received stroke is painted while both its points lie within one pad's
// width (height) beyond each edge: x from -3510 to 7020, y from -3035 to
// 6070. The pad keeps the mouse while its button is held, so a stroke dragged
// off the pad goes on being sent, a move of a few hundred twips at a time;
// its pieces just outside still show the part inside. A point farther off is
// no hand's: a line to it, a script's, is not painted.
inline constexpr int kPadReachXTwips = kPadWidthTwips;
inline constexpr int kPadReachYTwips = kPadHeightTwips;
// The drawing budget: what a hand can draw, with room to spare. Every
// drawing message ("draw", "width", "color", "clear") takes one piece. A pad
// sends one "draw" per mouse move its window is told of, at most one per
// report of the mouse: 125 a second for an ordinary mouse, some 200 for a
// pen tablet; width and colour change at a click. The budget is 500 pieces
// a second, four ordinary mice, with a burst of 1000, two seconds of it.
// Past it the server reads nothing more from that student until the budget
// is back at empty, as the reading budget does, so TCP slows the sender; a
// hand never meets it. A student drawing at the bound costs the teacher's
// window a few per cent of a core (bench_chat_drawing).
inline constexpr int kDrawPiecesPerSecond = 500;
inline constexpr int kDrawBurstPieces = 1000;
// The most of one student's input the server reads at once before the
// other students and the teacher's window get their turn: 4 KiB, some 150
// drawing messages or a long chat line, a few milliseconds of work. A longer
// message arrives over several turns.
inline constexpr int kTurnBytes = 4 * 1024;

// Places in a class: one per row of the teacher's test panel. A student
// keeps hers until the server has seen her hang up and heard what she left;
// a class whose programs restart together waits for those places, it is not
// told it is full (server::Places).
inline constexpr int kPlaces = 54;
// Connections that have not joined may wait beyond the places, this many
// at once, for a place to join in. Past it, and when a join finds every
// place taken, the connection that has waited longest without joining is
// told so and closed, never a newer one and never a student who joined, so
// connections that never join keep no student out. The server takes in at
// most half of this many connections before it reads what the others sent,
// so a student whose nickname comes with her connection is never the one
// who waited longest. With the places, some 160 descriptors.
inline constexpr int kWaitingConnections = 2 * kPlaces;

// A registration ("newstudentid") as the register of students keeps it, in
// characters: the registration window's boxes stop there and the register
// refuses longer values. A nickname holds no more anywhere.
inline constexpr int kMaxStudentName = 100;
inline constexpr int kMaxNickLength = 40;
inline constexpr int kMaxCountryLength = 60;
inline constexpr int kMaxClassLength = 40;

// One line on the wire: a message from its lead to its terminator (not
// counted). The server drops a student who sends a longer one (or holds
// this much without a message end); the client passes over a longer one. A
// chat line is composed to fit it both as the writer sends it and as the
// server relays it under the writer's nickname (chatTextFits in
// ChatLine.h), so no window sends a line that is dropped on its way.
inline constexpr qsizetype kMaxLineBytes = qsizetype{64} * 1024;

// The message board. The board holds at most this many rows (subjects and
// replies together) and this many bytes of post text, so what a student is
// sent stays the size of one class's board. A post past either is still
// stored: the oldest subjects, with their replies, move out of the board into
// the file's archive first, so no flood can lock the board.
inline constexpr int kMaxBoardRows = 1000;
inline constexpr long long kMaxBoardBytes = 2LL * 1024 * 1024;
// The archive keeps what a flood moved out, up to this many rows and bytes;
// past either its oldest rows go. About an hour of a whole class (54) posting
// at its rate bound, and a disk cost no teacher's machine notices.
inline constexpr int kMaxBoardArchiveRows = 20000;
inline constexpr long long kMaxBoardArchiveBytes = 40LL * 1024 * 1024;
// A student may try to post this many times a minute (a refused post
// counts), counted per student, so neither a rename nor a reconnect starts a
// new count (kAllowanceKeptMs). Past it the writer is told once a minute.
inline constexpr int kMaxBoardPostsPerMinute = 6;
// One whole board per student per this many milliseconds, a reconnect
// counted as the same student: a request in between is answered when the
// interval ends (one waits, more are dropped). The client asks only when it
// connects and on "Refresh Message Board".
inline constexpr int kBoardRequestIntervalMs = 3000;
// The board budget: the bytes of the boards one student is sent, with the
// burst it may spend at once. A board goes out while the budget is not
// below empty, so the first one goes at once however large; past it a
// request is put aside, out of the order of her other messages, and
// answered once the budget is back at empty (one waits, more are dropped,
// as within the interval). It is her own, not the relay budget: a board at
// its bound (2 MiB, some 1,000 ordinary posts) would otherwise hold her
// lines for 16 s after every join and Refresh. Its figures are those the
// relay budget held boards to before, so a script asking in a loop gets no
// more than then: one board, then 64 KiB a second. For one name in any
// minute at most the burst, one board past it and the minute's refill:
// 1 + 2 + 3.75, some 6.8 MiB, and 3.75 MiB a minute held on; from the
// deepest debt (a board sent at empty) the budget is full again within 48 s,
// inside the minute the ledger keeps it (kAllowanceKeptMs), so reconnecting
// buys nothing. For one address, whose names start afresh only at the
// new-name pace (54 at once, then 54 a minute): 54 names at 3.75 MiB a
// minute, some 200 MiB a minute held on, and each new name's first 3 MiB on
// top, at most some 360 MiB in a minute; past the pace new names share the
// most spent allowance. Boards go only to who asked, so no classmate reads
// more for them; what one name may make the server send in all is now this
// and the relay budget side by side.
inline constexpr long long kBoardBytesPerSecond = 64LL * 1024;
inline constexpr long long kBoardBurstBytes = 1024LL * 1024;
// One board message as it travels ("msgarray1", "msgarray2"): the server
// sends the newest rows that fit, the client reads no longer one. Both
// together stay well inside what the server queues for one student.
inline constexpr long long kMaxBoardMessageBytes = 1024LL * 1024;

// What one student may make the server do, counted for its connection and
// carried to the next join under its name from its address
// (kAllowanceKeptMs), so neither a rename nor a reconnect starts anything
// afresh.
//
// Renames: each one sends the notice and the whole user list to every
// student (in a full class some 140 KB in all). A student who mistypes a name
// fixes it in a rename or two; past this many renames (refused attempts
// included) within a minute, a rename is refused with "nonick". Joining again
// under one's own name is no rename: what it sends is paid from the relay
// budget the name carries (kAllowanceKeptMs).
inline constexpr int kMaxRenamesPerMinute = 6;
// The relay budget: the bytes that one student's messages may make the
// server send in a second, every copy counted (one per student who hears a
// line, one for the teacher's pane; list updates and answers too, but not
// the boards she is sent, which kBoardBytesPerSecond pays for), and the
// burst it may spend at once. Past it what the budget pays for waits until
// it is back at empty (below: her drawing goes on), and nothing of it is queued
// for the others. However many students send at
// their budget, together they make the server send one student less than
// the budget a second, and at most one burst at once. The program's own
// client reads relayed lines at 200 KiB/s and more (unbroken 60,000-letter
// lines, its slowest kind; 0.5 to 1.7 MiB/s for lines people type:
// bench_chat_client_window, docs/chat-protocol.md), so it never falls
// behind for what others send. In a full class of 54 a chat line of 200
// letters spends some 11 KB, one of 200 Chinese characters 78 KB, a join
// 150 KB: a burst holds six renames or a long pasted text, and the whole
// class at its budget sends 3.5 MB/s, inside a 100 Mbit/s network.
inline constexpr long long kRelayBytesPerSecond = 64LL * 1024;
inline constexpr long long kRelayBurstBytes = 1024LL * 1024;
// What the server holds unsent for one student: past it the student, who is
// not reading, is dropped. Four bursts, so a reader stays well inside it.
inline constexpr long long kMaxUnsentBytes = 4LL * 1024 * 1024;
// The reading budget: what reading and handling one student's messages may
// cost the teacher's machine. Every message a student sends pays from it,
// whatever it is and whether or not the server answers it, counted in bytes
// read: its own bytes and kMessageReadCost more (handing one message over
// costs the server about as much as framing 64 bytes of a long one), and a
// look-up in the register of students ("studentid", "newstudentid")
// kLookupReadCost more (a query costs as much as framing some 16 KiB: some
// 80 us against 0.4 us for a short message, bench_chat_streams). Past it
// the server reads nothing more from that student until the budget is back
// at empty, for at least HoldingBudget::kMinHoldMs, as the drawing budget does.
// What an honest student's ordinary use spends of it: a join (its "Nick",
// "Ip" and the board's fill at once) some 250; the log-in to a test
// ("studentid") and a registration ("newstudentid") 16.1 KiB each; a typed
// line a few hundred; a pen tablet's 200 strokes a second (at most 34 bytes
// each) 20 KB a second; a pasted 64 KiB line 64 KiB; a board post (two
// parts of 2,000 characters at 7 bytes) 28 KB, at most six a minute. A
// student who draws with a pen throughout and pastes a long line every 5 s
// spends 33 KB a second, a quarter of the rate, and the burst holds a join,
// both log-in messages, a pasted line and a post at once, twice over: she
// is never held by it. Four scripts streaming any message, each told and
// closed once the read-ahead is full and joining again a second later, cost
// the server 3 to 5 % of a core, against 95 to 99 % before (bench_chat_streams);
// what a script spent stays in its allowance, so rejoining gains nothing.
inline constexpr long long kReadBytesPerSecond = 128LL * 1024;
inline constexpr long long kReadBurstBytes = 256LL * 1024;
inline constexpr long long kMessageReadCost = 64;
inline constexpr long long kLookupReadCost = 16LL * 1024;
// While a student's relay budget is spent, only what it pays for waits: her
// lines, renames, "closed;" and her requests for the list and an address
// wait, in the order sent, until the budget is back at empty; a log-in or a
// registration waits only while a rename she sent before it waits, so the
// register takes the name she gave. Her drawing, test answers, board posts
// and board requests (the board budget puts them aside on its own) and the rest go on
// being read and handled at once (server::Intake says why their order does
// not matter). She is told when a line waits a second or more, and again,
// at most every 5 s (Intake::kRetellMs), when a later line waits longer,
// with the time of her newest waiting line. So a pen is never held back by
// its own long lines: a pasted 64 KiB line to a full class holds her next
// lines for 38 s (3.4 MiB, 54 copies, from a full relay budget) or 54 s
// (from an empty one), while her strokes reach the teacher as she draws
// them.
//
// What the server takes in, unread, from one student: the messages that
// wait, counted by the memory they take (their text, an index entry of 8
// bytes each and the room their stores have grown to, at most half again
// what they hold), and, while a budget holds its reading, what arrives
// meanwhile, together at most kMaxUnreadBytes. An 8-byte "relist" so kept
// costs 16 bytes, not the 75 of a byte array of its own in a list. Taking
// in what a held student sends lets one that hangs up be seen to have gone
// (the end of its stream comes after its bytes) and be gone at once, the
// rest dropped, rather than worked through at its budget for minutes; a
// student that sent less has its end taken in, one that sends more is
// closed, told why, and gone as well. So the bound need only hold, with
// room to spare, what the program's own client may leave unread. The
// longest wait an honest student meets is her own pasted lines: the case
// of five 64 KiB lines pasted 5 s apart to a full class while drawing at
// 200 strokes a second keeps four lines (256 KiB) waiting at most and goes
// out over 254 s, while she types a line a second (50 KB over the wait);
// her pen and posts are not held: 0.3 MiB of text, at most 0.45 MiB as
// kept. 1 MiB leaves room for eight more pasted lines in that wait; a
// student who pastes many long lines faster than the class is sent one a
// minute is told why and closed, as a script that pastes without end is.
// The drawing budget holds only a pen far past a hand's pace.
inline constexpr long long kMaxUnreadBytes = 1024LL * 1024;
// What a class of 54 held at that bound makes the server hold: for each
// student 1 MiB, and her socket's read buffer (64 KiB), a message's
// unfinished tail (64 KiB) and one turn's messages cut and not yet handed
// over: 72 MiB at most. Measured: 54 scripts from one address, each
// spending its relay budget with one 60 KB line and then streaming
// "relist" at 95 % of its reading budget while reading what it is sent,
// grew the engine by 55 MiB at its peak before the last was closed at the
// bound, 30 s in (bench_chat_memory BM_ClassOfWaitingRequests, VmHWM; 8
// cores at a load of 27); before the memory was counted, 574 MB. Apart
// from it, what the server holds unsent for students who stop reading is
// bound by kMaxUnsentBytes each. When all of such a class hangs up at once
// it is gone within a second on an idle machine (bench_chat_memory).
inline constexpr long long kClassHeldBytes = 72LL * 1024 * 1024;
// The chat panes of both windows keep their newest lines, the oldest going
// whole: at most this many lines, more than a lesson's chat, and this many
// characters, so a pane of the longest lines a student may send (64 KiB)
// holds some 2 MB of text, not 128 MB (past it the pane keeps three
// quarters of it).
inline constexpr int kMaxPaneLines = 1000;
inline constexpr int kMaxPaneCharacters = 1024 * 1024;

// Reconnecting buys nothing. What a student has spent of the bounds above
// (its relay budget, which pays for the refusals it is told too, its board
// budget, its renames, its board posts and boards) stays with its
// address for this long after its connection ends, under the name it left
// with, and a join under that name from that address goes on with it. A
// minute: the longest any of those bounds remembers, so connections opened
// one after another under one name get no more in a minute than as many held
// open side by side, and a class that drops and joins again (a network blip)
// goes on where it was, each student with what she spent and nobody else's.
inline constexpr int kAllowanceKeptMs = 60 * 1000;
// New names from one address start afresh this many at once: a whole class
// behind one router (a school's) arriving together; then this many a
// minute. Past it a new name still joins and chats, on the allowance that
// such joins from the address left (the most spent), so a script joining
// under ever new names gets no more than its connections side by side and
// this pace, and never touches what its classmates left under their names.
inline constexpr int kNewNameBurst = kPlaces;
inline constexpr int kNewNamesPerMinute = kPlaces;
// Connections one address may open that end without joining: this many at
// once, then this many a minute. A connection gives its place in this count
// back when it joins, so only a connection that never joins spends it, and
// a class that drops and joins again never does. One that comes past it is
// still taken in while the class has a place (it may be a classmate's), but
// must join within kPacedJoinMs, where the program's client joins as soon as
// it is connected; a script's connect-and-drop loop then costs the teacher's
// machine little (docs/chat-protocol.md gives the figure). Past the pace the
// teacher is told once a minute, and the connection why it was closed.
inline constexpr int kConnectionBurst = kPlaces;
inline constexpr int kConnectionsPerMinute = kPlaces;
// 5 s: a Nick lost on a bad link and sent again twice still comes in time.
inline constexpr int kPacedJoinMs = 5000;

} // namespace chat::protocol
