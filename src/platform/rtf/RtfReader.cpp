/*
 * Turns rich text bytes into the content of a QTextDocument in one pass over the bytes. The Parser
 * keeps a stack of GroupState, one per open brace: each '{' pushes a copy of the current state and
 * each '}' pops it, so formatting set inside a group reverts when the group closes. Plain bytes
 * gather undecoded in m_bytes, are decoded into m_text with the current font's or the document's
 * code page, and m_text is inserted through a QTextCursor with the current character format.
 * Because insertion always uses the top state, text is flushed before any change of group,
 * formatting or paragraph. The font and colour tables fill m_fonts and m_colors, which charFormat
 * and codePage read for all later text.
 */
#include "platform/rtf/RtfReader.h"

#include "platform/CodePage.h"
#include "platform/Twips.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace platform::rtf {

namespace {

// What the bytes of the current group feed: the document text, nothing, the font table or the
// colour table.
enum class Destination { Text, Skip, FontTable, ColorTable };

// halfPoints is the size in half-points, so the default 24 gives 12 pt in charFormat; color 0 sets
// no foreground, and font -1 names no table entry.
struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int halfPoints = 24;
    int color = 0;
    int font = -1;
};

// All distances are in twips and are turned into pixels only in applyParagraph.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int leftIndent = 0; // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
};

struct GroupState {
    Destination destination = Destination::Text;
    CharState chars;
    ParaState para;
    int unicodeSkip = 1;
};

// codePage 0 means the font gives none and the document's code page is used.
struct Font {
    QString name;
    int codePage = 0;
};

// Words that open a destination whose text is not part of the document.
bool isSkippedDestination(const QByteArray& word)
{
    // Matched by exact, case-sensitive comparison against the whole control word.
    static const QList<QByteArray> words = {
        "stylesheet",
        "info",
        "pict",
        "object",
        "header",
        "headerl",
        "headerr",
        "headerf",
        "footer",
        "footerl",
        "footerr",
        "footerf",
        "footnote",
        "fldinst",
        "themedata",
        "colorschememapping",
        "latentstyles",
        "datastore",
        "xmlnstbl",
        "listtable",
        "listoverridetable",
        "rsidtbl",
        "generator",
        "filetbl",
        "revtbl",
        "bkmkstart",
        "bkmkend",
        "nonshppict",
        "author",
        "operator",
        "title",
        "subject",
        "keywords",
        "comment",
        "doccomm",
        "company",
        "pgdsctbl",
        "template",
        "userprops",
        "annotation",
        "atnid",
        "atnauthor",
        "private",
        "mmathPr",
        "panose",
        "falt",
        "fontemb",
        "fontfile",
        "blipuid",
        "sp",
        "shpinst",
    };
    return words.contains(word);
}

// Holds a reference to the input, so the data must outlive the Parser.
class Parser {
public:
    Parser(const QByteArray& data, QTextDocument* document) : m_data(data), m_cursor(document) {}

    void run()
    {
        // The root state is never popped by closeGroup, so state() always has an element even with
        // unbalanced braces.
        m_stack.append(GroupState{});
        const qsizetype n = m_data.size();
        while (m_pos < n) {
            const char c = m_data.at(m_pos);
            if (c == '{') {
                ++m_pos;
                openGroup();
            } else if (c == '}') {
                ++m_pos;
                closeGroup();
            } else if (c == '\\') {
                ++m_pos;
                controlSymbolOrWord();
            } else if (c == '\r' || c == '\n') {
                // Bare line breaks in the source are layout only, not text.
                ++m_pos;
            } else {
                ++m_pos;
                rawByte(c);
            }
        }
        // The last paragraph usually has no \par, so its text and block format are applied here.
        flushText();
        applyParagraph();
    }

private:
    GroupState& state() { return m_stack.last(); }

    void openGroup()
    {
        flushText();
        m_pendingSkip = 0;
        // The stack counts the root, so with kMaxDepth 200 a '{' at stack size 200 makes
        // m_overflow 1 instead of pushing; its matching '}' brings it back to 0 without popping,
        // and everything between is ignored.
        if (m_stack.size() >= RtfReader::kMaxDepth) {
            // Too deep to follow: read past the whole group as if skipped.
            ++m_overflow;
            return;
        }
        GroupState next = state();
        m_stack.append(next);
        // Lets \* be honoured only as the first control of the new group.
        m_groupStart = true;
    }

