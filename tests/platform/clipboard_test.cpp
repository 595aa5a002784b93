// The clipboard watcher: each new text reaches every consumer that is on, a
// consumer switched on or restored gets the text waiting, a secret is handed
// to nobody and never emptied, plain text gives a paste a rich text made from
// it that the page translator's paste reads back (and rich text offered
// alone goes to a paste as it came), and a huge copy costs
// nothing until a paste asks, and then no more than a page.
#include "platform/Clipboard.h"
#include "platform/ClipboardConsumer.h"
#include "platform/QtClipboardBackend.h"
#include "platform/rtf/RtfReader.h"
#include "support/FakeClipboardBackend.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <malloc.h>

using platform::Clipboard;
using platform::ClipboardConsumer;
using platform::ClipboardContent;
using namespace std::chrono_literals;

namespace {

// Headless when run by hand too: the test must never touch the desktop's clipboard.
const bool kHeadless = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// The texts a consumer was handed, in order.
struct Received {
    explicit Received(ClipboardConsumer& consumer)
    {
        QObject::connect(&consumer, &ClipboardConsumer::textArrived,
                         [this](const ClipboardContent& c) { texts << c.text; });
    }
    QStringList texts;
};

// Waits on the consumer's own signal until it has come `count` times in all.
bool waitFor(QSignalSpy& spy, int count)
{
    while (spy.count() < count && spy.wait(2000)) {}
    return spy.count() >= count;
}

// Bytes the program's heap holds now, small blocks and mapped ones alike.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

constexpr int kPage = 32767; // the tiles a page holds

struct Watcher {
    Watcher()
        : backend(new testsupport::FakeClipboardBackend)
        , clipboard(std::unique_ptr<platform::ClipboardBackend>(backend))
    {
    }
    testsupport::FakeClipboardBackend* backend;
    Clipboard clipboard;
};

// What the page translator's paste makes of rich text in the bare form: the
// text after "\uc2\", split at backslashes; every element "u" + a number
// from -32768 to 65535 is one UTF-16 code unit.
QString pastedText(const QByteArray& rtf)
{
    const qsizetype marker = rtf.indexOf("\\uc2\\");
    if (marker < 0)
        return QStringLiteral("<no marker>");
    QString text;
    for (const QByteArray& element : rtf.mid(marker + 5).split('\\')) {
        if (!element.startsWith('u'))
            continue;
        bool ok = false;
        const int n = element.mid(1).trimmed().toInt(&ok);
        if (ok && n >= -32768 && n <= 65535)
            text += QChar(char16_t(n < 0 ? n + 65536 : n));
    }
    return text;
}

} // namespace

TEST(Clipboard, EachNewTextReachesEveryConsumerThatIsOn)
{
    Watcher w;
    ClipboardConsumer lookup(w.clipboard, 50ms);
    ClipboardConsumer translator(w.clipboard, 200ms);
    ClipboardConsumer off(w.clipboard, 50ms);
    Received toLookup(lookup), toTranslator(translator), toOff(off);
    // The search empties the clipboard at once; the translator still gets the text.
    QObject::connect(&lookup, &ClipboardConsumer::textArrived, [&] { lookup.emptyClipboard(); });
    lookup.setEnabled(true);
    translator.setEnabled(true);
    EXPECT_EQ(lookup.interval(), 50ms);
    QSignalSpy looked(&lookup, &ClipboardConsumer::textArrived);
    QSignalSpy translated(&translator, &ClipboardConsumer::textArrived);

    w.backend->copy("水");
    ASSERT_TRUE(waitFor(looked, 1) && waitFor(translated, 1));
    EXPECT_EQ(toLookup.texts, QStringList{"水"});
    EXPECT_EQ(toTranslator.texts, QStringList{"水"});
    EXPECT_TRUE(toOff.texts.isEmpty());
    EXPECT_FALSE(off.hasWaiting());
    EXPECT_EQ(w.backend->clears, 1);
    EXPECT_FALSE(w.clipboard.current());

    // The same text copied again is a new text.
    w.backend->copy("水");
    ASSERT_TRUE(waitFor(looked, 2) && waitFor(translated, 2));
    EXPECT_EQ(toLookup.texts, (QStringList{"水", "水"}));
    EXPECT_EQ(toTranslator.texts, (QStringList{"水", "水"}));

    // Switched off, a consumer forgets what waited and is handed nothing.
    w.backend->copy("火");
    translator.setEnabled(false);
    EXPECT_FALSE(translator.hasWaiting());
    ASSERT_TRUE(waitFor(looked, 3));
    EXPECT_EQ(toLookup.texts.last(), "火");
    EXPECT_EQ(toTranslator.texts.size(), 2);
}

