// Every character of the program folder's character database is drawn with a
// real glyph: laid out in the fonts the program uses, with the fallbacks that
// fontconfig offers, none comes out as the empty box of a missing glyph. The
// radical cells draw every radical form in a font they ask for.
#include "chat/client/ClientSettings.h"
#include "chat/server/ServerSettings.h"
#include "dictionary/CharacterCode.h"
#include "dictionary/DictionaryFiles.h"
#include "input/RadicalCodes.h"
#include "platform/Database.h"
#include "shell/MainSettings.h"
#include "shell/ui/omvandling.h"
#include "support/Controls.h"
#include "support/GlyphChecks.h"
#include "support/ProgramFixture.h"
#include "widgets/ToneVowelFont.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using testsupport::charactersWithoutGlyph;

QString characterDatabasePath()
{
    return QStringLiteral(VELMORA_BUILD_TREE "/bin/") + dictionary::characterDatabaseFile();
}

// The characters of the database's rows, in its order.
QString databaseCharacters(const QString& path, QString* error)
{
    const auto db = platform::Database::open(path, nullptr, error);
    if (!db)
        return {};
    QSqlQuery query = db->run(QStringLiteral("SELECT nummer FROM chinese"), {}, error);
    QString characters;
    while (query.next())
        characters += QChar(char16_t(query.value(0).toLongLong() & 0xFFFF));
    return characters;
}

QString codes(const QString& characters)
{
    QStringList out;
    for (QChar c : characters.left(40))
        out << QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return out.join(u' ') + (characters.size() > 40 ? QStringLiteral(" ...") : QString());
}

TEST(GlyphCoverageTest, EveryCharacterOfTheDatabaseHasAGlyph)
{
    const QString path = characterDatabasePath();
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString() << " is missing: the set-up (tools/setup.sh) makes it";
    QString error;
    const QString characters = databaseCharacters(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_FALSE(characters.isEmpty());

    // The Chinese font of a new settings record, and the font the text boxes
    // have before the settings are applied.
    const auto settings = shell::MainSettings::defaults();
    QFont chinese(settings.fields[shell::MainSettings::ChineseFontName].toString());
    chinese.setPointSizeF(settings.fields[shell::MainSettings::ChineseFontSize].toDouble());
    QFont standard = QApplication::font();
    standard.setPointSize(20);
    // WenQuanYi Micro Hei maps U+02CB (the fourth-tone mark of zhuyin, in
    // one CC-CEDICT word) to an empty glyph; since the font claims it, no
    // fallback font is asked, whatever is installed.
    const struct {
        QFont font;
        QString emptyInTheFont;
    } cases[] = {
        {chinese, QString(QChar(0x02CB))},
        {standard, QString()},
    };
    for (const auto& c : cases) {
        QString missing = charactersWithoutGlyph(characters, c.font);
        for (QChar known : c.emptyInTheFont)
            missing.remove(known);
        EXPECT_TRUE(missing.isEmpty()) << c.font.family().toStdString() << ": " << missing.size()
                                       << " characters without a glyph: " << codes(missing).toStdString();
    }
}

// The characters of `text` that `font` draws with a family it did not ask
// for (a fallback of the system's) or without an outline, with that family.
QStringList drawnOutsideTheFont(const QString& text, const QFont& font)
{
    QStringList out;
    for (QChar c : text) {
        QTextLayout layout(QString(c), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const bool asked = font.families().contains(raw.familyName(), Qt::CaseInsensitive);
            for (quint32 glyph : run.glyphIndexes())
                if (!asked || glyph == 0 || raw.pathForGlyph(glyph).isEmpty())
                    out << codes(QString(c)) + QStringLiteral(" in ") + raw.familyName();
        }
    }
    return out;
}

TEST(GlyphCoverageTest, TheRadicalCellsDrawEveryRadicalFormInAFontTheyAskFor)
{
    // The cells as the main window sets them up from a new settings record.
    testsupport::ProgramFixture program;
    auto& window = program.windows.get<shell::omvandling>();
    const QFont cellFont = testsupport::control<QLineEdit>(window, "Rad", 0)->font();

    QString radicals;
    for (int radical = 1; radical <= 214; ++radical)
        for (const QString& code : {input::SimplifiedRadicalCode(radical), input::TraditionalRadicalCode(radical)})
            if (const auto unit = dictionary::unitOfCode(code); unit && !radicals.contains(QChar(*unit)))
                radicals += QChar(*unit);
    ASSERT_GT(radicals.size(), 214);
    // The side forms of 亻, 讠 and 饣 are the ones a pixel font used to draw.
    for (char16_t form : {u'\u2E85', u'\u2EC8', u'\u2EE0'})
        ASSERT_TRUE(radicals.contains(QChar(form)));

    const QStringList wrong = drawnOutsideTheFont(radicals, cellFont);
    EXPECT_TRUE(wrong.isEmpty()) << cellFont.families().join(u',').toStdString() << ": "
                                 << wrong.join(QStringLiteral(", ")).toStdString();
}

// Pinyin's tone vowels in the chat windows' fonts as a new settings record
// names them, and in fonts that lack them, with the fallback the windows
// give their panes and transcripts. WenQuanYi Micro Hei claims the third
// tone's vowels with empty glyphs.
TEST(GlyphCoverageTest, EveryToneVowelHasAGlyphInTheChatWindowsFonts)
{
    using Client = chat::client::ClientSettings;
    using Server = chat::server::ServerSettings;
    const auto client = Client::defaults();
    const auto server = Server::defaults();
    const QString families[] = {client[Client::ChineseFontName].toString(),
                                client[Client::OtherFontName].toString(),
                                server[Server::ChineseFontName].toString(),
                                server[Server::OtherFontName].toString(),
                                QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Times New Roman"),
                                QStringLiteral("AR PL UMing TW")};
    for (const QString& family : families) {
        const QFont shown = widgets::withToneVowels(QFont(family, 14));
        EXPECT_EQ(codes(charactersWithoutGlyph(widgets::toneVowels(), shown)).toStdString(), "")
            << family.toStdString();
        // Chinese still comes from the chosen family, which the font dialog sees.
        EXPECT_EQ(widgets::chosenFont(shown).family(), family);
    }
}

} // namespace
