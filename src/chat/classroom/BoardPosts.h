#pragma once

#include "chat/classroom/BoardStore.h"
#include "chat/common/BoardPost.h"

#include <vector>

namespace chat::classroom {

// The store's rows as the board's posts, in stored order.
std::vector<common::BoardPost> postsOf(const std::vector<Subject>& subjects);
std::vector<common::BoardPost> postsOf(const std::vector<Reply>& replies);

} // namespace chat::classroom
