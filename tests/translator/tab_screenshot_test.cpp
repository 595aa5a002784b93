// The "Translator" tab on a real X display while a page is being read, saved
// as a picture for a person to look at, with a check that the marked word is
// drawn red among the page's other tiles.
#include "TranslatorFixture.h"
#include "platform/Clipboard.h"
#include "support/Controls.h"
#include "support/FakeClipboardBackend.h"
#include "support/FakeSpeechEngine.h"
#include "support/WindowShots.h"
#include "translator/ui/TilePageView.h"
#include "translator/ui/TranslatorTab.h"

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(TranslatorTabScreenshotTest, APageBeingRead)
{
    translatorfixture::Files files;
    testsupport::FakeSpeechEngine voice;
    auto* clipboard = new testsupport::FakeClipboardBackend;
    platform::Clipboard watcher{std::unique_ptr<platform::ClipboardBackend>(clipboard)};
    translator::TranslatorTab tab(&watcher);
    tab.resize(715, 540);
    tab.attach(voice, files.words.get(), files.characters.get(), files.lists.get());
    tab.setColors(QColor(0, 0, 128), QColor(255, 255, 0));
    tab.setChineseFamily(QStringLiteral("WenQuanYi Micro Hei"));
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));

    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("中文大人好阿大一二三四五六七八九十中国");
    clipboard->copy(text);
    auto click = [&tab](const char* name) { testsupport::control<QPushButton>(tab, name)->click(); };
    click("CmdBuild");
    click("CmdStartManual");
    emit voice.endStream(int(voice.spoken.size()));
    click("BtnForward");

    // The marked word (大人, tiles 2 and 3) is red; the reading whitened the others.
    const auto* page = testsupport::control<translator::TilePageView>(tab, "innerpict");
    auto count = [&](const QImage& shot, int tile, auto test) {
        const QRect r = page->tileRect(tile).translated(page->mapTo(&tab, QPoint(0, 0)));
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += test(QColor(shot.pixel(x, y))) ? 1 : 0;
        return n;
    };
    auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    auto white = [](const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
    const QImage shot = testsupport::shotWhen(tab, [&](const QImage& s) {
        return count(s, 2, red) > 20 && count(s, 3, red) > 20 && count(s, 30, white) > 20;
    });
    testsupport::savePicture(shot, "translator-tab.png");

    EXPECT_GT(count(shot, 2, red), 20);
    EXPECT_GT(count(shot, 3, red), 20);
    EXPECT_EQ(count(shot, 6, red), 0);
    EXPECT_GT(count(shot, 30, white), 20);
}
