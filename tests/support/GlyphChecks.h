#pragma once

// Whether text is drawn with real glyphs: laid out in a font with the
// fallbacks that fontconfig offers, no character comes out as the empty box
// of a missing glyph.

#include <QFont>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QTextLayout>

namespace testsupport {

// True when some character of `text` has no glyph in the font or in any of
// the fallbacks Qt found for it: glyph 0 (a font's missing glyph), or a glyph
// with nothing to draw (none of the characters asked about is a space).
inline bool hasMissingGlyph(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0 || raw.pathForGlyph(glyph).isEmpty())
                return true;
    }
    return false;
}

// The characters drawn without a glyph: whole blocks are laid out at once,
// and only a block with a missing glyph is looked at character by character.
inline QString charactersWithoutGlyph(const QString& characters, const QFont& font)
{
    constexpr qsizetype kBlock = 512;
    QString missing;
    for (qsizetype at = 0; at < characters.size(); at += kBlock) {
        const QString block = characters.mid(at, kBlock);
        if (!hasMissingGlyph(block, font))
            continue;
        for (QChar c : block)
            if (hasMissingGlyph(QString(c), font))
                missing += c;
    }
    return missing;
}

// The text boxes, panes and labels of a window whose font draws some
// character of `text` without a glyph: one line per box.
inline QStringList boxesWithoutGlyphs(const QWidget& root, const QString& text)
{
    QStringList out;
    for (QWidget* box : root.findChildren<QWidget*>()) {
        if (!qobject_cast<QTextEdit*>(box) && !qobject_cast<QPlainTextEdit*>(box) && !qobject_cast<QLineEdit*>(box)
            && !qobject_cast<QLabel*>(box))
            continue;
        const QString lacking = charactersWithoutGlyph(text, box->font());
        if (!lacking.isEmpty())
            out << box->objectName() + u' ' + box->font().family() + QStringLiteral(": ") + lacking;
    }
    return out;
}

} // namespace testsupport
