/*
 * Lists the characters whose stroke animations the web service holds since the last download, then
 * downloads them into the character database. "Connect to server" asks for the list and keeps the
 * place it reports in m_lastpost2. "Download" asks from that place, and moves it when the answer
 * was cut off or the service had to be read from the start. Both make a fresh sender and open the
 * character database for that call only. While the call runs, a callback updates a progress line
 * put first in the list.
 */
#include "exchange/ui/Dstrokes.h"

#include "dictionary/DictionaryFiles.h"
#include "exchange/AnimationDownload.h"
#include "exchange/Sentence.h"
#include "exchange/ui/DstrokesControls.h"
#include "exchange/ui/ExchangeWindow.h"
#include "platform/Database.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/TwipsLayout.h"
#include "webservice/SOAPSender.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace exchange {

using webservice::SOAPSender;

namespace {

// The busy pointer for the whole program while a download runs, restored
// on every way out.
struct BusyPointer {
    // Qt stacks override cursors, so each object pushes one and its destructor pops that one, even
    // on an early return.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace

// Lays out the list, labels and buttons in one group box; "Download" stays disabled until a
// listing is asked for.
Dstrokes::Dstrokes(platform::AppContext& context)
    : windows::AnimationDownloadWindow(context)
    , m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("Dstrokes"));
    setWindowTitle(QStringLiteral("Download stroke order animations"));
    auto* layout = new QVBoxLayout(this);
    m_ui->Frame4 = new QGroupBox(QStringLiteral("List of new Stroke animations at Quorvath server"), this);
    m_ui->Frame4->setObjectName(QStringLiteral("Frame4"));
    auto* frame = new QVBoxLayout(m_ui->Frame4);
    m_ui->list2 = new QListWidget(m_ui->Frame4);
    m_ui->list2->setObjectName(QStringLiteral("list2"));
    QFont large = m_ui->list2->font();
    // Characters are shown half as large again; progress lines set their own size back.
    large.setPointSizeF(large.pointSizeF() * 1.5);
    m_ui->list2->setFont(large);
    m_ui->Label4 =
        wrappedLabel(QStringLiteral("Label4"),
                     QStringLiteral("To download those animations, press the button.  It might take a while. "
                                    "There wil be a text saying\"downloaded\" when you are done."),
                     m_ui->Frame4);
    m_ui->Command2 = namedButton(QStringLiteral("Command2"), QStringLiteral("Download"), m_ui->Frame4);
    m_ui->Command2->setEnabled(false);
    m_ui->Label3 =
        wrappedLabel(QStringLiteral("Label3"),
                     QStringLiteral("This button connects to the Quorvath web service, from which new stroke "
                                    "animations can be downloaded. Make sure your internet connection is up "
                                    "before you click."),
                     m_ui->Frame4);
    m_ui->Command4 = namedButton(QStringLiteral("Command4"), QStringLiteral("Connect to server"), m_ui->Frame4);
    frame->addWidget(m_ui->list2, 1);
    frame->addWidget(m_ui->Label4);
    frame->addWidget(m_ui->Command2);
    frame->addWidget(m_ui->Label3);
    frame->addWidget(m_ui->Command4);
    layout->addWidget(m_ui->Frame4);
    addFileExitMenu(this);
    // Fixed at 5400 by 6600 twips, turned into pixels for this window.
    setFixedSize(platform::twipsToPixels(this, 5400), platform::twipsToPixels(this, 6600));

    connect(m_ui->Command4, &QPushButton::clicked, this, &Dstrokes::Command4_Click);
    connect(m_ui->Command2, &QPushButton::clicked, this, &Dstrokes::Command2_Click);
}

Dstrokes::~Dstrokes() = default;

void Dstrokes::onLoad()
{
    m_sender = std::make_unique<SOAPSender>();
    centreOnScreen(this);
}

