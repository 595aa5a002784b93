/*
 * Builds the borderless stroke-order viewer and fills it from the character database. Writehtml
 * opens the database, takes the stroke-animation page of a code's row, stores it in the page file
 * in the application folder and plays it, while onLoad shows whatever page file was last written.
 * showPage chooses between playing strokes and a message for a missing, damaged or strokeless
 * page, and showUnavailable covers a database that could not be opened or read.
 */
#include "dictionary/ui/Strokeorder.h"

#include "dictionary/CharacterCode.h"
#include "dictionary/CharacterDatabase.h"
#include "dictionary/DictionaryFiles.h"
#include "dictionary/ui/StrokeorderControls.h"
#include "platform/Database.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "strokes/AnimationPage.h"
#include "strokes/PageFile.h"
#include "strokes/ui/StrokePlayer.h"
#include "widgets/BorderlessSkin.h"
#include "widgets/PlacedHyperlink.h"

#include <QDir>
#include <QLabel>

namespace dictionary {

namespace {

// The character a code names, for the messages; the code itself when it names none.
QString characterOf(const QString& code)
{
    // When unitOfCode finds a single UTF-16 unit, that unit becomes the shown character; otherwise
    // the raw code is shown so the messages still name what was asked for.
    if (const auto unit = unitOfCode(code))
        return QString(QChar(*unit));
    return code;
}

} // namespace

Strokeorder::Strokeorder(platform::AppContext& context)
    : windows::StrokeOrderViewerWindow(context)
    , m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("Strokeorder"));
    setWindowTitle(QStringLiteral("Strokes"));
    resize(platform::twipsToPixels(this, 10530), platform::twipsToPixels(this, 7515));

    m_ui->Browser = new strokes::StrokePlayer(this);
    m_ui->Browser->setObjectName(QStringLiteral("Browser"));
    m_ui->Browser->setStyleSheet(QStringLiteral("QLabel { color: #f4ecdc; }"));
    platform::place(m_ui->Browser, 2400, 840, 6015, 6015);

    // The skin supplies the caption and close image and is used again in onLoad to centre the
    // window.
    m_skin = new widgets::BorderlessSkin(this, QStringLiteral("Strokes"));

    // The character being shown, large, beside the player.
    m_ui->lblCharacter = new platform::PlainLabel(this);
    m_ui->lblCharacter->setObjectName(QStringLiteral("lblCharacter"));
    m_ui->lblCharacter->setAlignment(Qt::AlignCenter);
    QFont large = m_ui->lblCharacter->font();
    large.setPixelSize(platform::twipsToPixels(this, 1300));
    m_ui->lblCharacter->setFont(large);
    m_ui->lblCharacter->setStyleSheet(QStringLiteral("color: #fff4d6; background: transparent;"));
    platform::place(m_ui->lblCharacter, 240, 840, 1920, 1920);

    platform::placeAt(widgets::placeHyperlink(this, QStringLiteral("HyperLink1"), widgets::strokeOrderRulesLink()), 240,
                      6570);
}

Strokeorder::~Strokeorder() = default;

void Strokeorder::onLoad()
{
    m_skin->centreOnScreen();
    // The page last written, as the viewer always opened with; a "Strokes"
    // click writes and shows its own page right after.
    const auto page = strokes::readPageFile(context().folder.path());
    // Without a page file the empty page leads showPage to its no-animation message for "this
    // character", since onLoad knows no character.
    showPage(page.value_or(QString()), QString());
}

void Strokeorder::Writehtml(const QString& code)
{
    const QString character = characterOf(code);
    QString page;
    QString error;
    {
        const QString path = QDir(context().folder.path()).filePath(characterDatabaseFile());
        const auto database = platform::Database::open(path, nullptr, &error);
        if (!database) {
            showUnavailable(character, QStringLiteral("opened"));
            return;
        }
        const auto row = CharacterDatabase(*database).byCode(code, &error);
        // A missing row with empty error text means the code has no entry, so it falls through as
        // an empty page and gets the no-animation message; only a read error stops here.
        if (!row && !error.isEmpty()) {
            showUnavailable(character, QStringLiteral("read"));
            return;
        }
        // A null strokeanimation column also leaves the page empty.
        if (row && !row->strokeanimation.isNull())
            page = row->strokeanimation.toString();
    }
    // The page file follows the database, also when the character has none;
    // what is shown does not depend on the file being writable.
    strokes::writePageFile(context().folder.path(), page);
    showPage(page, character);
    m_ui->Browser->replay();
    if (isVisible())
        raise();
}

void Strokeorder::showUnavailable(const QString& character, const QString& failed)
{
    // As for a character without an animation: the previous page must not stay.
    strokes::writePageFile(context().folder.path(), QString());
    m_ui->lblCharacter->setText(character);
    m_ui->Browser->showMessage(
        QStringLiteral("The character database could not be %1, so the stroke order of %2 cannot be shown.")
            .arg(failed, character));
}

void Strokeorder::showPage(const QString& page, const QString& character)
{
    m_ui->lblCharacter->setText(character);
    // An empty character, as from onLoad, is named in words in the messages.
    const QString subject = character.isEmpty() ? QStringLiteral("this character") : character;
    // trimmed makes a page of only whitespace count as no page.
    if (page.trimmed().isEmpty()) {
        m_ui->Browser->showMessage(
            QStringLiteral("There is no stroke-order animation for %1 in the character database.").arg(subject));
        return;
    }
    QString error;
    // On a parse failure read returns nothing and fills error, which the message shows after a
    // blank line.
    const auto played = strokes::AnimationPage::read(page, &error);
    if (!played) {
        m_ui->Browser->showMessage(QStringLiteral("The stroke-order animation stored for %1 is damaged and cannot be "
                                                  "played.\n\n%2")
                                       .arg(subject, error));
        return;
    }
    // A page that parses but holds no strokes gets its own message instead of an empty player.
    if (played->isEmpty()) {
        m_ui->Browser->showMessage(
            QStringLiteral("The stroke-order animation stored for %1 has no strokes.").arg(subject));
        return;
    }
    // Only this path hands strokes to the player; the others leave a message.
    m_ui->Browser->setStrokeData(*played);
}

} // namespace dictionary
