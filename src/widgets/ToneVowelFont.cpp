/*
 * Decides for each font family whether it really draws every tone vowel; when it does not, puts
 * the first listed family that does in front, and chosenFont drops that added family again.
 */
#include "widgets/ToneVowelFont.h"

#include <QHash>
#include <QPainterPath>
#include <QRawFont>

namespace widgets {

namespace {

// Families tried, in order, for the vowels a chosen family lacks.
const char* const kToneFamilies[] = {"DejaVu Sans", "Noto Sans", "Liberation Sans", "FreeSans", "DejaVu Serif"};

bool drawsToneVowels(const QString& family)
{
    // One answer per family name, kept for the rest of the run.
    static QHash<QString, bool> known;
    if (const auto it = known.constFind(family); it != known.cend())
        return *it;
    QFont probe(family);
    // Without merging, a vowel the family lacks is not drawn from another font in its place.
    probe.setStyleStrategy(QFont::NoFontMerging);
    const QRawFont raw = QRawFont::fromFont(probe);
    bool all = raw.isValid();
    if (all) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(toneVowels());
        all = glyphs.size() == toneVowels().size();
        // Glyph 0 is the missing-glyph mark, and an empty path is a glyph that draws nothing.
        for (quint32 glyph : glyphs)
            all = all && glyph != 0 && !raw.pathForGlyph(glyph).isEmpty();
    }
    known.insert(family, all);
    return all;
}

} // namespace

const QString& toneVowels()
{
    static const QString all = QStringLiteral(u"āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜüăĕĭŏŭ"
                                              u"ĀÁǍÀĒÉĚÈĪÍǏÌŌÓǑÒŪÚǓÙǕǗǙǛÜĂĔĬŎŬ");
    return all;
}

QFont withToneVowels(QFont font)
{
    font = chosenFont(font);
    const QString family = font.family();
    if (drawsToneVowels(family))
        return font;
    for (const char* candidate : kToneFamilies) {
        const QString name = QString::fromLatin1(candidate);
        if (drawsToneVowels(name)) {
            font.setFamilies({name, family});
            return font;
        }
    }
    return font;
}

QFont chosenFont(QFont font)
{
    const QStringList families = font.families();
    // Only a front family added by withToneVowels is dropped, because a last family that draws the
    // vowels itself would never have got one.
    if (families.size() == 2 && !drawsToneVowels(families.last()))
        font.setFamily(families.last());
    return font;
}

} // namespace widgets