void Dstrokes::Command4_Click()
{
    // Enabled on asking, whatever the listing returns; with an empty list "Download" returns at
    // once.
    m_ui->Command2->setEnabled(true);
    m_sender = std::make_unique<SOAPSender>();
    m_ui->list2->clear();
    // What she has taken already is not listed again.
    const std::unique_ptr<platform::Database> characters = openCharacters();
    if (!characters)
        return;
    // A long list (every character's, on a class's share of a school link)
    // takes minutes: its first line says how far it has got meanwhile.
    QListWidgetItem* progress = addProgressLine(listingText(0, 0));
    const AnimationList listed = AnimationDownload::list(
        *m_sender, serviceHostOf(this), context().folder.path(), *characters,
        [progress](qint64 bytes, qint64 animations) { progress->setText(listingText(bytes, animations)); });
    // Removes the progress line, whose item the callback wrote to, before the results or a
    // message.
    m_ui->list2->clear();
    if (!listed.ok) {
        tell(this, QStringLiteral("The new animations could not be listed: ") + sentence(listed.error));
        return;
    }
    // Only a listing that succeeded moves the place; a failed one keeps the earlier place.
    m_lastpost2 = listed.lastpost2;
    for (const qint64 nummer : listed.numbers)
        m_ui->list2->addItem(QString(AnimationDownload::character(nummer)));
    if (m_ui->list2->count() == 0)
        tell(this, QStringLiteral(" There are no new animations available"));
}

void Dstrokes::Command2_Click()
{
    // Made first so every return below, the empty-list one included, restores the pointer.
    const BusyPointer busy;
    if (m_ui->list2->count() == 0)
        return;
    m_sender = std::make_unique<SOAPSender>();
    const QString folder = context().folder.path();
    const std::unique_ptr<platform::Database> characters = openCharacters();
    if (!characters)
        return;
    // While the answer arrives, the list's first line says how far it has
    // got; the window repaints meanwhile.
    QListWidgetItem* progress = addProgressLine(progressText(0, 0));
    // Asks from the place the listing or an earlier cut left in m_lastpost2.
    const AnimationsReceived received = AnimationDownload::download(
        *m_sender, serviceHostOf(this), folder, m_lastpost2, *characters,
        [progress](qint64 bytes, qint64 animations) { progress->setText(progressText(bytes, animations)); });
    // takeItem hands the progress line back to the caller, so it is deleted here.
    delete m_ui->list2->takeItem(0);
    // Checked before ok: a cut answer still stored what came before the cut, so its place is kept
    // and reported instead of a plain failure.
    if (received.partial) {
        // What came is stored; the next download asks from there.
        m_lastpost2 = received.lastpost2;
        tell(this, QStringLiteral("The download stopped before its end: %1 %2 new animations that came before were "
                                  "stored; press \"Download\" to go on from there.")
                       .arg(sentence(received.error))
                       .arg(received.stored));
        return;
    }
    if (!received.ok) {
        tell(this, QStringLiteral("The download failed: ") + sentence(received.error));
        return;
    }
    // Read from the beginning, the service being behind the place the list
    // was asked from: "Download" again goes on from where it got.
    if (received.caughtUp)
        m_lastpost2 = received.lastpost2;
    // On success the list keeps only the word "Downloaded".
    m_ui->list2->clear();
    m_ui->list2->addItem(QStringLiteral("Downloaded"));
    if (received.unreadable > 0)
        tell(
            this,
            QStringLiteral("%1 of the animations were no stroke animation and were skipped.").arg(received.unreadable));
}

// Opens the file the dictionary names in the program's folder. On failure it says why and returns
// null. The caller's pointer closes the database when the click returns.
std::unique_ptr<platform::Database> Dstrokes::openCharacters()
{
    QString error;
    auto characters = platform::Database::open(
        QDir(context().folder.path()).filePath(dictionary::characterDatabaseFile()), nullptr, &error);
    if (!characters)
        tell(this, QStringLiteral("The character database could not be opened: ") + error);
    return characters;
}

QListWidgetItem* Dstrokes::addProgressLine(const QString& text)
{
    auto* line = new QListWidgetItem(text);
    // At the window's own size: the list's large one is for the characters.
    QFont normal = m_ui->list2->font();
    normal.setPointSizeF(font().pointSizeF());
    line->setFont(normal);
    m_ui->list2->insertItem(0, line);
    // Scrolled to the top so the line is seen even when the list was scrolled down.
    m_ui->list2->scrollToTop();
    return line;
}

QString Dstrokes::listingText(qint64 bytes, qint64 animations)
{
    // Example: 2,345,678 bytes and 12 animations give "Listing: 12 new animations (2.35 MB)".
    return QStringLiteral("Listing: %1 new animations (%2 MB)").arg(animations).arg(double(bytes) / 1e6, 0, 'f', 2);
}

QString Dstrokes::progressText(qint64 bytes, qint64 animations)
{
    // One decimal here: 2,345,678 bytes show as 2.3 MB.
    return QStringLiteral("Downloading: %1 animations (%2 MB)").arg(animations).arg(double(bytes) / 1e6, 0, 'f', 1);
}

} // namespace exchange
