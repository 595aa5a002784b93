/*
 * Turns stored subjects and replies into BoardPost values in stored order, one post per row.
 */
#include "chat/classroom/BoardPosts.h"

namespace chat::classroom {

std::vector<common::BoardPost> postsOf(const std::vector<Subject>& subjects)
{
    std::vector<common::BoardPost> posts;
    posts.reserve(subjects.size());
    for (const Subject& s : subjects)
        posts.push_back({s.id, 0, s.heading, s.message});
    return posts;
}

std::vector<common::BoardPost> postsOf(const std::vector<Reply>& replies)
{
    std::vector<common::BoardPost> posts;
    posts.reserve(replies.size());
    for (const Reply& r : replies)
        posts.push_back({r.id, r.subjectId, r.heading, r.message});
    return posts;
}

} // namespace chat::classroom
