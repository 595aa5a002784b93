#pragma once

class QLineEdit;
class QWidget;

// The pinyin and translation lines under a page of tiles, as both
// page-translator windows make and fill them.
namespace translator {

class PageTranslator;

// A read-only line with the design's name.
QLineEdit* makePageLine(const char* name, QWidget* parent);
// Shows the translator's two lines from their start.
void showPageLines(const PageTranslator& translator, QLineEdit* pinyin, QLineEdit* translations);

} // namespace translator
