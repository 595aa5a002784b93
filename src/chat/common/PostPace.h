#pragma once

#include "chat/pacing/TimeWindow.h"

#include <QString>

#include <functional>

namespace chat::common {

// A student's own board posts, held against the server's rate
// (protocol::kMaxBoardPostsPerMinute), so that a post past it is refused
// before it is sent and its draft stays in the boxes. The posts sent are
// counted over a little more than a minute (a post may reach the server
// later than the one sent a minute before it) and across reconnects, so no
// post goes out that the server would refuse for the rate. The teacher's
// posts have no rate.
class PostPace {
public:
    // The minute, and the slack for a post that reaches the server late.
    static constexpr qint64 kSpanMs = qint64{62} * 1000;

    // Milliseconds of a steady clock (the system's by default).
    using Clock = std::function<qint64()>;
    explicit PostPace(Clock clock = {});

    // Empty while a post may go now; otherwise what the student is told,
    // naming the button to press again.
    QString refusal(const QString& button) const;
    // A post went out.
    void posted();

private:
    Clock m_clock;
    pacing::TimeWindow m_sent{kSpanMs};
};

} // namespace chat::common
