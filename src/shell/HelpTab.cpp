/*
 * Builds the help tab: a topic tree taking a third of the width and a read-only text view taking
 * two thirds. Each tree item stores its lookup key in its Qt::UserRole data. The key is the item's
 * text unless the topic gives another. showFile clears the view first and leaves it empty when the
 * file cannot be opened.
 */
#include "shell/HelpTab.h"

#include "platform/TwipsLayout.h"

#include <QFile>
#include <QHBoxLayout>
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
    HelpTree = new QTreeWidget(this);
    HelpTree->setObjectName(QStringLiteral("HelpTree"));
    HelpTree->setHeaderHidden(true);
    Rhelp = new QTextEdit(this);
    Rhelp->setObjectName(QStringLiteral("Rhelp"));
    Rhelp->setReadOnly(true);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(HelpTree, 1);
    layout->addWidget(Rhelp, 2);
}

void HelpTab::buildTree()
{
    // Groups and their topics in tree order; only the editor topic has a key that differs from its
    // text.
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
    // Clearing first lets the tree be rebuilt without doubling its items.
    HelpTree->clear();
    auto* root = new QTreeWidgetItem(HelpTree, {QStringLiteral("Help")});
    root->setData(0, Qt::UserRole, QStringLiteral("f R & D"));
    for (const Group& group : groups) {
        QTreeWidgetItem* groupItem = node(root, group.group);
        QTreeWidgetItem* last = nullptr;
        for (const Topic& topic : group.topics)
            last = node(groupItem, topic);
        // Scrolling to a group's last topic opens its ancestors. expandAll below then opens
        // anything still closed.
        if (last)
            HelpTree->scrollToItem(last); // opens every group on the way
    }
    HelpTree->expandAll();
}

void HelpTab::showFile(const QString& path)
{
    Rhelp->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    Rhelp->setPlainText(QString());
}

} // namespace shell
