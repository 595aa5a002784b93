#pragma once

// The program's main window in a temporary program folder, with a fake tray
// icon and the desktop's link opener recording what it is asked to open.
#include "platform/ExternalLinks.h"
#include "platform/ui/TrayIcon.h"
#include "shell/ui/omvandling.h"
#include "support/FakeTrayIcon.h"
#include "support/ProgramFixture.h"

#include <QList>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrl>

namespace testsupport {

struct MainWindowFixture : ProgramFixture {
    explicit MainWindowFixture(bool trayAvailable = true)
    {
        platform::trayIconFactory() = [this, trayAvailable] {
            auto icon = std::make_unique<FakeTrayIcon>(trayAvailable);
            tray = icon.get();
            return std::unique_ptr<platform::TrayIcon>(std::move(icon));
        };
        platform::externalLinkOpener() = [this](const QUrl& url) {
            opened << url;
            return true;
        };
    }
    ~MainWindowFixture()
    {
        windows.unloadAll();
        platform::trayIconFactory() = nullptr;
        platform::externalLinkOpener() = nullptr;
    }

    // The main window, loaded and shown.
    shell::omvandling& main()
    {
        shell::omvandling& w = windows.get<shell::omvandling>();
        w.show();
        return w;
    }

    FakeTrayIcon* tray = nullptr;
    QList<QUrl> opened;
};

inline QString helpText(const QTextEdit* view)
{
    return view->toPlainText();
}

inline QTreeWidgetItem* node(QTreeWidget* tree, const QString& text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace testsupport