    void closeGroup()
    {
        m_groupStart = false;
        m_pendingSkip = 0;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        flushText();
        // A font entry not ended by ';' is stored when its group closes.
        if (state().destination == Destination::FontTable)
            finishFontEntry();
        // A stray '}' at the root leaves the root state in place.
        if (m_stack.size() > 1)
            m_stack.removeLast();
    }

    bool skipping() const { return m_overflow > 0 || m_stack.last().destination == Destination::Skip; }

    void controlSymbolOrWord()
    {
        if (m_pos >= m_data.size())
            return;
        const char c = m_data.at(m_pos);
        // The flag is read then cleared on every control symbol or word, so a \* after any other
        // control in the group is ignored.
        const bool wasGroupStart = m_groupStart;
        m_groupStart = false;
        if (!isLetter(c)) {
            ++m_pos;
            controlSymbol(c, wasGroupStart);
            return;
        }
        QByteArray word;
        // Only the first 32 letters form the word; the rest are consumed so they are not read as
        // text.
        while (m_pos < m_data.size() && isLetter(m_data.at(m_pos)) && word.size() < 32)
            word.append(m_data.at(m_pos++));
        while (m_pos < m_data.size() && isLetter(m_data.at(m_pos)))
            ++m_pos; // an over-long word is cut, not misread as text
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        // A '-' counts as a sign only when a digit follows it.
        if (m_pos < m_data.size() && m_data.at(m_pos) == '-' && m_pos + 1 < m_data.size()
            && isDigit(m_data.at(m_pos + 1))) {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_data.size() && isDigit(m_data.at(m_pos))) {
            // Digits past the tenth are consumed but dropped, and the result is clamped to int:
            // "\fs99999999999" gives 9999999999, clamped to 2147483647, which fs then caps to
            // 3276.
            if (digits < 10)
                param = param * 10 + (m_data.at(m_pos) - '0');
            ++digits;
            ++m_pos;
            hasParam = true;
        }
        if (negative)
            param = -param;
        // One space after a control word is its delimiter, not text.
        if (m_pos < m_data.size() && m_data.at(m_pos) == ' ')
            ++m_pos;
        controlWord(word, hasParam, static_cast<int>(qBound<long long>(-2147483647LL, param, 2147483647LL)),
                    wasGroupStart);
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    void controlSymbol(char c, bool atGroupStart)
    {
        switch (c) {
        case '*':
            // Marks the whole group skipped, flushing first so earlier text keeps its place.
            if (atGroupStart && m_overflow == 0) {
                flushText();
                state().destination = Destination::Skip;
            }
            return;
        case '\'': {
            // With fewer than two bytes left the reading ends at the end of the data.
            if (m_pos + 2 > m_data.size()) {
                m_pos = m_data.size();
                return;
            }
            bool ok = false;
            const int value = m_data.mid(m_pos, 2).toInt(&ok, 16);
            m_pos += 2;
            // A pair that is not hex is consumed and dropped; a decoded byte goes through rawByte
            // like a plain one, so it is decoded with the code page and can end table entries.
            if (ok)
                rawByte(static_cast<char>(value), true);
            return;
        }
        case '\\':
        case '{':
        case '}': rawByte(c); return;
        // Non-breaking space and non-breaking hyphen.
        case '~': text(QString(QChar(0x00A0))); return;
        case '_': text(QString(QChar(0x2011))); return;
        case '-': return; // optional hyphen
        case '\r':
        // A backslash before a line break is a paragraph break.
        case '\n': paragraph(); return;
        case '\t': text(QStringLiteral("\t")); return;
        default: return;
        }
    }

    void controlWord(const QByteArray& w, bool hasParam, int p, bool atGroupStart)
    {
        if (m_overflow > 0)
            return;
        // Destinations first: they decide what the group's text is.
        if (w == "fonttbl") {
            flushText();
            state().destination = Destination::FontTable;
            return;
        }
        if (w == "colortbl") {
            flushText();
            state().destination = Destination::ColorTable;
            m_colorOpen = false;
            return;
        }
        if (isSkippedDestination(w)) {
            flushText();
            state().destination = Destination::Skip;
            return;
        }
        if (w == "bin") {
            // Binary data: skipped by its length, whatever it holds.
            m_pos = qMin(m_data.size(), m_pos + qMax(0, p));
            return;
        }
        if (w == "uc") {
            state().unicodeSkip = qBound(0, p, 10);
            return;
        }
        if (w == "u") {
            m_pendingSkip = 0;
            unicodeChar(p);
            m_pendingSkip = state().unicodeSkip;
            return;
        }
        Q_UNUSED(atGroupStart);
        // A control word in a \uN fallback counts as one skipped character.
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }

        GroupState& g = state();
        if (g.destination == Destination::FontTable) {
            fontTableWord(w, hasParam, p);
            return;
        }
        if (g.destination == Destination::ColorTable) {
            colorTableWord(w, p);
            return;
        }
        if (g.destination == Destination::Skip)
            return;

        if (w == "ansicpg") {
            // Used for bytes whose font has no code page of its own.
            m_docCodePage = p;
            return;
        }
        if (w == "deff") {
            // Also gives the current group a font when none has been set yet.
            m_defaultFont = p;
            if (g.chars.font < 0)
                g.chars.font = p;
            return;
        }
        // Section, page and table row ends all become plain paragraph breaks, and a cell end
        // becomes a tab.
        if (w == "par" || w == "sect" || w == "page" || w == "row") {
            paragraph();
            return;
        }
        if (w == "line") {
            text(QString(QChar(QChar::LineSeparator)));
            return;
        }
        if (w == "tab" || w == "cell") {
            text(QStringLiteral("\t"));
            return;
        }
        if (w == "emdash") {
            text(QString(QChar(0x2014)));
            return;
        }
        if (w == "endash") {
            text(QString(QChar(0x2013)));
            return;
        }
        if (w == "bullet") {
            text(QString(QChar(0x2022)));
            return;
        }
        if (w == "lquote") {
            text(QString(QChar(0x2018)));
            return;
        }
        if (w == "rquote") {
            text(QString(QChar(0x2019)));
            return;
        }
        if (w == "ldblquote") {
            text(QString(QChar(0x201C)));
            return;
        }
        if (w == "rdblquote") {
            text(QString(QChar(0x201D)));
            return;
        }
        if (w == "emspace" || w == "enspace" || w == "qmspace") {
            text(QStringLiteral(" "));
            return;
        }

        CharState& ch = g.chars;
        // "\b" and "\b1" turn bold on, "\b0" turns it off.
        const bool on = !hasParam || p != 0;
        if (w == "plain") {
            // Resets every character property but keeps the document's default font.
            setChars(CharState{.font = m_defaultFont});
            return;
        }
        if (w == "b") {
            setChars([&](CharState& s) { s.bold = on; });
            return;
        }
        if (w == "i") {
            setChars([&](CharState& s) { s.italic = on; });
            return;
        }
        if (w == "ul") {
            setChars([&](CharState& s) { s.underline = on; });
            return;
        }
        if (w == "ulnone") {
            setChars([&](CharState& s) { s.underline = false; });
            return;
        }
        if (w == "strike") {
            setChars([&](CharState& s) { s.strike = on; });
            return;
        }
        if (w == "fs") {
            // \fs28 gives 14 pt; \fs0 or a bare \fs falls back to 24, and the cap keeps the point
            // size at most 1638.
            setChars([&](CharState& s) { s.halfPoints = hasParam && p > 0 ? qMin(p, 3276) : 24; });
            return;
        }
        if (w == "cf") {
            // A negative index becomes 0, which charFormat treats as no colour.
            setChars([&](CharState& s) { s.color = qMax(0, p); });
            return;
        }
        if (w == "f") {
            setChars([&](CharState& s) { s.font = p; });
            return;
        }
        Q_UNUSED(ch);

        ParaState& para = g.para;
        // Paragraph properties are read only when the paragraph ends, so the values current at its
        // \par are the ones applied.
        if (w == "pard") {
            para = ParaState{};
            return;
        }
        if (w == "ql") {
            para.align = Qt::AlignLeft;
            return;
        }
        if (w == "qc") {
            para.align = Qt::AlignHCenter;
            return;
        }
        if (w == "qr") {
            para.align = Qt::AlignRight;
            return;
        }
        if (w == "qj") {
            para.align = Qt::AlignJustify;
            return;
        }
        if (w == "li") {
            para.leftIndent = p;
            return;
        }
        if (w == "ri") {
            para.rightIndent = p;
            return;
        }
        if (w == "fi") {
            para.firstIndent = p;
            return;
        }
        if (w == "sb") {
            para.spaceBefore = p;
            return;
        }
        if (w == "sa") {
            para.spaceAfter = p;
            return;
        }
    }

