// The stroke-order viewer against a small character database in a temporary
// program folder: the page file it writes, what it plays, what it says when
// a character has no animation or a damaged one, and how it looks.
#include "dictionary/Schemas.h"
#include "dictionary/ui/Strokeorder.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"
#include "strokes/AnimationPage.h"
#include "strokes/ui/StrokePlayer.h"
#include "support/Controls.h"
#include "support/RecordingDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using strokes::AnimationPage;

namespace {

// 休: the person radical, then the tree.
const QString kRest = QStringLiteral("#4PR:100,32;82,80;42,132;#3PR:74,98;74,272;"
                                     "#1PO:118,112;268,106;#3PO:192,34;192,276;"
                                     "#4PO:190,114;160,174;112,228;#2PO:196,116;228,166;268,206;");

// A temporary program folder holds a four-row character database, Zozazad.era, and a window
// registry built over a context that points at that folder and records message boxes in m_dialogs;
// each test fetches the viewer from that registry.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const platform::Schema schema = dictionary::characterDatabaseSchema();
        auto db = platform::Database::open(m_dir.filePath("Zozazad.era"), &schema);
        ASSERT_TRUE(db);
        // Values follow the INSERT's column order, with nummer the decimal of teckenkod's hex code
        // (&H4f11 is 20241); 休 has a wrapped page, 一 none, 二 text that is not a wrapped page, and
        // 三 a wrapped page whose stroke data ends in a stray x, character 10 of "#1PR:1,2;x".
        const QVariantList rows[] = {
            {20241, 1, "&H4f11", "9.4", 6, AnimationPage::wrap(kRest)},
            {19968, 2, "&H4e00", "1.0", 1, QVariant()},
            {20108, 3, "&H4e8c", "7.0", 2, "<applet><param NAME ='StrokeData' VALUE ='#1PR:1,2;'</applet>"},
            {19977, 4, "&H4e09", "1.2", 3, AnimationPage::wrap("#1PR:1,2;x")},
        };
        for (const QVariantList& row : rows)
            ASSERT_TRUE(db->run("INSERT INTO chinese (nummer, ChineseID, teckenkod, kinesisktradikal, summa, "
                                "strokeanimation) VALUES (?, ?, ?, ?, ?, ?)",
                                row)
                            .isActive());
        // The context gets the registry only here, after the registry has been built from the
        // context itself.
        m_windows.registerWindow<windows::StrokeOrderViewerWindow, dictionary::Strokeorder>();
        m_context.windows = &m_windows;
    }

    dictionary::Strokeorder& viewer()
    {
        // The cast relies on the registration above, which bound this window id to
        // dictionary::Strokeorder.
        return static_cast<dictionary::Strokeorder&>(m_windows.get<windows::StrokeOrderViewerWindow>());
    }

    // The viewer's player (Browser) and the large character beside it.
    strokes::StrokePlayer& player() { return *testsupport::control<strokes::StrokePlayer>(viewer(), "Browser"); }
    QString shownCharacter() { return testsupport::control<QLabel>(viewer(), "lblCharacter")->text(); }

    // A file that cannot be opened reads as "(missing)", so an absent page file never passes for
    // an empty one.
    QByteArray pageFile() const
    {
        QFile file(m_dir.filePath("strokes.html"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // Members are built in declaration order: the folder, dialogs and state come before the
    // context that refers to them, and the context before the registry built from it.
    QTemporaryDir m_dir;
    testsupport::RecordingDialogs m_dialogs;
    platform::ProgramState m_state{platform::SpeechEngineFactory()};
    platform::AppContext m_context{m_state, platform::ProgramFolder(m_dir.path()), &m_dialogs, nullptr, {}, nullptr};
    platform::WindowRegistry m_windows{m_context};
};

} // namespace

TEST_F(Viewer, WritesTheStoredPageAndPlaysIt)
{
    // The page file holds the stored page plus a CRLF line end, and the player gets the stroke
    // data unwrapped from that page.
    viewer().Writehtml("&H4f11");
    EXPECT_EQ(pageFile(), AnimationPage::wrap(kRest).toUtf8() + "\r\n");
    EXPECT_EQ(player().strokeData().text(), kRest);
    EXPECT_TRUE(player().message().isEmpty());
    EXPECT_TRUE(player().isPlaying());
    EXPECT_EQ(shownCharacter(), QString(QChar(0x4f11)));
    EXPECT_TRUE(m_dialogs.boxes.isEmpty());

    // A further "Strokes" click while the viewer is open switches it over.
    viewer().Writehtml("&H4e00");
    // 一's row has no page, so the player is cleared, names the character in its message, and the
    // page file is emptied instead of keeping 休's page.
    EXPECT_TRUE(player().strokeData().isEmpty());
    EXPECT_EQ(player().message(),
              QString("There is no stroke-order animation for %1 in the character database.").arg(QChar(0x4e00)));
    EXPECT_EQ(pageFile(), QByteArray());
}

TEST_F(Viewer, RefusesDamagedPagesAndSaysWhenThereIsNone)
{
    struct Case {
        const char* code;
        const char* says;
    } cases[] = {
        {"&H4e8c", "is damaged and cannot be played"},            // not the player's page
        {"&H4e09", "Stroke 1, at character 10"},                  // the page, with bad stroke data
        {"&H9999", "no stroke-order animation for \xe9\xa6\x99"}, // no row at all
        {"&H4e00", "no stroke-order animation"},                  // a row without a page
    };
    // Each case replaces what the one before loaded, so the checks also show that a refused page
    // leaves no stroke data playing.
    for (const Case& c : cases) {
        viewer().Writehtml(QString::fromLatin1(c.code));
        EXPECT_TRUE(player().message().contains(QString::fromUtf8(c.says)))
            << c.code << ": " << player().message().toStdString();
        EXPECT_TRUE(player().strokeData().isEmpty());
        EXPECT_FALSE(player().isPlaying());
    }
    EXPECT_EQ(pageFile(), QByteArray()); // no row: the page file is emptied

    // Without the character database the viewer says so.
    QFile::remove(m_dir.filePath("Zozazad.era"));
    // With the file gone, opening fails; the next test keeps the file but removes the table, which
    // gives a different message.
    viewer().Writehtml("&H4f11");
    EXPECT_TRUE(player().message().contains("could not be opened")) << player().message().toStdString();
}

TEST_F(Viewer, ADatabaseThatCannotBeReadEmptiesThePageFile)
{
    viewer().Writehtml("&H4f11");
    ASSERT_FALSE(pageFile().isEmpty());
    {
        auto db = platform::Database::open(m_dir.filePath("Zozazad.era"), nullptr);
        ASSERT_TRUE(db);
        // Renaming the table leaves the file openable, but a query on chinese can no longer run.
        ASSERT_TRUE(db->run("ALTER TABLE chinese RENAME TO elsewhere").isActive());
    }
    viewer().Writehtml("&H4e00");
    EXPECT_TRUE(player().message().contains("could not be read")) << player().message().toStdString();
    // The character is still shown from its code, though nothing could be read for it.
    EXPECT_EQ(shownCharacter(), QString(QChar(0x4e00)));
    EXPECT_TRUE(player().strokeData().isEmpty());
    // The previous character's page is not left for the next viewer to play.
    EXPECT_EQ(pageFile(), QByteArray());
}

TEST_F(Viewer, ClosesWithItsCloseImageAndOpensAfreshOnThePageFile)
{
    viewer().Writehtml("&H4f11");
    // A right press on the close image must leave the viewer loaded; only the left press below
    // closes it.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(testsupport::control<QLabel>(viewer(), "imgClose"), &right);
    ASSERT_TRUE(m_windows.isLoaded<windows::StrokeOrderViewerWindow>());
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(testsupport::control<QLabel>(viewer(), "imgClose"), &left);
    EXPECT_FALSE(m_windows.isLoaded<windows::StrokeOrderViewerWindow>());

    // A fresh viewer starts from the page file the last click wrote.
    EXPECT_EQ(player().strokeData().text(), kRest);
}

TEST_F(Viewer, Screenshot)
{
    auto& window = viewer();
    window.Writehtml("&H4f11");
    window.show();
    const auto& timeline = player().timeline();
    // Seeks halfway through the fifth of kRest's six strokes (index 4), so the shot shows a stroke
    // being drawn and the label reads Stroke 5 of 6.
    player().seek((timeline.strokeStart(4) + timeline.strokeEnd(4)) / 2);
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Screenshots go to the build tree's tests/screenshots folder, which mkpath makes if it is
    // absent.
    const QString folder = QStringLiteral(VELMORA_BUILD_TREE "/tests/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(QDir(folder).filePath("stroke-order-viewer.png")));
    EXPECT_EQ(testsupport::control<QLabel>(player(), "progressLabel")->text(), "Stroke 5 of 6");

    // The second shot, of a character without animation, is saved without checking that saving
    // worked.
    window.Writehtml("&H4e00");
    window.grab().toImage().save(QDir(folder).filePath("stroke-order-viewer-none.png"));
}
