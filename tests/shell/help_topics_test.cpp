/*
 * Checks shell::HelpTopics::fileFor against a table of topics and file names. Each listed topic
 * maps to its file, while group names, case variants such as "icons" or "English Search", a
 * UserRole text and the empty string all map to an empty name. A second pass checks that every
 * named file exists in the source tree's data folder.
 */
#include "shell/HelpTopics.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(HelpTopicsTest, EachTopicShowsItsFileAndNothingElseMatches)
{
    const std::pair<const char*, const char*> table[] = {
        {"Common information", "1.rtf"},
        {"Icons", "icons.rtf"},
        {"English search", "2.rtf"},
        {"Pinyin search", "3.rtf"},
        {"Radicals/strokes", "4.rtf"},
        {"How to use Auto Lookup", "11.rtf"},
        {"Chinese radicals", "10.rtf"},
        {"How to use Chinese Translator", "6.rtf"},
        {"Choose settings", "settings.rtf"},
        {"How to use Chinese editor", "13.rtf"},
        {"How to use Auto translator", "5.rtf"},
        {"Help", ""},
        {"Common help", ""},
        {"Dictionary", ""},
        {"Settings", ""},
        {"icons", ""},
        {"English Search", ""},
        {"How to use editor", ""},
        {"", ""},
    };
    for (const auto& [topic, file] : table)
        EXPECT_EQ(shell::HelpTopics::fileFor(QString::fromUtf8(topic)), QString::fromUtf8(file)) << topic;
    // Every file a topic names is shipped.
    const QDir data(QStringLiteral(VELMORA_SOURCE_TREE "/data"));
    for (const auto& [topic, file] : table)
        if (*file) {
            EXPECT_TRUE(data.exists(QString::fromUtf8(file))) << file;
        }
}