    // Changes a copy, then stores it through the overload below so gathered text is flushed with
    // the old format first.
    template <class Change>
    void setChars(Change change)
    {
        CharState next = state().chars;
        change(next);
        setChars(next);
    }
    void setChars(const CharState& next)
    {
        flushText();
        state().chars = next;
    }

    void fontTableWord(const QByteArray& w, bool hasParam, int p)
    {
        // Only \f with a number starts a new entry, ending any open one; \fcharset and \cpg
        // describe the open entry.
        if (w == "f" && hasParam) {
            finishFontEntry();
            m_fontEntry = p;
            m_fontName.clear();
            m_fontCharset = -1;
        } else if (w == "fcharset") {
            m_fontCharset = p;
        } else if (w == "cpg") {
            m_fontCodePage = p;
        }
    }

    void finishFontEntry()
    {
        // With no open entry nothing is stored, so a ';' followed by the group's '}' stores the
        // entry once.
        if (m_fontEntry < 0)
            return;
        Font font;
        font.name = QString::fromLatin1(m_fontName).trimmed();
        if (font.name.endsWith(QLatin1Char(';')))
            font.name.chop(1);
        font.codePage =
            m_fontCodePage > 0 ? m_fontCodePage : (m_fontCharset >= 0 ? codePageForCharset(m_fontCharset) : 0);
        m_fonts.insert(m_fontEntry, font);
        m_fontEntry = -1;
        m_fontName.clear();
        m_fontCharset = -1;
        m_fontCodePage = 0;
    }

