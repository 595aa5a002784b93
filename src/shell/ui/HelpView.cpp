/*
 * Loads one RTF help file into a text view through the RTF reader, falling back to a one-line
 * message when the file is absent or unreadable.
 */
#include "shell/ui/HelpView.h"

#include "platform/rtf/RtfReader.h"

#include <QFileInfo>
#include <QTextEdit>

namespace shell {

void showHelpFile(QTextEdit* view, const QString& path)
{
    if (!view)
        return;
    view->clear();
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo::exists(path)) {
        view->setPlainText(QStringLiteral("The help file \"%1\" is missing.").arg(name));
        return;
    }
    QString error;
    if (!platform::rtf::RtfReader::readFile(path, view->document(), &error))
        view->setPlainText(QStringLiteral("The help file \"%1\" could not be read: %2.").arg(name, error));
    // Every outcome ends with the cursor at the start, so the view shows the top.
    view->moveCursor(QTextCursor::Start);
}

} // namespace shell
