#pragma once

// What tells the two chat windows' chat tabs apart: each window's design
// names and captions the buttons its own way and shows the candidate line
// in its own place.
namespace chat::common {

// A button as a window's design names and captions it.
struct ButtonDesign {
    const char* name;
    const char* caption;
};

// The three buttons under a chat tab's boxes.
struct ChatButtons {
    ButtonDesign send;
    ButtonDesign clearInput;
    ButtonDesign clearChat;
};

// Where a chat tab shows the candidate line of its pinyin box: a strip above
// the conversation that takes the window's label colours (the student's
// window), or a plain line under it (the teacher's).
enum class CandidateLine { StripAbove, LineBelow };

} // namespace chat::common
