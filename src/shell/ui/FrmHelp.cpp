/*
 * Builds the standalone help window. A menu bar's File > Return item unloads the window, and below
 * it a read-only text view fills the window. showFile loads help files into that view through
 * showHelpFile, and onLoad centres the window when it is loaded.
 */
#include "shell/ui/FrmHelp.h"

#include "platform/ui/AppContext.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/ui/FrmHelpControls.h"
#include "shell/ui/HelpView.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace shell {

FrmHelp::FrmHelp(platform::AppContext& context) : windows::HelpWindow(context), m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("FrmHelp"));
    setWindowTitle(QStringLiteral("Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("File"));
    QAction* exit = file->addAction(QStringLiteral("Return"));
    exit->setObjectName(QStringLiteral("Exit"));
    // Return asks the shared window registry to unload this window.
    connect(exit, &QAction::triggered, this, [this] { this->context().windows->unload(this); });
    layout->setMenuBar(menu);
    // The view follows the window's size; a window made tiny leaves it empty,
    // never at a negative size.
    m_ui->r1 = new QTextEdit(this);
    m_ui->r1->setObjectName(QStringLiteral("r1"));
    m_ui->r1->setReadOnly(true);
    layout->addWidget(m_ui->r1);
    // The starting size is given in twips, 10035 by 8430, and converted to pixels against this
    // window.
    resize(platform::twipsToPixels(this, 10035), platform::twipsToPixels(this, 8430));
}

FrmHelp::~FrmHelp() = default;

void FrmHelp::onLoad()
{
    // Centres on the primary screen's available area, which leaves out task bars; with no primary
    // screen the window keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void FrmHelp::showFile(const QString& path)
{
    showHelpFile(m_ui->r1, path);
}

} // namespace shell