    void colorTableWord(const QByteArray& w, int p)
    {
        // Components are clamped to 0..255, and any of them marks the entry as having a colour.
        const int v = qBound(0, p, 255);
        if (w == "red") {
            m_color.setRed(v);
            m_colorOpen = true;
        } else if (w == "green") {
            m_color.setGreen(v);
            m_colorOpen = true;
        } else if (w == "blue") {
            m_color.setBlue(v);
            m_colorOpen = true;
        }
    }

    void rawByte(char c, bool escaped = false)
    {
        if (m_overflow > 0)
            return;
        GroupState& g = state();
        if (g.destination == Destination::Skip)
            return;
        // Font name bytes are kept only while an entry is open and only up to 256 bytes; ';' ends
        // the entry.
        if (g.destination == Destination::FontTable) {
            if (c == ';')
                finishFontEntry();
            else if (m_fontEntry >= 0 && m_fontName.size() < 256)
                m_fontName.append(c);
            return;
        }
        if (g.destination == Destination::ColorTable) {
            if (c == ';') {
                // Each ';' adds one entry, so list positions match \cfN:
                // "{\colortbl;\red255\green0\blue0;}" stores an invalid colour at 0 and red at 1.
                m_colors.append(m_colorOpen ? m_color : QColor());
                m_color = QColor(0, 0, 0);
                m_colorOpen = false;
            }
            return;
        }
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        Q_UNUSED(escaped);
        // Bytes stay undecoded until a flush so multibyte sequences of a code page are decoded
        // together.
        m_bytes.append(c);
    }

    void unicodeChar(int value)
    {
        // Decoded bytes are flushed first so they stay ahead of this character.
        if (skipping() || state().destination != Destination::Text)
            return;
        flushBytes();
        const int unit = value < 0 ? value + 65536 : value;
        m_text.append(QChar(static_cast<char16_t>(unit & 0xFFFF)));
    }

    void text(const QString& s)
    {
        if (skipping() || state().destination != Destination::Text)
            return;
        flushBytes();
        m_text.append(s);
    }

