#pragma once

#include <QString>

class QTextEdit;

namespace shell {

// Shows one rich text help file in a view, replacing what it showed. A file
// that is missing or not rich text leaves the view with one line saying so.
void showHelpFile(QTextEdit* view, const QString& path);

} // namespace shell
