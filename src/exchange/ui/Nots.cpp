/*
 * Builds the missing-words window from two group boxes. On the left, List1 shows the words
 * recorded in the missing-words file of the program folder. "Erase" rewrites that file without the
 * selected word, and "Send" uploads the words to the service. After each of these the list is read
 * again, and the count goes to the window title and to missingCountChanged. On the right, list2
 * shows a WordListModel. "Connect to server" fills it with the new words the word dictionary does
 * not have yet, and "Download" adds them to the dictionary. m_listed decides whether a download
 * may go ahead.
 */
#include "exchange/ui/Nots.h"

#include "dictionary/DictionaryFiles.h"
#include "exchange/MissingWordsFile.h"
#include "exchange/MissingWordsUpload.h"
#include "exchange/NewWordsDownload.h"
#include "exchange/WordListModel.h"
#include "exchange/ui/ExchangeWindow.h"
#include "exchange/ui/NotsControls.h"
#include "platform/Database.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/TwipsLayout.h"
#include "webservice/SOAPSender.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace exchange {

using webservice::SOAPSender;

Nots::Nots(platform::AppContext& context) : windows::MissingWordsWindow(context), m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("Nots"));
    auto* layout = new QHBoxLayout(this);

    m_ui->Frame1 = new QGroupBox(QStringLiteral("List of \"No results\""), this);
    m_ui->Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* left = new QVBoxLayout(m_ui->Frame1);
    m_ui->List1 = new QListWidget(m_ui->Frame1);
    m_ui->List1->setObjectName(QStringLiteral("List1"));
    // The list is sorted, so a row's position does not follow the order of the words in the file.
    // Rows are rebuilt from the text alone.
    m_ui->List1->setSortingEnabled(true);
    m_ui->List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ui->List1->setStyleSheet(QStringLiteral("QListWidget { background: #c0c0c0; }"));
    QFont bold = m_ui->List1->font();
    bold.setBold(true);
    m_ui->List1->setFont(bold);
    m_ui->Label1 = wrappedLabel(
        QStringLiteral("Label1"),
        QStringLiteral("To erase an entry click on the word and then click the button\"Erase\""), m_ui->Frame1);
    m_ui->Command3 = namedButton(QStringLiteral("Command3"), QStringLiteral("Erase"), m_ui->Frame1);
    m_ui->Label2 =
        wrappedLabel(QStringLiteral("Label2"),
                     QStringLiteral("To send the words to us you can click the button to the right. This will "
                                    "send the missing words to us. Note, you need to be connected to internet "
                                    "to be able to do this!"),
                     m_ui->Frame1);
    m_ui->Command1 = namedButton(QStringLiteral("Command1"), QStringLiteral("Send"), m_ui->Frame1);
    left->addWidget(m_ui->List1, 1);
    left->addWidget(m_ui->Label1);
    left->addWidget(m_ui->Command3);
    auto* send = new QHBoxLayout;
    send->addWidget(m_ui->Label2, 1);
    send->addWidget(m_ui->Command1);
    left->addLayout(send);

    m_ui->Frame4 = new QGroupBox(QStringLiteral("List of New words at Quorvath server"), this);
    m_ui->Frame4->setObjectName(QStringLiteral("Frame4"));
    auto* right = new QVBoxLayout(m_ui->Frame4);
    m_ui->list2 = new QListView(m_ui->Frame4);
    m_ui->list2->setObjectName(QStringLiteral("list2"));
    m_newWords = new WordListModel(this);
    m_ui->list2->setModel(m_newWords);
    // Every row one line high: a list of every word on the service is laid
    // out without measuring each.
    m_ui->list2->setUniformItemSizes(true);
    // The count of a listing or a download stays in sight however far the
    // list was scrolled.
    connect(m_newWords, &WordListModel::noticeShown, m_ui->list2, [list = m_ui->list2](const QModelIndex& notice) {
        list->scrollTo(notice, QAbstractItemView::PositionAtTop);
    });
    m_ui->Label4 = wrappedLabel(QStringLiteral("Label4"), QStringLiteral("To download those words, press the button. "),
                                m_ui->Frame4);
    m_ui->Command2 = namedButton(QStringLiteral("Command2"), QStringLiteral("Download"), m_ui->Frame4);
    m_ui->Label3 = wrappedLabel(QStringLiteral("Label3"),
                                QStringLiteral("This button connects to the Quorvath web service, from which new words "
                                               "can be downloaded. Make sure your internet connection is up before you "
                                               "click."),
                                m_ui->Frame4);
    m_ui->Command4 = namedButton(QStringLiteral("Command4"), QStringLiteral("Connect to server"), m_ui->Frame4);
    right->addWidget(m_ui->list2, 1);
    right->addWidget(m_ui->Label4);
    right->addWidget(m_ui->Command2);
    right->addWidget(m_ui->Label3);
    right->addWidget(m_ui->Command4);

    layout->addWidget(m_ui->Frame1);
    layout->addWidget(m_ui->Frame4);
    addFileExitMenu(this);
    setFixedSize(platform::twipsToPixels(this, 9600), platform::twipsToPixels(this, 6600));

    connect(m_ui->Command1, &QPushButton::clicked, this, &Nots::Command1_Click);
    connect(m_ui->Command3, &QPushButton::clicked, this, &Nots::Command3_Click);
    connect(m_ui->Command4, &QPushButton::clicked, this, &Nots::Command4_Click);
    connect(m_ui->Command2, &QPushButton::clicked, this, &Nots::Command2_Click);
}