    int codePage() const
    {
        // Uses the font current at flush time; since setChars flushes before a font change, bytes
        // are decoded with the font they appeared under.
        const int font = m_stack.last().chars.font;
        const auto it = m_fonts.constFind(font);
        if (it != m_fonts.constEnd() && it->codePage > 0)
            return it->codePage;
        return m_docCodePage;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        m_text.append(decodeCodePage(m_bytes, codePage()));
        m_bytes.clear();
    }

    QTextCharFormat charFormat() const
    {
        const CharState& s = m_stack.last().chars;
        QTextCharFormat f;
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        f.setFontPointSize(s.halfPoints / 2.0);
        // Index 0, an index past the table, or an entry without components leaves the foreground
        // unset.
        if (s.color > 0 && s.color < m_colors.size() && m_colors.at(s.color).isValid())
            f.setForeground(m_colors.at(s.color));
        const auto it = m_fonts.constFind(s.font);
        if (it != m_fonts.constEnd() && !it->name.isEmpty())
            f.setFontFamilies({it->name});
        return f;
    }

    void flushText()
    {
        flushBytes();
        if (m_text.isEmpty())
            return;
        // Stray control characters of a damaged file are not shown.
        QString clean;
        clean.reserve(m_text.size());
        for (QChar ch : std::as_const(m_text))
            if (ch.unicode() >= 0x20 || ch == QLatin1Char('\t'))
                clean.append(ch);
        m_cursor.insertText(clean, charFormat());
        m_text.clear();
    }

    void applyParagraph()
    {
        // Sets the format of the block the cursor is in, the paragraph that is ending, from the
        // current paragraph state.
        const ParaState& p = m_stack.last().para;
        QTextBlockFormat f;
        f.setAlignment(p.align);
        f.setLeftMargin(platform::Twips::toPixels(p.leftIndent));
        f.setRightMargin(platform::Twips::toPixels(p.rightIndent));
        f.setTextIndent(platform::Twips::toPixels(p.firstIndent));
        f.setTopMargin(platform::Twips::toPixels(p.spaceBefore));
        f.setBottomMargin(platform::Twips::toPixels(p.spaceAfter));
        m_cursor.setBlockFormat(f);
    }

    void paragraph()
    {
        // Paragraph marks inside tables or skipped groups are ignored.
        if (skipping() || state().destination != Destination::Text)
            return;
        flushText();
        applyParagraph();
        // The new block starts with an empty block format; its own format is set when it ends.
        m_cursor.insertBlock(QTextBlockFormat(), charFormat());
    }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    QList<GroupState> m_stack;
    // Number of open groups past the depth cap; while above 0 all input except braces is ignored.
    int m_overflow = 0;
    bool m_groupStart = false;
    int m_pendingSkip = 0;

    QByteArray m_bytes;
    QString m_text;

    // Used until \ansicpg sets another.
    int m_docCodePage = 1252;
    int m_defaultFont = -1;
    QHash<int, Font> m_fonts;
    // Number of the font table entry being read, or -1 when none is open.
    int m_fontEntry = -1;
    QByteArray m_fontName;
    int m_fontCharset = -1;
    int m_fontCodePage = 0;

    QList<QColor> m_colors;
    // Gathers the components of the colour table entry being read.
    QColor m_color = QColor(0, 0, 0);
    bool m_colorOpen = false;
};

} // namespace

bool RtfReader::read(const QByteArray& data, QTextDocument* document, QString* error)
{
    if (!document)
        return false;
    qsizetype start = 0;
    // Leading spaces, tabs and line breaks before the header are allowed.
    while (start < data.size()
           && (data.at(start) == ' ' || data.at(start) == '\r' || data.at(start) == '\n' || data.at(start) == '\t'))
        ++start;
    // The document is cleared only after the header check, so non-rich data leaves it unchanged;
    // once the header matches the result is always true.
    if (data.mid(start, 5) != "{\\rtf") {
        if (error)
            *error = QStringLiteral("not a rich text file");
        return false;
    }
    document->clear();
    Parser parser(data, document);
    parser.run();
    return true;
}

bool RtfReader::readFile(const QString& path, QTextDocument* document, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Help texts are small; anything huge is not one of ours.
    constexpr qint64 Limit = qint64{16} * 1024 * 1024;
    if (file.size() > Limit) {
        if (error)
            *error = QStringLiteral("file too large");
        return false;
    }
    return read(file.readAll(), document, error);
}

} // namespace platform::rtf
