// The word index file of a copy of the shipped program folder through the
// exchange's real downloads from the service on loopback: an animation
// download leaves it good (the next first reading step maps it); a download
// of new words, and a character database replaced by a copy with other
// simplified forms, make it stale. Skipped where the set-up has not made the
// shipped files.
#include "dictionary/CharacterCode.h"
#include "dictionary/DictionaryFiles.h"
#include "exchange/AnimationDownload.h"
#include "exchange/NewWordsDownload.h"
#include "platform/Database.h"
#include "service/ServiceLoopback.h"
#include "strokes/AnimationPage.h"
#include "support/SettingsRecord.h"
#include "translator/WordIndexFile.h"
#include "webservice/SOAPSender.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using translator::WordIndex;
using translator::WordIndexFile;
using Made = WordIndexFile::Made;

namespace {

const QString kPage = strokes::AnimationPage::wrap(QStringLiteral("#1PR:19,40;170,38;#3PO:95,12;96,230;"));

class WordIndexDownloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QDir shipped(QStringLiteral(VELMORA_BUILD_TREE "/bin"));
        for (const QString& name : {dictionary::wordDictionaryFile(), dictionary::characterDatabaseFile()})
            if (!QFile::exists(shipped.filePath(name)))
                GTEST_SKIP() << "the set-up has not made " << name.toStdString();
        ASSERT_TRUE(m_folder.isValid());
        for (const QString& name : {dictionary::wordDictionaryFile(), dictionary::characterDatabaseFile()})
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), path(name)));
        ASSERT_TRUE(m_service.ok());
        for (const char* name : {"lastpost", "lastpost2"})
            ASSERT_TRUE(testsupport::writeSetting(m_folder.path(), name, "2000-01-01 00:00:00"));
        reopen();
        // The set-up's file, for the copy.
        Made made = Made::Mapped;
        indexNow(&made);
        ASSERT_EQ(made, Made::BuiltAndSaved);
        indexNow(&made);
        ASSERT_EQ(made, Made::Mapped);
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }
    void reopen()
    {
        m_words.reset();
        m_characters.reset();
        m_words = platform::Database::open(path(dictionary::wordDictionaryFile()), nullptr);
        m_characters = platform::Database::open(path(dictionary::characterDatabaseFile()), nullptr);
        ASSERT_TRUE(m_words && m_characters);
    }
    WordIndex indexNow(Made* made) const
    {
        QString error;
        WordIndex index = WordIndexFile::loadOrMake(*m_words, m_characters.get(), made, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return index;
    }
    void central(const QString& sql, const QVariantList& values = {}) const
    {
        ASSERT_TRUE(m_service.db->run(sql, values).isActive()) << sql.toStdString();
    }

    QTemporaryDir m_folder;
    servicetest::Loopback m_service;
    std::unique_ptr<platform::Database> m_words;
    std::unique_ptr<platform::Database> m_characters;
};

} // namespace

TEST_F(WordIndexDownloads, AnAnimationDownloadLeavesTheFileGoodNewWordsMakeItStale)
{
    // 一's animation, uploaded by a contributor.
    central("INSERT INTO chinese (chineseid, nummer, uploaded, strokes) VALUES (1, 19968, '2030-05-05 10:00:00', ?)",
            {kPage});
    webservice::SOAPSender sender;
    const exchange::AnimationsReceived animations = exchange::AnimationDownload::download(
        sender, m_service.host(), m_folder.path(), "2000-01-01 00:00:00", *m_characters);
    ASSERT_TRUE(animations.ok) << animations.error.toStdString();
    ASSERT_EQ(animations.stored, 1);
    Made made = Made::Built;
    indexNow(&made);
    EXPECT_EQ(made, Made::Mapped);

    // A new word: 麵髮 is no word of the shipped dictionary.
    const std::vector<qint32> key{u'面', u'发'};
    ASSERT_TRUE(indexNow(&made).storedWords(key).empty());
    central("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (1, ?, 'mian4 fa4', '2030-05-05 10:00:00')",
            {dictionary::wordOf(u"麵髮")});
    central("INSERT INTO newtransl (transls, chinaid) VALUES ('noodle hair', 1)");
    const exchange::NewWordsReceived words =
        exchange::NewWordsDownload::download(sender, m_service.host(), m_folder.path(), *m_words);
    ASSERT_TRUE(words.ok) << words.error.toStdString();
    ASSERT_EQ(words.added, 1);
    const WordIndex withTheWord = indexNow(&made);
    EXPECT_EQ(made, Made::BuiltAndSaved);
    EXPECT_EQ(withTheWord.storedWords(key), std::vector<std::u16string>{u"麵髮"});
}

TEST_F(WordIndexDownloads, ACharacterDatabaseReplacedByACopyCountsOnlyByItsSimplifiedForms)
{
    const QString characters = path(dictionary::characterDatabaseFile());
    const QString copy = path(QStringLiteral("copy.era"));
    const auto replaceWith = [&](const QString& from) {
        m_characters.reset();
        ASSERT_TRUE(QFile::remove(characters));
        ASSERT_TRUE(QFile::rename(from, characters));
        reopen();
    };

    // The same rows in another file: still good.
    ASSERT_TRUE(QFile::copy(characters, copy));
    replaceWith(copy);
    Made made = Made::Built;
    indexNow(&made);
    EXPECT_EQ(made, Made::Mapped);

    // A copy in which another program gave 頭 another simplified form.
    ASSERT_TRUE(QFile::copy(characters, copy));
    {
        const auto changed = platform::Database::open(copy, nullptr);
        ASSERT_TRUE(changed);
        ASSERT_TRUE(changed
                        ->run("UPDATE chinese SET forenklaform = ? WHERE teckenkod = ?",
                              {dictionary::codeOf(u'丁'), dictionary::codeOf(u'頭')})
                        .isActive());
    }
    replaceWith(copy);
    const WordIndex remade = indexNow(&made);
    EXPECT_EQ(made, Made::BuiltAndSaved);
    EXPECT_EQ(remade.storedWords(std::vector<qint32>{u'丁', u'发'}), std::vector<std::u16string>{u"頭髮"});
}
