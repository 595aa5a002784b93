/*
 * Checks that dropLastCodeItem takes off exactly the final colon-ended item and reports it, while
 * a single item, an empty buffer or a bare colon stays and gives false.
 */
#include "input/CodeItems.h"

#include <QString>
#include <gtest/gtest.h>

TEST(CodeItemsTest, DropsExactlyTheLastItem)
{
    struct Case {
        const char* before;
        const char* after;
        bool dropped;
    };
    for (const Case& c : {Case{"1:2:", "1:", true}, Case{"1:", "1:", false}, Case{"", "", false},
                          Case{"-27073: \x02word:", "-27073:", true}, Case{":", ":", false}}) {
        QString buffer = c.before;
        EXPECT_EQ(input::dropLastCodeItem(buffer), c.dropped) << c.before;
        EXPECT_EQ(buffer, c.after) << c.before;
    }
}
