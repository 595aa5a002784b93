#pragma once

#include <QWidget>

class QTextEdit;
class QTreeWidget;

namespace shell {

// The "Help" tab: the topic tree and the view that shows a help text.
class HelpTab : public QWidget {
    Q_OBJECT
public:
    explicit HelpTab(QWidget* parent = nullptr);

    // Builds the topic tree, every group opened.
    void buildTree();
    // Shows one rich text file of the program folder.
    void showFile(const QString& path);

    QTreeWidget* HelpTree;
    QTextEdit* Rhelp;
};

} // namespace shell