TEST(Clipboard, AConsumerSwitchedOnOrRestoredGetsTheTextWaiting)
{
    Watcher w;
    w.backend->copy("copied before"); // before the watcher's consumers were on
    ClipboardConsumer consumer(w.clipboard, 20ms);
    Received got(consumer);
    QSignalSpy arrived(&consumer, &ClipboardConsumer::textArrived);
    EXPECT_FALSE(consumer.hasWaiting());
    consumer.setEnabled(true);
    ASSERT_TRUE(arrived.wait(2000));
    EXPECT_EQ(got.texts, QStringList{"copied before"});

    // Its window comes back while the text is still there: handed over again.
    consumer.restored();
    ASSERT_TRUE(arrived.wait(2000));
    EXPECT_EQ(got.texts.size(), 2);

    // Nothing waits on an empty clipboard, or one holding no text.
    EXPECT_TRUE(consumer.emptyClipboard());
    consumer.restored();
    EXPECT_FALSE(consumer.hasWaiting());
    w.backend->copy(QString(), {{"image/png", "\x89PNG"}});
    consumer.setEnabled(false);
    consumer.setEnabled(true);
    EXPECT_FALSE(consumer.hasWaiting());
}

TEST(Clipboard, ASecretIsHandedToNobodyAndNeverEmptied)
{
    Watcher w;
    ClipboardConsumer consumer(w.clipboard, 20ms);
    consumer.setEnabled(true);
    w.backend->copy("hunter2", {{"x-kde-passwordManagerHint", "secret"}});
    EXPECT_TRUE(w.clipboard.holdsSecret());
    EXPECT_FALSE(w.clipboard.current());
    EXPECT_FALSE(consumer.hasWaiting());
    consumer.restored();
    EXPECT_FALSE(consumer.hasWaiting());
    EXPECT_FALSE(consumer.emptyClipboard());
    EXPECT_EQ(w.backend->clears, 0);
    EXPECT_EQ(w.backend->mimeData()->text(), "hunter2");

    // Another value of the hint marks nothing.
    w.backend->copy("shown", {{"x-kde-passwordManagerHint", "public"}});
    EXPECT_FALSE(w.clipboard.holdsSecret());
    EXPECT_TRUE(consumer.hasWaiting());
}

TEST(Clipboard, PlainTextComesWithARichTextMadeFromIt)
{
    Watcher w;
    const std::vector<QString> texts = {
        "中文", "Hello, world", "阿 = -27073", QString::fromUtf8("𠀋 beyond the plane"), "two\nlines{}\\",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        w.backend->copy(text);
        ASSERT_TRUE(w.clipboard.current());
        const QByteArray rtf = w.clipboard.richText(kPage).rtf;
        EXPECT_EQ(rtf, platform::bareRtfOf(text));
        EXPECT_EQ(pastedText(rtf), text);
        EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    }
    EXPECT_EQ(platform::bareRtfOf("中a"), "{\\rtf1\\ansi\\uc2\\u20013\\'3f\\'3f\\u97\\'3f\\'3f}");
    // Our own rich text reader reads it back too.
    QTextDocument document;
    ASSERT_TRUE(platform::rtf::RtfReader::read(platform::bareRtfOf("中文 text"), &document));
    EXPECT_EQ(document.toPlainText(), "中文 text");

    // Rich text the source program offered is handed on as it came.
    const QByteArray offered = "{\\rtf1\\ansi plain\\fs24\\plain\\fs24\\u20013 ?}";
    w.backend->copy("中", {{"text/rtf", offered}});
    EXPECT_EQ(w.clipboard.richText(kPage).rtf, offered);
    EXPECT_FALSE(w.clipboard.richText(kPage).cut);

    // Nothing to paste: no rich text at all.
    w.backend->copy(QString(), {{"image/png", "\x89PNG"}});
    EXPECT_TRUE(w.clipboard.richText(kPage).rtf.isEmpty());
}