Nots::~Nots() = default;

void Nots::onLoad()
{
    m_sender = std::make_unique<SOAPSender>();
    centreOnScreen(this);
    // If the file cannot be read, FyllLista returns -1 and the title is left unchanged.
    const int count = FyllLista();
    if (count >= 0)
        setWindowTitle(QString::number(count));
}

void Nots::Adda(const QString& word)
{
    // A word that cannot be recorded is lost to this list only; the search
    // that missed it has already said so.
    MissingWordsFile::append(context().folder.path(), word);
}

int Nots::FyllLista()
{
    // The list is cleared before reading, so a failed read leaves it empty rather than showing
    // stale words.
    m_ui->List1->clear();
    QStringList words;
    if (!MissingWordsFile::read(context().folder.path(), &words))
        return -1;
    m_ui->List1->addItems(words);
    return m_ui->List1->count();
}

// Unlike onLoad, this also emits the new count, but only when the file could be read.
void Nots::showCount()
{
    const int count = FyllLista();
    if (count < 0)
        return;
    setWindowTitle(QString::number(count));
    emit missingCountChanged(count);
}

void Nots::Command1_Click()
{
    m_sender = std::make_unique<SOAPSender>();
    const MissingWordsSent sent = MissingWordsUpload::send(*m_sender, serviceHostOf(this), context().folder.path());
    // The list is read again even when the send fails, because the words that reached the server
    // have already been removed from the file.
    showCount();
    if (sent.ok) {
        tell(this, QStringLiteral("Upload complete"));
        return;
    }
    QString text = QStringLiteral("The upload failed: ") + sent.error;
    // For example, if 4 of 10 words reached the server, the message says that 4 were taken off the
    // list and the other 6 stay.
    if (!sent.sent.isEmpty())
        text += QStringLiteral("\n\n%1 of the words reached the server and were taken off the list; the other %2 "
                               "stay for the next try.")
                    .arg(sent.sent.size())
                    .arg(sent.kept.size());
    tell(this, text);
}

void Nots::Command3_Click()
{
    QStringList words;
    // Only a word the user sees selected goes: the list keeps a current item
    // (the first, once it has had the focus) even when nothing is selected.
    QListWidgetItem* current = m_ui->List1->currentItem();
    // More rows may be selected, but at most one word goes per click: the current item, and only
    // when it is selected. Empty lines are also dropped from the rewritten file.
    if (current && !current->isSelected())
        current = nullptr;
    for (int i = 0; i < m_ui->List1->count(); ++i)
        if (m_ui->List1->item(i) != current && !m_ui->List1->item(i)->text().isEmpty())
            words << m_ui->List1->item(i)->text();
    QString error;
    if (!MissingWordsFile::write(context().folder.path(), words, &error))
        tell(this, QStringLiteral("The list of missing words could not be saved: ") + error);
    // The list is rebuilt from the file as written, so the list and the file match again, even
    // when the write failed.
    showCount();
}

