#pragma once

#include <QString>

// The help topics of the main window's "Help" tab and the rich text file each
// one shows. Node texts are matched exactly, letter case included.
namespace shell {

struct HelpTopics {
    // The file name for a topic node's text; empty for the root, the group
    // nodes and any other text.
    static QString fileFor(const QString& nodeText);
};

} // namespace shell
