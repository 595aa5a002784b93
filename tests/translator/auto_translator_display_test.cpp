// The auto translator on a real X display: a second program offers text on
// the desktop's clipboard and the window reads it. The picture is kept for a
// person to look at.
#include "AutoTranslatorFixture.h"
#include "platform/QtClipboardBackend.h"
#include "support/WindowShots.h"
#include "translator/PageTranslator.h"
#include "translator/ui/TilePageView.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using autotranslatorfixture::bar;
using autotranslatorfixture::caption;
using autotranslatorfixture::line;
using autotranslatorfixture::page;

// Runs only on an X display, because the helper program has to share the desktop clipboard with
// this process.
TEST(AutoTranslatorDisplayTest, ReadsWhatAnotherProgramCopies)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display shared with another program";
    // Uses the Qt clipboard backend, so the window polls the real desktop clipboard rather than a
    // fake one.
    autotranslatorfixture::Program program(std::make_unique<platform::QtClipboardBackend>());
    translator::frmkina& w = program.window();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // The translation line changing is the sign that the window has read a copied text.
    QSignalSpy lines(line(w, "TxtTranslPage"), &QLineEdit::textChanged);
    QProcess owner;
    // The helper offers its argument on the clipboard and prints "ready", which the test waits
    // for.
    owner.start(QStringLiteral(VELMORA_CLIPBOARD_OWNER), {QStringLiteral("中文大人好一二三四五六七八九十中国")});
    ASSERT_TRUE(owner.waitForStarted(5000));
    ASSERT_TRUE(owner.waitForReadyRead(10000));
    EXPECT_EQ(owner.readLine().trimmed(), "ready");

    ASSERT_TRUE(lines.wait(10000));
    const translator::PageTranslator* t = w.translator();
    ASSERT_NE(t, nullptr);
    // The text has 5 + 10 + 2 = 17 characters, so the page has 17 tiles, and the first word, 中文,
    // is marked.
    EXPECT_EQ(t->page().size(), 17);
    EXPECT_EQ(translatorfixture::marked(t->page()), "中文");
    EXPECT_EQ(line(w, "Txtpinyin")->text(), "Zhong1 wen2");
    ASSERT_FALSE(program.voice->spoken.isEmpty());
    EXPECT_EQ(program.voice->spoken.last().text, "中文");
    const QString shots = QStringLiteral(VELMORA_BUILD_TREE "/tests/screenshots");
    QDir().mkpath(shots);
    // The predicate ties the picture to the pinyin line showing the first word's reading.
    const QImage read =
        testsupport::shotWhen(w, [&](const QImage&) { return line(w, "Txtpinyin")->text() == "Zhong1 wen2"; });
    EXPECT_TRUE(read.save(QDir(shots).filePath(QStringLiteral("auto-translator.png"))));

    // A page of three rows shows its bar; the label under the mouse is red.
    QString rows;
    // The text gives exactly three full rows of tiles, which is enough to show the bar.
    for (int i = 0; i < 3 * page(w)->tilesPerRow(); ++i)
        rows += QStringLiteral("大");
    // With polling off, the text is read only by the "Paste page" click, not by the timer.
    w.setClipboardPoll(false);
    QGuiApplication::clipboard()->setText(rows);
    ASSERT_TRUE(program.clipboard.current().has_value());
    QTest::mouseClick(caption(w, "CmdBuild"), Qt::LeftButton);
    EXPECT_EQ(w.translator()->page().size(), rows.size());
    EXPECT_TRUE(bar(w)->isVisible());
    // The X server reports the pointer's move later.
    QLabel* speakAll = caption(w, "CmdSpeakAll");
    QTest::mouseMove(speakAll, QPoint(10, 5));
    // The colour is compared after each shot, because the pointer's move reaches the label late.
    auto red = [&] { return speakAll->palette().color(QPalette::WindowText) == QColor(Qt::red); };
    const QImage hovered = testsupport::shotWhen(w, [&](const QImage&) { return red(); });
    EXPECT_TRUE(red());
    EXPECT_TRUE(hovered.save(QDir(shots).filePath(QStringLiteral("auto-translator-three-rows.png"))));

    // Asks the helper to quit and closes its input so that it can exit.
    owner.write("quit\n");
    owner.closeWriteChannel();
    EXPECT_TRUE(owner.waitForFinished(5000));

    // Another program that offers only rich text: "Paste page" reads it.
    QProcess richOnly;
    // The empty first argument means the helper offers no plain text, only the rich text in its
    // second argument.
    richOnly.start(QStringLiteral(VELMORA_CLIPBOARD_OWNER),
                   {QString(), QStringLiteral("{\\rtf1\\ansi\\uc2\\u20013\\'3f\\'3f\\u25991\\'3f\\'3f}")});
    ASSERT_TRUE(richOnly.waitForStarted(5000));
    ASSERT_TRUE(richOnly.waitForReadyRead(10000));
    EXPECT_EQ(richOnly.readLine().trimmed(), "ready");
    // Waits until the desktop clipboard offers text/rtf before the test checks that
    // Clipboard::current() has nothing.
    ASSERT_TRUE(QTest::qWaitFor([] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasFormat("text/rtf");
    }));
    EXPECT_FALSE(program.clipboard.current().has_value());
    QTest::mouseClick(caption(w, "CmdBuild"), Qt::LeftButton);
    // The rich text alone must give two tiles, read as 中文.
    EXPECT_EQ(w.translator()->page().size(), 2);
    EXPECT_EQ(QString(w.translator()->page().captionAt(0)) + w.translator()->page().captionAt(1), "中文");
    richOnly.write("quit\n");
    richOnly.closeWriteChannel();
    EXPECT_TRUE(richOnly.waitForFinished(5000));
}
