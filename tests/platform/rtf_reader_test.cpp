/*
 * Feeds RTF byte strings to RtfReader::read and readFile and checks the resulting QTextDocument:
 * the text that control words, escapes, code pages and skipped destinations yield, the character
 * and paragraph formats they set, that a rejected input leaves the document as it was, that very
 * deep nesting still reads, and that each shipped help file reads without leaking markup. Formats
 * are checked through formatAt, which finds a word with QTextDocument::find and reads the format
 * inside it.
 */
#include "platform/rtf/RtfReader.h"
#include "support/QtTestMain.h"

#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using platform::rtf::RtfReader;

namespace {

// The character format at the first occurrence of `needle`.
QTextCharFormat formatAt(QTextDocument& doc, const QString& needle)
{
    // When the needle is absent, a default-constructed format comes back and all its properties
    // read as unset.
    const QTextCursor found = doc.find(needle);
    if (found.isNull())
        return {};
    QTextCursor c(&doc);
    // QTextCursor::charFormat gives the format of the character before the cursor. The cursor is
    // therefore placed one past the match's start, so for "bold" it reads the format of the "b"
    // itself and not of the space before it.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

} // namespace

class RtfReaderTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs an RTF input with the text expected once paragraph separators have become
    // newlines.
    void text_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs") << QByteArray("{\\rtf1\\ansi one\\par two\\par\nthree}")
                                    << QStringLiteral("one\ntwo\nthree");
        QTest::newRow("groups and escapes")
            << QByteArray("{\\rtf1 a{b}c \\{d\\} e\\\\f}") << QStringLiteral("abc {d} e\\f");
        QTest::newRow("unicode with fallback")
            << QByteArray("{\\rtf1\\uc1 \\u20013?\\u25991?!}") << QStringLiteral("中文!");
        QTest::newRow("negative unicode, hex fallback")
            << QByteArray("{\\rtf1\\uc2 \\u-27073\\'b0\\'a2x}") << QStringLiteral("阿x");
        QTest::newRow("uc0 keeps following text") << QByteArray("{\\rtf1\\uc0 \\u233 t}") << QStringLiteral("ét");
        QTest::newRow("fallback ends with group") << QByteArray("{\\rtf1{\\uc3 \\u233 ?}ab}") << QStringLiteral("éab");
        QTest::newRow("windows-1252 bytes")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'93q\\'94}") << QStringLiteral("café \u201Cq\u201D");
        // The font's \fcharset134 replaces the document's \ansicpg1252 for hex bytes written in
        // that font.
        QTest::newRow("gbk through font charset") << QByteArray(
            "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\f0 \\'d6\\'d0\\'ce\\'c4}")
                                                  << QStringLiteral("中文");
        QTest::newRow("big5 document code page")
            << QByteArray("{\\rtf1\\ansi\\ansicpg950 \\'a4\\'a4}") << QStringLiteral("中");
        QTest::newRow("skipped destinations")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                          "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}{\\*\\generator gen;}"
                          "{\\*\\unknownthing hidden}{\\pict\\pngblip 89504e47}visible}")
            << QStringLiteral("visible");
        // \bin4 takes the next four bytes as raw data even though they hold braces and a
        // backslash. The following brace then closes the \* group, which is dropped whole.
        QTest::newRow("binary data skipped by length")
            << QByteArray("{\\rtf1 a{\\*\\x\\bin4 }{\\}}b}") << QStringLiteral("ab");
        // \ldblquote and \rdblquote become curly quotes, \tab becomes a tab, \line becomes U+2028
        // and \~ becomes U+00A0.
        QTest::newRow("specials") << QByteArray("{\\rtf1 \\ldblquote x\\rdblquote\\tab y\\line z\\~w}")
                                  << QStringLiteral("\u201Cx\u201D\ty\u2028z\u00A0w");
        // A stray closing brace after the document group ends is passed over, and reading
        // continues, so "b" still appears.
        QTest::newRow("unbalanced closing brace") << QByteArray("{\\rtf1 a}}b") << QStringLiteral("ab");
        // Input that ends inside a hex escape keeps what came before it and still counts as a
        // successful read.
        QTest::newRow("cut off mid escape") << QByteArray("{\\rtf1 a\\'4") << QStringLiteral("a");
    }
    void text()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QTextDocument doc;
        QString error;
        QVERIFY2(RtfReader::read(rtf, &doc, &error), qPrintable(error));
        // toRawText keeps the U+2028, U+00A0 and block-separating U+2029 that toPlainText would
        // rewrite. Only the block separators are turned into newlines here, so the "specials" row
        // can still see the other two.
        QCOMPARE(doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), text);
    }

    void formats()
    {
        // \fs counts half-points, so \fs20 gives 10 pt and \fs36 gives 18 pt. \cf indexes the
        // colour table, whose empty first entry makes \cf1 red and \cf2 blue and leaves \cf0 as
        // the automatic colour.
        const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier New;}}"
                               "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                               "\\f0\\fs20 plain {\\b bold {\\i both} b2} \\i ital\\i0  "
                               "\\fs36 big \\fs20 \\cf1 red \\cf2 blue\\cf0  auto {\\ul under} \\f1 mono}";
        QTextDocument doc;
        QVERIFY(RtfReader::read(rtf, &doc));
        QCOMPARE(doc.toPlainText(), QStringLiteral("plain bold both b2 ital big red blue auto under mono"));

        QCOMPARE(formatAt(doc, "plain").fontWeight(), int(QFont::Normal));
        QCOMPARE(formatAt(doc, "plain").fontPointSize(), 10.0);
        QCOMPARE(formatAt(doc, "plain").fontFamilies().toStringList(), QStringList{"Arial"});
        QCOMPARE(formatAt(doc, "bold").fontWeight(), int(QFont::Bold));
        QVERIFY(!formatAt(doc, "bold").fontItalic());
        QCOMPARE(formatAt(doc, "both").fontWeight(), int(QFont::Bold));
        QVERIFY(formatAt(doc, "both").fontItalic());
        QVERIFY(!formatAt(doc, "b2").fontItalic()); // the group's end restores the state
        QCOMPARE(formatAt(doc, "ital").fontWeight(), int(QFont::Normal));
        QVERIFY(formatAt(doc, "ital").fontItalic());
        QCOMPARE(formatAt(doc, "big").fontPointSize(), 18.0);
        QCOMPARE(formatAt(doc, "red").foreground().color(), QColor(255, 0, 0));
        QCOMPARE(formatAt(doc, "blue").foreground().color(), QColor(0, 0, 255));
        // The automatic colour means no foreground property is set at all, rather than black.
        QVERIFY(!formatAt(doc, "auto").hasProperty(QTextFormat::ForegroundBrush));
        QVERIFY(formatAt(doc, "under").fontUnderline());
        QCOMPARE(formatAt(doc, "mono").fontFamilies().toStringList(), QStringList{"Courier New"});
    }

    void paragraphFormats()
    {
        QTextDocument doc;
        // \pard before each paragraph resets the previous paragraph's format. \li720 is in twips,
        // and 720 / 15 = 48 pixels at 96 dpi.
        QVERIFY(RtfReader::read("{\\rtf1\\pard\\qc Title\\par\\pard\\li720 indented\\par}", &doc));
        QCOMPARE(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(doc.begin().next().blockFormat().leftMargin(), 48.0);
    }

    void notRichText()
    {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("kept"));
        QString error;
        // A failed read must report a non-empty error and leave the document's earlier content
        // untouched; readFile on a file that does not exist must behave the same.
        QVERIFY(!RtfReader::read("just words", &doc, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(doc.toPlainText(), QStringLiteral("kept"));
        QVERIFY(!RtfReader::readFile(QDir::temp().filePath("no-such-help-file.rtf"), &doc, &error));
        QCOMPARE(doc.toPlainText(), QStringLiteral("kept"));
    }

    void deepNestingIsCapped()
    {
        // 100000 nested groups must still read successfully with the text around them kept; the
        // text inside them is not checked.
        QByteArray rtf = "{\\rtf1 a";
        rtf += QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + "b}";
        QTextDocument doc;
        QVERIFY(RtfReader::read(rtf, &doc));
        QVERIFY(doc.toPlainText().startsWith(QLatin1Char('a')));
        QVERIFY(doc.toPlainText().endsWith(QLatin1Char('b')));
    }

    // Every help text we ship reads cleanly: text, no leaked control words.
    void shippedHelpFiles()
    {
        const QDir data(QStringLiteral(VELMORA_SOURCE_TREE "/data"));
        const QStringList files = data.entryList({QStringLiteral("*.rtf")}, QDir::Files);
        // At least 14 help files must be found; on failure, the names that were found are printed.
        QVERIFY2(files.size() >= 14, qPrintable(files.join(',')));
        // A backslash followed by lowercase letters, or any brace, in the output counts as a
        // control word or group that leaked through.
        static const QRegularExpression leaked(QStringLiteral(R"(\\[a-z]+|[{}])"));
        for (const QString& name : files) {
            QTextDocument doc;
            QString error;
            QVERIFY2(RtfReader::readFile(data.filePath(name), &doc, &error), qPrintable(name + ": " + error));
            const QString text = doc.toPlainText();
            QVERIFY2(text.trimmed().size() > 100, qPrintable(name));
            QVERIFY2(!leaked.match(text).hasMatch(), qPrintable(name + ": " + leaked.match(text).captured()));
            // A U+FFFD in the output means some bytes could not be decoded in their code page.
            QVERIFY2(!text.contains(QChar::ReplacementCharacter), qPrintable(name));
        }
    }
};

// The .moc include below supplies the meta-object code for the Q_OBJECT test class declared in
// this file.
int main(int argc, char** argv)
{
    return testsupport::runQtTest<RtfReaderTest, QGuiApplication>(argc, argv);
}
#include "rtf_reader_test.moc"