std::unique_ptr<platform::Database> Nots::openWordDictionary()
{
    QString error;
    auto words = platform::Database::open(QDir(context().folder.path()).filePath(dictionary::wordDictionaryFile()),
                                          nullptr, &error);
    if (!words)
        tell(this, QStringLiteral("The word dictionary could not be opened: ") + error);
    return words;
}

void Nots::Command4_Click()
{
    m_sender = std::make_unique<SOAPSender>();
    // Only the words a download would add are listed: the dictionary knows
    // which ones an earlier download took.
    const auto words = openWordDictionary();
    if (!words)
        return;
    // A first listing may hold every word on the service: its first line
    // says how far it has got meanwhile.
    m_newWords->setNotice(listingText(0, 0));
    const NewWordList listed = NewWordsDownload::list(
        *m_sender, serviceHostOf(this), context().folder.path(), *words,
        [this](qint64 bytes, qint64 count) { m_newWords->setNotice(listingText(bytes, count)); });
    // An empty notice removes the progress line; the listed words are added only when the listing
    // succeeded.
    m_newWords->setNotice({});
    if (listed.ok)
        m_newWords->append(listed.words);
    // m_listed records the result of the listing for a later "Download" and returns the message to
    // show, if any.
    const QString message = m_listed.listed(listed);
    if (!message.isEmpty())
        tell(this, message);
}

void Nots::Command2_Click()
{
    m_sender = std::make_unique<SOAPSender>();
    // Without a listing that allows a download, the click does nothing; only the sender has been
    // replaced.
    if (!m_listed.downloadGoesOn())
        return;
    const auto words = openWordDictionary();
    if (!words)
        return;
    // The words come in one answer, then each word's translations in one of
    // its own: the first line counts the one, then the others.
    m_newWords->setNotice(downloadingText(0));
    const NewWordsReceived received = NewWordsDownload::download(
        *m_sender, serviceHostOf(this), context().folder.path(), *words,
        [this](qint64, qint64 count) { m_newWords->setNotice(downloadingText(count)); },
        [this](qint64 done, qint64 total) { m_newWords->setNotice(translatingText(done, total)); });
    m_newWords->setNotice({});
    // The windows that read the dictionary take it again.
    if (received.added > 0)
        context().state.wordsAdded();
    // A complete failure leaves the listed words on screen and leaves m_listed as it was.
    if (!received.ok && received.added == 0) {
        tell(this, QStringLiteral("The download failed, and no word was added: ") + received.error);
        return;
    }
    // Once any word is in, the listing is out of date: the list is emptied and m_listed learns
    // that a download happened.
    m_newWords->clear();
    m_listed.downloaded();
    if (!received.ok) {
        // The words are in; only the time of the download was not kept.
        tell(this,
             QStringLiteral("The new words were added, but the download could not be finished: ") + received.error);
        return;
    }
    QStringList lines{QStringLiteral("Download complete")};
    if (received.more)
        lines << QStringLiteral("%1 new words were added, and more are waiting: \"Connect to server\" lists them "
                                "for the next download.")
                     .arg(received.added);
    if (received.passedOver.count > 0)
        lines << received.passedOver.text();
    tell(this, lines.join(QStringLiteral("\n\n")));
}

QString Nots::listingText(qint64 bytes, qint64 words)
{
    // With one decimal place, 2,500,000 bytes and 1200 words read "Listing: 1200 words, 2.5 MB".
    return QStringLiteral("Listing: %1 words, %2 MB").arg(words).arg(double(bytes) / 1e6, 0, 'f', 1);
}

QString Nots::downloadingText(qint64 words)
{
    return QStringLiteral("Downloading: %1 words").arg(words);
}

QString Nots::translatingText(qint64 done, qint64 total)
{
    return QStringLiteral("Translations: %1 of %2").arg(done).arg(total);
}

} // namespace exchange
