/*
 * Lays out the Help tab: a Topics frame holds a topic tree on the left and a read-only rich text
 * view on the right, with a dictionary-source link below the frame. buildTree fills the tree from
 * a fixed table of groups and topics. A click on a node looks the node's shown text up in
 * HelpTopics. When a file name comes back, that file is joined to the folder given by
 * setProgramFolder (empty until set) and loaded through showHelpFile.
 */
#include "shell/ui/HelpTab.h"

#include "platform/ui/TwipsLayout.h"
#include "shell/HelpTopics.h"
#include "shell/ui/HelpTabControls.h"
#include "shell/ui/HelpView.h"
#include "widgets/PlacedHyperlink.h"

#include <QDir>
#include <QGroupBox>
#include <QTextEdit>
#include <QTreeWidget>

namespace shell {

namespace {

// One tree entry: the text shown and, when key is a non-empty string, a separate key stored in the
// item's user data.
struct Topic {
    const char* text;
    const char* key; // empty: the text is the key
};

// A group node and the topic nodes placed under it, in table order.
struct Group {
    Topic group;
    std::initializer_list<Topic> topics;
};

} // namespace

HelpTab::HelpTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("helpTab"));
    m_ui->FrameTopics = new QGroupBox(QStringLiteral("Topics"), this);
    m_ui->FrameTopics->setObjectName(QStringLiteral("FrameTopics"));
    platform::place(m_ui->FrameTopics, 120, 480, 10455, 7395);
    m_ui->HelpTree = new QTreeWidget(m_ui->FrameTopics);
    m_ui->HelpTree->setObjectName(QStringLiteral("HelpTree"));
    m_ui->HelpTree->setHeaderHidden(true);
    // Coordinates are twips inside the frame, so the tree starts 120 twips in from the frame's
    // left edge rather than the tab's.
    platform::place(m_ui->HelpTree, 120, 240, 3015, 6975);
    m_ui->Rhelp = new QTextEdit(m_ui->FrameTopics);
    m_ui->Rhelp->setObjectName(QStringLiteral("Rhelp"));
    m_ui->Rhelp->setReadOnly(true);
    // A rich text view keeps its own colours when the input boxes are coloured.
    m_ui->Rhelp->setProperty("velmoraRichText", true);
    platform::place(m_ui->Rhelp, 3240, 240, 7095, 6975);
    // Where the dictionary's words come from, under the frame's right end.
    QWidget* source = widgets::placeHyperlink(
        this, QStringLiteral("HyperLink1"),
        {QStringLiteral("Dictionary source: CC-CEDICT"), QStringLiteral("https://cc-cedict.org/")});
    // The link's right edge lands at 10575 twips, the frame's right edge (120 + 10455). Its top
    // lands at 7905, 30 twips below the frame's bottom (480 + 7395).
    source->move(platform::twipsToPixels(this, 10575) - source->width(), platform::twipsToPixels(this, 7905));
    connect(m_ui->HelpTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { nodeClick(item); });
}

HelpTab::~HelpTab() = default;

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
    // Each item stores its key under Qt::UserRole. "How to use Chinese editor" stores "How to use
    // editor", and every other entry stores its own text.
    auto node = [](QTreeWidgetItem* parent, const Topic& topic) {
        auto* item = new QTreeWidgetItem(parent, {QString::fromUtf8(topic.text)});
        const QString key = QString::fromUtf8(*topic.key ? topic.key : topic.text);
        item->setData(0, Qt::UserRole, key);
        return item;
    };
    // Clearing first keeps a second call from adding a second copy of the tree.
    m_ui->HelpTree->clear();
    auto* root = new QTreeWidgetItem(m_ui->HelpTree, {QStringLiteral("Help")});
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
    showHelpFile(m_ui->Rhelp, path);
}

void HelpTab::nodeClick(QTreeWidgetItem* node)
{
    // A null node is ignored.
    if (!node)
        return;
    // The file is looked up by the node's shown text, and an empty answer leaves the view showing
    // its last file. QDir joins the folder and the name with one separator: folder /opt/app and
    // file a.rtf give /opt/app/a.rtf.
    const QString file = HelpTopics::fileFor(node->text(0));
    if (!file.isEmpty())
        showFile(QDir(m_folder).filePath(file));
}

} // namespace shell
