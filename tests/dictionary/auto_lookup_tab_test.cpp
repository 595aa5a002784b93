// The "Auto Lookup" tab on a small Big5 dictionary, fed by a clipboard of the
// test's own: the poll, what the box and the title show, the progress view,
// and the clipboard emptied after each search.
#include "dictionary/CedictSearch.h"
#include "dictionary/CharacterCode.h"
#include "dictionary/DatabaseHelpers.h"
#include "dictionary/DictionaryFiles.h"
#include "dictionary/Schemas.h"
#include "dictionary/ui/AutoLookupTab.h"
#include "platform/Big5.h"
#include "platform/Clipboard.h"
#include "platform/ClipboardConsumer.h"
#include "support/Controls.h"
#include "support/FakeClipboardBackend.h"

#include <QEvent>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <tuple>

using namespace dictionary;

namespace {

// Keeps every title the window is given.
class TitleRecorder : public QObject {
public:
    TitleRecorder(QStringList& titles, QObject* parent) : QObject(parent), m_titles(titles) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange)
            m_titles << static_cast<QWidget*>(watched)->windowTitle();
        return false;
    }

private:
    QStringList& m_titles;
};

class AutoLookupTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_tab.setClipboard(&m_clipboard);
        m_tab.setDictionaryFile(m_dir.filePath("cedict.b5"));
    }

    void writeDictionary(const QByteArray& bytes)
    {
        QFile file(m_dir.filePath("cedict.b5"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Copies a text and waits until the search has emptied the clipboard.
    bool copyAndWait(const QString& text)
    {
        m_backend->copy(text);
        const int before = m_backend->clears;
        QSignalSpy changed(m_backend, &platform::ClipboardBackend::changed);
        while (m_backend->clears == before)
            if (!changed.wait(2000))
                return false;
        return true;
    }

    QTextEdit* lookupBox() const { return testsupport::control<QTextEdit>(m_tab, "TxtSoka"); }
    QString box() const { return lookupBox()->toPlainText(); }

    QTemporaryDir m_dir;
    testsupport::FakeClipboardBackend* m_backend = new testsupport::FakeClipboardBackend;
    platform::Clipboard m_clipboard{std::unique_ptr<platform::ClipboardBackend>(m_backend)};
    AutoLookupTab m_tab;
};

} // namespace

TEST_F(AutoLookupTabTest, ACopiedWordIsSearchedShownInTheTitleAndTheClipboardEmptied)
{
    writeDictionary(platform::toBig5(QStringLiteral("水 [shui3] /water/\r\n"
                                                    "水果 [shui3 guo3] /fruit/\r\n"
                                                    "河 [he2] /river/Water/\r\n"
                                                    "水 [shui3] /river/\n")));
    EXPECT_FALSE(m_tab.isPollOn());
    m_backend->copy("water"); // the poll is off: nothing happens
    QSignalSpy cleared(m_backend, &platform::ClipboardBackend::changed);
    EXPECT_FALSE(cleared.wait(300));
    EXPECT_EQ(m_backend->clears, 0);
    EXPECT_TRUE(box().isEmpty());

    m_tab.setPollOn(true);
    ASSERT_TRUE(copyAndWait("水"));
    EXPECT_EQ(box(), "水 [shui3] /river/\n水 [shui3] /water/\n水果 [shui3 guo3] /fruit/\n"
                     "****** Search completed ******");
    EXPECT_EQ(m_tab.windowTitle(), " SEARCH COMPLETED: 3 matching entries for  { 水 }");
    EXPECT_EQ(lookupBox()->textCursor().position(), 0);
    EXPECT_FALSE(lookupBox()->textCursor().hasSelection());

    ASSERT_TRUE(copyAndWait("Water")); // lower-cased: the capital Water of the glosses is not found
    EXPECT_EQ(box(), "水 [shui3] /water/\n****** Search completed ******");
    EXPECT_EQ(m_tab.windowTitle(), "  SEARCH COMPLETED:  One matching entry for  { Water }");
    EXPECT_EQ(m_tab.SearchText, "water");

    ASSERT_TRUE(copyAndWait("fire\nwater"));
    EXPECT_EQ(box(), "------ No matching entries in CEDICT for  { fire\nwater }");
    EXPECT_EQ(m_tab.windowTitle(), " SEARCH COMPLETED");
    EXPECT_EQ(m_backend->clears, 3);
}

TEST_F(AutoLookupTabTest, AMissingFileIsNoMatch)
{
    m_tab.setPollOn(true);
    ASSERT_TRUE(copyAndWait("water"));
    EXPECT_EQ(box(), "------ No matching entries in CEDICT for  { water }");
    EXPECT_EQ(m_tab.windowTitle(), " SEARCH COMPLETED");
}

TEST_F(AutoLookupTabTest, TheProgressViewIsShownEveryTwoThousandLines)
{
    QByteArray file;
    for (int i = 0; i < 4500; ++i)
        file += "x" + QByteArray::number(i) + " [x] /gloss/\r\n";
    writeDictionary(file);
    QStringList views;
    QObject::connect(lookupBox(), &QTextEdit::textChanged, [&] {
        if (!lookupBox()->toPlainText().isEmpty())
            views << lookupBox()->toPlainText();
    });
    m_tab.setPollOn(true);
    ASSERT_TRUE(copyAndWait("gloss"));
    ASSERT_EQ(views.size(), 3); // at lines 2000 and 4000, then the result
    EXPECT_TRUE(views[0].startsWith("x0 [x] /gloss/\nx1 [x]"));
    EXPECT_FALSE(views[0].contains("Search completed"));
    EXPECT_LE(views[1].size(), CedictSearch::kProgressLimit);
    EXPECT_TRUE(views[2].endsWith("****** Search completed ******"));
}

TEST_F(AutoLookupTabTest, ACopyOfMillionsOfCharactersIsQuotedInPartAndNotSearched)
{
    writeDictionary(platform::toBig5(QStringLiteral("水 [shui3] /water/\r\n")));
    // The window system is given the title and the box's text, nothing else
    // of the copy: both stay short however long it is.
    QStringList titles;
    m_tab.installEventFilter(new TitleRecorder(titles, &m_tab));
    m_tab.setPollOn(true);
    const QString copied = QStringLiteral("水是生命之源。Water 123\n").repeated(300'000); // 6.3 million characters
    ASSERT_TRUE(copyAndWait(copied));
    ASSERT_FALSE(titles.isEmpty());
    for (const QString& title : titles)
        EXPECT_LT(title.size(), 400);
    EXPECT_EQ(m_tab.windowTitle(), CedictSearch::tooLongTitle());
    EXPECT_LT(box().size(), 400);
    EXPECT_TRUE(
        box().startsWith("------ Not searched: the copied text is longer than any entry in CEDICT  { 水是生命之源"));
    EXPECT_EQ(m_backend->clears, 1);

    // The next copy is searched as usual.
    ASSERT_TRUE(copyAndWait("水"));
    EXPECT_EQ(m_tab.windowTitle(), "  SEARCH COMPLETED:  One matching entry for  { 水 }");
}

TEST_F(AutoLookupTabTest, ACopyIsSearchedAsCopiedAndInTheTraditionalFormTheCharacterDatabaseGives)
{
    const auto characters =
        dictionarytest::create(m_dir, dictionary::characterDatabaseFile(), dictionary::characterDatabaseSchema());
    ASSERT_TRUE(characters);
    int id = 0;
    // 后 is a traditional character and 後's simplified form.
    for (const auto& [ch, simplified, traditional] :
         {std::tuple{u'后', u'\0', u'後'}, {u'後', u'后', u'\0'}, {u'学', u'\0', u'學'}, {u'學', u'学', u'\0'}}) {
        const auto code = [](char16_t c) { return c ? QVariant(codeOf(c)) : QVariant(); };
        dictionarytest::exec(*characters, "INSERT INTO chinese VALUES (?, ?, ?, ?, ?, '9.0', 2, NULL)",
                             {numberOf(ch), ++id, codeOf(ch), code(simplified), code(traditional)});
    }
    m_tab.setCharacterDatabase([&characters] { return characters.get(); });
    writeDictionary(platform::toBig5(QStringLiteral("后 [hou4] /empress/\r\n"
                                                    "後 [hou4] /after/\r\n"
                                                    "學 [xue2] /to learn/\r\n")));
    m_tab.setPollOn(true);
    ASSERT_TRUE(copyAndWait("后"));
    EXPECT_EQ(box(), "後 [hou4] /after/\n后 [hou4] /empress/\n****** Search completed ******");
    EXPECT_EQ(m_tab.windowTitle(), " SEARCH COMPLETED: 2 matching entries for  { 后 }");
    ASSERT_TRUE(copyAndWait("学"));
    EXPECT_EQ(box(), "學 [xue2] /to learn/\n****** Search completed ******");
    EXPECT_EQ(m_tab.windowTitle(), "  SEARCH COMPLETED:  One matching entry for  { 學 }");
}
