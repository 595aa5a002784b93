// The word index file beside the word dictionary: made once and mapped
// after, made anew when either database changed, refused when cut short or
// damaged (the index is then built, never read out of its bounds), and the
// translator following words added while it runs.
#include "TranslatorFixture.h"
#include "dictionary/WordDictionary.h"
#include "translator/LazyWordIndex.h"
#include "translator/WordIndexFile.h"
#include "translator/WordLookup.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace translator;
using translatorfixture::rtfOf;
using Made = WordIndexFile::Made;

namespace {

class WordIndexFileTest : public ::testing::Test {
protected:
    WordIndex loadOrMake(Made* made)
    {
        QString error;
        WordIndex index = WordIndexFile::loadOrMake(*m_files.words, m_files.characters.get(), made, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return index;
    }

    QString indexPath() const { return WordIndexFile::pathOf(m_files.words->path()); }

    QByteArray indexBytes() const
    {
        QFile file(indexPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeIndex(const QByteArray& bytes) const
    {
        QFile file(indexPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // What the index finds of a few keys, to compare two indexes by.
    static std::vector<std::vector<std::u16string>> findings(const WordIndex& index)
    {
        std::vector<std::vector<std::u16string>> found;
        for (const std::u16string& key : {std::u16string(u"中文"), std::u16string(u"中国"), std::u16string(u"我们"),
                                          std::u16string(u"學習"), std::u16string(u"大人"), std::u16string(u"大中")})
            found.push_back(index.storedWords(std::vector<qint32>(key.begin(), key.end())));
        return found;
    }

    translatorfixture::Files m_files;
};

} // namespace

TEST_F(WordIndexFileTest, IsMadeOnceThenMapped)
{
    Made made = Made::Mapped;
    const WordIndex built = loadOrMake(&made);
    EXPECT_EQ(made, Made::BuiltAndSaved);
    EXPECT_TRUE(QFile::exists(indexPath()));
    EXPECT_TRUE(indexPath().endsWith("kinesiskBIG5kod.wordindex"));

    const WordIndex mapped = loadOrMake(&made);
    EXPECT_EQ(made, Made::Mapped);
    EXPECT_EQ(mapped.wordCount(), m_files.index.wordCount());
    EXPECT_EQ(findings(mapped), findings(m_files.index));
    EXPECT_EQ(findings(built), findings(m_files.index));
    EXPECT_EQ(mapped.longestWord(
                  std::vector<qint32>{u'一', u'二', u'三', u'四', u'五', u'六', u'七', u'八', u'九', u'十', u'一'}),
              10);
}

TEST_F(WordIndexFileTest, IsMadeAnewWhenEitherDatabaseChanged)
{
    Made made = Made::Mapped;
    loadOrMake(&made);
    ASSERT_EQ(made, Made::BuiltAndSaved);

    // A word added by another connection, as the new-words download adds it.
    {
        const auto other = platform::Database::open(m_files.words->path(), nullptr);
        ASSERT_TRUE(other);
        ASSERT_TRUE(
            dictionary::WordDictionary(*other).addWord(dictionary::wordOf(u"大中"), "da4 zhong1", {"big middle"}));
    }
    const WordIndex added = loadOrMake(&made);
    EXPECT_EQ(made, Made::BuiltAndSaved);
    EXPECT_EQ(added.storedWords(std::vector<qint32>{u'大', u'中'}), std::vector<std::u16string>{u"大中"});
    loadOrMake(&made);
    EXPECT_EQ(made, Made::Mapped);

    // A write to the character database that leaves its simplified forms
    // as they were (an animation stored) leaves the file good.
    ASSERT_TRUE(m_files.characters
                    ->run("UPDATE chinese SET strokeanimation = 'page' WHERE teckenkod = ?", {QStringLiteral("&H4E2D")})
                    .isActive());
    loadOrMake(&made);
    EXPECT_EQ(made, Made::Mapped);

    // 中 gets a simplified form in the character database: its words get keys of it.
    m_files.characters->run("UPDATE chinese SET forenklaform = ? WHERE teckenkod = ?",
                            {dictionary::codeOf(u'丁'), QStringLiteral("&H4E2D")});
    const WordIndex remade = loadOrMake(&made);
    EXPECT_EQ(made, Made::BuiltAndSaved);
    EXPECT_EQ(remade.storedWords(std::vector<qint32>{u'丁', u'文'}), std::vector<std::u16string>{u"中文"});
    // Without the character database the index has no simplified keys: another source.
    QString error;
    WordIndexFile::loadOrMake(*m_files.words, nullptr, &made, &error);
    EXPECT_EQ(made, Made::BuiltAndSaved);
    loadOrMake(&made);
    EXPECT_EQ(made, Made::BuiltAndSaved);
}

TEST_F(WordIndexFileTest, ACutShortOrDamagedFileIsRefusedAndTheIndexBuilt)
{
    Made made = Made::Mapped;
    loadOrMake(&made);
    const QByteArray good = indexBytes();
    ASSERT_GT(good.size(), 1000);
    const auto flipped = [&good](qsizetype at) {
        QByteArray bytes = good;
        bytes[at] = char(bytes[at] ^ 0x5A);
        return bytes;
    };
    struct Case {
        const char* why;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"shorter than its header", good.left(31)},
        {"cut in its record of the source", good.left(40)},
        {"cut in the image", good.left(good.size() / 2)},
        {"one byte short", good.chopped(1)},
        {"a byte more", good + 'x'},
        {"another kind of file", flipped(0)},
        {"another format", flipped(8)},
        {"a source record longer than the file", flipped(27)},
        {"a byte of the image changed", flipped(good.size() - 3)},
        {"a byte of the tree changed", flipped(good.size() / 2)},
        {"another file of its size", QByteArray(good.size(), 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        writeIndex(c.bytes);
        QString why;
        EXPECT_FALSE(
            WordIndexFile::load(indexPath(), WordIndexFile::sourceOf(*m_files.words, m_files.characters.get()), &why));
        EXPECT_FALSE(why.isEmpty());
        const WordIndex index = loadOrMake(&made);
        EXPECT_EQ(made, Made::BuiltAndSaved);
        EXPECT_EQ(findings(index), findings(m_files.index));
        EXPECT_EQ(indexBytes(), good); // written anew, whole
    }
}

TEST(WordIndexImage, AnImageThatPointsOutsideItselfIsRefused)
{
    const WordIndex index = WordIndex::fromWords({u"中文", u"中國", u"一二"}, {{u'國', u'国'}});
    const std::span<const char> image = index.image();
    ASSERT_EQ(image.size() % 8, 0u);
    EXPECT_TRUE(WordIndex::fromImage(nullptr, image));
    // The image opens with the counts of its nodes, key entries, stored units
    // and stored words; then come the root's 65536 children, and per node
    // its first child and its first key entry, then the key entries, then
    // where each stored word starts.
    quint32 counts[4];
    std::memcpy(counts, image.data(), sizeof counts);
    const size_t nodes = counts[0];
    const size_t rootChildren = 16;
    const size_t firstChildren = rootChildren + 4 * 0x10000;
    const size_t keyEntries = firstChildren + 8 * nodes;
    const size_t storedStarts = keyEntries + 4 * counts[1];
    const auto changed = [&image](size_t at, quint32 value) {
        auto bytes = std::make_shared<std::vector<quint64>>(image.size() / 8);
        std::memcpy(bytes->data(), image.data(), image.size());
        std::memcpy(reinterpret_cast<char*>(bytes->data()) + at, &value, sizeof value);
        return WordIndex::fromImage(bytes, {reinterpret_cast<const char*>(bytes->data()), image.size()});
    };
    EXPECT_TRUE(changed(rootChildren + 4 * u'中', 1));
    EXPECT_FALSE(changed(rootChildren + 4 * u'中', quint32(nodes))); // a root child past the nodes
    EXPECT_FALSE(changed(firstChildren + 4, 0xFFFFFF));              // a node's children past the nodes
    EXPECT_FALSE(changed(keyEntries, counts[3]));                    // a key leading past the stored words
    EXPECT_FALSE(changed(storedStarts + 4, counts[2] + 1));          // a stored word past the stored units
    EXPECT_FALSE(changed(0, counts[0] + 1));                         // more nodes than the image holds
    EXPECT_FALSE(WordIndex::fromImage(nullptr, image.first(image.size() - 8)));
    EXPECT_FALSE(WordIndex::fromImage(nullptr, image.first(8)));
}

TEST(WordIndexFile, TheSetUpsFileHoldsTheShippedDictionary)
{
    const QDir folder(QStringLiteral(VELMORA_BUILD_TREE "/bin"));
    const QString index = WordIndexFile::pathOf(folder.filePath(dictionary::wordDictionaryFile()));
    if (!QFile::exists(index))
        GTEST_SKIP() << "no " << index.toStdString();
    const auto words = platform::Database::open(folder.filePath(dictionary::wordDictionaryFile()), nullptr);
    const auto characters = platform::Database::open(folder.filePath(dictionary::characterDatabaseFile()), nullptr);
    ASSERT_TRUE(words && characters);
    QString why;
    const std::optional<WordIndex> mapped =
        WordIndexFile::load(index, WordIndexFile::sourceOf(*words, characters.get()), &why);
    ASSERT_TRUE(mapped) << why.toStdString();
    const WordIndex built = WordIndex::build(*words, characters.get());
    EXPECT_EQ(mapped->wordCount(), built.wordCount());
    for (const std::u16string& key : {std::u16string(u"中国"), std::u16string(u"中國"), std::u16string(u"图书馆"),
                                      std::u16string(u"学习"), std::u16string(u"头发"), std::u16string(u"那么")}) {
        const std::vector<qint32> parts(key.begin(), key.end());
        EXPECT_EQ(mapped->storedWords(parts), built.storedWords(parts));
        EXPECT_FALSE(mapped->storedWords(parts).empty());
    }
}

// The translator of a window, as the tab and the auto translator make it.
class FollowsTheDictionary : public ::testing::Test {
protected:
    bool readsAsOneWord(const QString& text)
    {
        m_translator.paste(rtfOf(text));
        m_translator.start();
        return m_translator.page().marked().size() == text.size();
    }

    translatorfixture::Files m_files;
    translatorfixture::QuietVoice m_voice;
    LazyWordIndex m_index{m_files.words.get(), m_files.characters.get()};
    PageTranslator m_translator{
        TranslatorVariant::translatorTab(), m_voice,
        TranslatorData{nullptr, m_files.words.get(), m_files.characters.get(), m_files.lists.get(), &m_index}};
};

TEST_F(FollowsTheDictionary, AWordAddedByTheDownloadIsFoundWithoutARestart)
{
    ASSERT_FALSE(readsAsOneWord("大中"));
    ASSERT_TRUE(m_index.isMade());
    m_translator.stop();
    {
        // The download opens a connection of its own.
        const auto download = platform::Database::open(m_files.words->path(), nullptr);
        ASSERT_TRUE(dictionary::WordDictionary(*download).addWords(
            {{dictionary::wordOf(u"大中"), "da4 zhong1", {"big middle"}, std::nullopt}}));
    }
    EXPECT_TRUE(readsAsOneWord("大中"));
    EXPECT_EQ(m_translator.translationLine(), " ,big middle");
    m_translator.stop();
    // And one added through the window's own connection.
    ASSERT_TRUE(
        dictionary::WordDictionary(*m_files.words).addWord(dictionary::wordOf(u"人大"), "ren2 da4", {"congress"}));
    EXPECT_TRUE(readsAsOneWord("人大"));
}
