#pragma once

#include <QString>

namespace chat::server {

// Answers to the current test question, filled by the classroom's scoring.
class AnswerHandler {
public:
    enum class Kind { Pinyin, Chinese, Translation };
    virtual ~AnswerHandler() = default;
    // The Chinese answer is a CodeString.
    virtual void answer(int socket, Kind kind, const QString& answer) = 0;
};

} // namespace chat::server
