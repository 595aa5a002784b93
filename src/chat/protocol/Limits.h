#pragma once

// The numbers both chat ends hold to. The server enforces them on what
// students send; the windows offer no more than they allow.
namespace chat::protocol {

// The widest pen the drawing pads offer: a wider width is set back to it.
inline constexpr int kMaxPenWidth = 20;

// Places in a class: one per row of the teacher's test panel.
inline constexpr int kPlaces = 54;

// A registration ("newstudentid") as the register of students keeps it, in
// characters: the registration window's boxes stop there and the register
// refuses longer values. A nickname holds no more anywhere.
inline constexpr int kMaxStudentName = 100;
inline constexpr int kMaxNickLength = 40;
inline constexpr int kMaxCountryLength = 60;
inline constexpr int kMaxClassLength = 40;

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
// A student may post this many times a minute, counted per connection, so a
// rename starts no new count.
inline constexpr int kMaxBoardPostsPerMinute = 6;
// One whole board per connection per this many milliseconds: a request in
// between is answered when the interval ends (one waits, more are dropped).
// A board may be 2 MiB, so a student asking in a loop can make the server
// send no more than about 0.7 MiB a second; the client asks only when it
// connects and on "Refresh Message Board".
inline constexpr int kBoardRequestIntervalMs = 3000;
// One board message as it travels ("msgarray1", "msgarray2"): the server
// sends the newest rows that fit, the client reads no longer one. Both
// together stay well inside what the server queues for one student.
inline constexpr long long kMaxBoardMessageBytes = 1024LL * 1024;

} // namespace chat::protocol
