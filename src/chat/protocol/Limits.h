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
// replies together) and this many bytes of post text; a post past either is
// refused. A student may post this many times a minute.
inline constexpr int kMaxBoardRows = 1000;
inline constexpr long long kMaxBoardBytes = 2LL * 1024 * 1024;
inline constexpr int kMaxBoardPostsPerMinute = 6;
// One board message as it travels ("msgarray1", "msgarray2"): the server
// sends the newest rows that fit, the client reads no longer one. Both
// together stay well inside what the server queues for one student.
inline constexpr long long kMaxBoardMessageBytes = 1024LL * 1024;

} // namespace chat::protocol
