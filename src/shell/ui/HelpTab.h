#pragma once

#include <QWidget>
#include <memory>

class QTreeWidgetItem;

namespace shell {

// The "Help" tab: the frame "Topics" with the topic tree and the view that
// shows a help text of the program folder.
class HelpTab : public QWidget {
    Q_OBJECT
public:
    explicit HelpTab(QWidget* parent = nullptr);
    ~HelpTab() override;

    // The folder the help files are read from.
    void setProgramFolder(const QString& folder) { m_folder = folder; }

    // Builds the topic tree, every group opened.
    void buildTree();
    // Shows one rich text file (a full path).
    void showFile(const QString& path);
    // A click on a node: a topic shows its file; the root and groups nothing.
    void nodeClick(QTreeWidgetItem* node);

private:
    struct Controls;

    std::unique_ptr<Controls> m_ui;
    QString m_folder;
};

} // namespace shell