TEST(Clipboard, RichTextOfferedWithoutPlainTextGoesToAPaste)
{
    Watcher w;
    const QByteArray offered = "{\\rtf1\\ansi\\uc2\\u20013\\'3f\\'3f\\u25991\\'3f\\'3f}";
    for (const char* format : {"text/rtf", "application/rtf", "text/richtext"}) {
        SCOPED_TRACE(format);
        w.backend->copy(QString(), {{format, offered}});
        // No text for the polls, but the paste reads the page.
        EXPECT_FALSE(w.clipboard.current());
        EXPECT_EQ(w.clipboard.richText(kPage).rtf, offered);
        EXPECT_EQ(pastedText(w.clipboard.richText(kPage).rtf), "中文");
    }
    // A secret offered as rich text alone goes to no paste either.
    w.backend->copy(QString(), {{"text/rtf", offered}, {"x-kde-passwordManagerHint", "secret"}});
    EXPECT_TRUE(w.clipboard.richText(kPage).rtf.isEmpty());
}

TEST(Clipboard, AHugeCopyCostsNothingUntilAPasteAsksAndThenNoMoreThanAPage)
{
    Watcher w;
    ClipboardConsumer lookup(w.clipboard, 50ms);
    ClipboardConsumer translator(w.clipboard, 200ms);
    const QString huge(20'000'000, QChar(u'中'));
    const QString hugeToo = huge + "!";
    constexpr qint64 kSmall = 1 << 20;

    // Every consumer off: another program's copy is not even read.
    const qint64 before = heapInUse();
    w.backend->copy(huge);
    EXPECT_LT(heapInUse() - before, kSmall);

    // Switched on, a consumer is handed the text, still with no rich text made.
    lookup.setEnabled(true);
    translator.setEnabled(true);
    EXPECT_TRUE(lookup.hasWaiting());
    EXPECT_TRUE(translator.hasWaiting());
    w.backend->copy(hugeToo);
    EXPECT_LT(heapInUse() - before, 2 * kSmall);

    // A paste asks: one page of it, and word that the rest was left out.
    const platform::ClipboardRichText rich = w.clipboard.richText(kPage);
    EXPECT_TRUE(rich.cut);
    EXPECT_EQ(pastedText(rich.rtf), huge.left(kPage));
    EXPECT_LT(rich.rtf.size(), 20 * kPage);
    // A text that fits is whole, and not cut.
    w.backend->copy(huge.left(kPage));
    EXPECT_FALSE(w.clipboard.richText(kPage).cut);
}

TEST(Clipboard, ATickWhileTheConsumerIsBusyStartsNothing)
{
    Watcher w;
    ClipboardConsumer consumer(w.clipboard, 10ms);
    QStringList order;
    int depth = 0;
    int deepest = 0;
    QObject::connect(&consumer, &ClipboardConsumer::textArrived, [&](const ClipboardContent& c) {
        deepest = std::max(deepest, ++depth);
        order << c.text;
        if (c.text == "first") {
            // A long search that lets events run: ticks pass, the new text waits.
            w.backend->copy("second");
            QTimer later;
            later.setSingleShot(true);
            QSignalSpy done(&later, &QTimer::timeout);
            later.start(100);
            done.wait(2000);
        }
        --depth;
    });
    consumer.setEnabled(true);
    QSignalSpy arrived(&consumer, &ClipboardConsumer::textArrived);
    w.backend->copy("first");
    waitFor(arrived, 2);
    EXPECT_EQ(order, (QStringList{"first", "second"}));
    EXPECT_EQ(deepest, 1);
}

TEST(Clipboard, TheDesktopClipboardThroughQt)
{
    Clipboard clipboard(std::make_unique<platform::QtClipboardBackend>());
    ClipboardConsumer consumer(clipboard, 20ms);
    consumer.setEnabled(true);
    QSignalSpy arrived(&consumer, &ClipboardConsumer::textArrived);
    QGuiApplication::clipboard()->setText("水果");
    ASSERT_TRUE(arrived.wait(2000));
    const auto content = arrived.takeFirst().at(0).value<ClipboardContent>();
    EXPECT_EQ(content.text, "水果");
    EXPECT_EQ(pastedText(clipboard.richText(kPage).rtf), "水果");
    EXPECT_TRUE(consumer.emptyClipboard());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

    auto* secret = new QMimeData;
    secret->setText("hunter2");
    secret->setData("x-kde-passwordManagerHint", "secret");
    QGuiApplication::clipboard()->setMimeData(secret);
    EXPECT_TRUE(clipboard.holdsSecret());
    EXPECT_FALSE(consumer.hasWaiting());
    EXPECT_FALSE(consumer.emptyClipboard());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hunter2");
}
