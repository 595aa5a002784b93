#include "shell/ui/HelpTab.h"

#include "platform/ui/TwipsLayout.h"
#include "shell/HelpTopics.h"
#include "shell/ui/HelpView.h"

#include <QDir>
#include <QGroupBox>
#include <QTextEdit>
#include <QTreeWidget>

namespace shell {

namespace {

struct Topic {
    const char* text;
    const char* key; // empty: the text is the key
};

struct Group {
    Topic group;
    std::initializer_list<Topic> topics;
};

} // namespace

HelpTab::HelpTab(QWidget* parent) : QWidget(parent)
{
    FrameTopics = new QGroupBox(QStringLiteral("Topics"), this);
    FrameTopics->setObjectName(QStringLiteral("FrameTopics"));
    platform::place(FrameTopics, 120, 480, 10455, 7395);
    HelpTree = new QTreeWidget(FrameTopics);
    HelpTree->setObjectName(QStringLiteral("HelpTree"));
    HelpTree->setHeaderHidden(true);
    platform::place(HelpTree, 120, 240, 3015, 6975);
    Rhelp = new QTextEdit(FrameTopics);
    Rhelp->setObjectName(QStringLiteral("Rhelp"));
    Rhelp->setReadOnly(true);
    // A rich text view keeps its own colours when the input boxes are coloured.
    Rhelp->setProperty("velmoraRichText", true);
    platform::place(Rhelp, 3240, 240, 7095, 6975);
    connect(HelpTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { nodeClick(item); });
}

void HelpTab::buildTree()
{
    static const Group groups[] = {
        {{"Common help", ""}, {{"Common information", ""}}},
        {{"Dictionary", ""}, {{"Icons", ""}, {"English search", ""}, {"Pinyin search", ""}, {"Radicals/strokes", ""}}},
        {{"Auto Lookup", ""}, {{"How to use Auto Lookup", ""}}},
        {{"Translator", ""}, {{"How to use Chinese Translator", ""}}},
        {{"Radicals", ""}, {{"Chinese radicals", ""}}},
        {{"Chinese editor", ""}, {{"How to use Chinese editor", "How to use editor"}}},
        {{"Settings", ""}, {{"Choose settings", ""}}},
        {{"Auto translator", ""}, {{"How to use Auto translator", ""}}},
    };
    auto node = [](QTreeWidgetItem* parent, const Topic& topic) {
        auto* item = new QTreeWidgetItem(parent, {QString::fromUtf8(topic.text)});
        const QString key = QString::fromUtf8(*topic.key ? topic.key : topic.text);
        item->setData(0, Qt::UserRole, key);
        return item;
    };
    HelpTree->clear();
    auto* root = new QTreeWidgetItem(HelpTree, {QStringLiteral("Help")});
    root->setData(0, Qt::UserRole, QStringLiteral("f R & D"));
    root->setExpanded(true);
    for (const Group& group : groups) {
        QTreeWidgetItem* groupItem = node(root, group.group);
        // Making the last topic visible opens its group.
        groupItem->setExpanded(true);
        for (const Topic& topic : group.topics)
            node(groupItem, topic);
    }
}

void HelpTab::showFile(const QString& path)
{
    showHelpFile(Rhelp, path);
}

void HelpTab::nodeClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const QString file = HelpTopics::fileFor(node->text(0));
    if (!file.isEmpty())
        showFile(QDir(m_folder).filePath(file));
}

} // namespace shell
