/*
 * Maps a help topic's node text to its rich text file by a linear search of a fixed table,
 * comparing the whole text case-sensitively.
 */
#include "shell/HelpTopics.h"

namespace shell {

QString HelpTopics::fileFor(const QString& nodeText)
{
    static const struct {
        const char* topic;
        const char* file;
    } table[] = {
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
    };
    for (const auto& row : table)
        if (nodeText == QLatin1String(row.topic))
            return QString::fromLatin1(row.file);
    // No match gives an empty string, which is what the root, the group names and unknown texts
    // get.
    return {};
}

} // namespace shell
