/*
 * Makes the page's read-only text boxes and fills the pinyin and translation boxes from a
 * PageTranslator.
 */
#include "translator/ui/PageLines.h"

#include "translator/PageTranslator.h"

#include <QLineEdit>

namespace translator {

QLineEdit* makePageLine(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    return box;
}

// The cursor goes back to 0 so that a line longer than its box shows from its start.
void showPageLines(const PageTranslator& translator, QLineEdit* pinyin, QLineEdit* translations)
{
    pinyin->setText(translator.pinyinLine());
    pinyin->setCursorPosition(0);
    translations->setText(translator.translationLine());
    translations->setCursorPosition(0);
}

} // namespace translator
