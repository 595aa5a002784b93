/*
 * Steps through the stroke pages of a contributor's collection, showing each entry's translation
 * and pinyin and finding characters that may match it. It previews the page and uploads it as the
 * chosen character's animation. Every step goes through m_collection, which Command1 must open
 * first. The entry then fills Text1 and Text2, the current candidate fills TextBox1 and Text3, and
 * Writehtml writes and plays the page. "Next", the skip button and the three next-candidate
 * buttons move the collection on, and "Update" sends the entry's page with the candidate's number.
 */
#include "exchange/ui/Form1.h"

#include "exchange/AnimationDownload.h"
#include "exchange/BulkAnimationUpload.h"
#include "exchange/ui/ExchangeWindow.h"
#include "exchange/ui/Form1Controls.h"
#include "platform/OutsideText.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/TwipsLayout.h"
#include "strokes/AnimationPage.h"
#include "strokes/PageFile.h"
#include "strokes/ui/StrokePlayer.h"
#include "webservice/SOAPSender.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>

namespace exchange {

using webservice::SOAPSender;

namespace {

// Names a widget and puts it at the position and size the design gives, through platform::place.
template <class T>
T* named(T* widget, const char* name, double left, double top, double width, double height)
{
    widget->setObjectName(QLatin1String(name));
    platform::place(widget, left, top, width, height);
    return widget;
}

// The message "Update" shows both when there is nothing to send and when sending failed.
const QString kNotSent = QStringLiteral(" Something went wrong and your animations is not send. Try again");

} // namespace

Form1::Form1(platform::AppContext& context)
    : windows::BulkAnimationUploadWindow(context)
    , m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    resize(platform::twipsToPixels(this, 10365), platform::twipsToPixels(this, 7515));

    m_ui->Command1 = named(new QPushButton(QStringLiteral("Command1"), this), "Command1", 120, 0, 1215, 495);
    m_ui->Command2 = named(new QPushButton(QStringLiteral("Next"), this), "Command2", 1560, 0, 1215, 495);
    m_ui->Text1 = named(new QLineEdit(this), "Text1", 120, 600, 2655, 495);
    m_ui->Text2 = named(new QLineEdit(this), "Text2", 120, 1200, 2655, 495);
    m_ui->TextBox1 = named(new QLineEdit(this), "TextBox1", 120, 1800, 2655, 1575);
    QFont large = m_ui->TextBox1->font();
    // The candidate character is drawn 900 twips high, centred.
    large.setPixelSize(platform::twipsToPixels(this, 900));
    m_ui->TextBox1->setFont(large);
    m_ui->TextBox1->setAlignment(Qt::AlignCenter);
    m_ui->Text3 = named(new QLineEdit(this), "Text3", 120, 3480, 1215, 495);
    m_ui->Command3 = named(new QPushButton(QStringLiteral("Command3"), this), "Command3", 1440, 3480, 1215, 495);
    m_ui->Text4 = named(new QLineEdit(this), "Text4", 120, 4200, 2415, 495);
    m_ui->Command5 = named(new QPushButton(QStringLiteral("Command5"), this), "Command5", 120, 4800, 855, 495);
    m_ui->Command6 = named(new QPushButton(QStringLiteral("Command6"), this), "Command6", 1680, 4800, 855, 495);
    m_ui->Text5 = named(new QLineEdit(QStringLiteral("Text5"), this), "Text5", 960, 5280, 735, 375);
    m_ui->Command7 = named(new QPushButton(QStringLiteral("Command7"), this), "Command7", 1800, 5400, 735, 255);
    m_ui->Text6 = named(new QLineEdit(this), "Text6", 0, 5760, 2415, 495);
    m_ui->Command9 = named(new QPushButton(QStringLiteral("Command5"), this), "Command9", 0, 6360, 855, 495);
    m_ui->Command8 = named(new QPushButton(QStringLiteral("Command6"), this), "Command8", 1560, 6360, 855, 495);
    m_ui->Command4 = named(new QPushButton(QStringLiteral("Update"), this), "Command4", 600, 6960, 1215, 495);
    m_ui->Browser = named(new strokes::StrokePlayer(this), "Browser", 2880, 120, 7095, 6375);

    // The narrow buttons keep their designed sizes; a smaller face and no
    // padding keep their captions readable.
    for (QPushButton* b : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        QFont small = b->font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        b->setFont(small);
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
    }

    connect(m_ui->Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(m_ui->Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(m_ui->Command7, &QPushButton::clicked, this, &Form1::Command7_Click);
    connect(m_ui->Command5, &QPushButton::clicked, this, &Form1::Command5_Click);
    connect(m_ui->Command9, &QPushButton::clicked, this, &Form1::Command9_Click);
    // The three buttons share one candidate list, so each steps through the same candidates.
    for (QPushButton* next : {m_ui->Command3, m_ui->Command6, m_ui->Command8})
        connect(next, &QPushButton::clicked, this, &Form1::nextMatch);
    connect(m_ui->Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
}

Form1::~Form1() = default;

void Form1::onLoad()
{
    m_sender = std::make_unique<SOAPSender>();
    centreOnScreen(this);
}

// With no entry, past the end or before opening, the boxes keep what they showed.
void Form1::showEntry()
{
    if (const StrokeEntry* entry = m_collection.entry()) {
        m_ui->Text1->setText(entry->transl);
        m_ui->Text2->setText(entry->pinyin);
    }
}

// With withNumber false, Text3 is left as it was, as after Command1.
void Form1::showMatch(bool withNumber)
{
    const CharacterMatch* match = m_collection.candidate();
    // Without a candidate the boxes show none, as "Update" would send none.
    if (!match) {
        m_ui->TextBox1->clear();
        if (withNumber)
            m_ui->Text3->clear();
        return;
    }
    m_ui->TextBox1->setText(QString(AnimationDownload::character(match->nummer)));
    if (withNumber)
        m_ui->Text3->setText(QString::number(match->nummer));
}

void Form1::Writehtml()
{
    const StrokeEntry* entry = m_collection.entry();
    // No entry gives an empty page: the file is still written, and the preview says there is no
    // page.
    const QString page = entry ? entry->cordinates : QString();
    strokes::writePageFile(context().folder.path(), page);
    // The preview plays the page as "Update" would send it.
    const QString sent = BulkAnimationUpload::pageToSend(page);
    QString error;
    // The stored page decides whether there is anything to show; the page as it would be sent is
    // what is played.
    if (page.trimmed().isEmpty())
        m_ui->Browser->showMessage(QStringLiteral("No page to show."));
    else if (const auto played = strokes::AnimationPage::read(sent, &error))
        m_ui->Browser->setStrokeData(*played);
    else
        m_ui->Browser->showMessage(QStringLiteral("This page is no stroke animation:\n") + error);
    m_ui->Browser->replay();
}

void Form1::Command1_Click()
{
    // A collection that cannot be opened leaves the boxes as they were.
    if (!m_collection.open(context().folder.path()))
        return;
    showEntry();
    const QString statement = m_collection.statementText(MatchBy::WholeTranslation);
    m_collection.match(MatchBy::WholeTranslation);
    // Text2 then shows the statement the match ran instead of the pinyin; with no entry it keeps
    // what it had.
    if (m_collection.entry())
        m_ui->Text2->setText(statement);
    showMatch(false);
    Writehtml();
}

// The caption takes the entry's first column as plain text; with no entry the caption stays.
void Form1::stepped(MatchBy by)
{
    showEntry();
    m_collection.match(by);
    Writehtml();
    showMatch(true);
    if (const StrokeEntry* entry = m_collection.entry())
        setWindowTitle(platform::plainTitle(entry->first));
}

void Form1::Command2_Click()
{
    if (!m_collection.isOpen())
        return;
    // Past the last entry, entry() is null: the boxes and caption stay, and the preview says there
    // is no page.
    m_collection.next();
    stepped(MatchBy::FirstTranslation);
}

void Form1::Command7_Click()
{
    bool ok = false;
    // toShort takes a whole number within a short: "3" steps three entries, while "40000" or "3.5"
    // fail and nothing moves.
    const int count = m_ui->Text5->text().trimmed().toShort(&ok);
    // No whole number, no step.
    if (!ok || !m_collection.isOpen())
        return;
    m_collection.skip(count);
    stepped(MatchBy::SecondPartInPinyin);
}

void Form1::Command5_Click()
{
    // Whether the look-up ran or not, the boxes show the candidate the collection now stands on.
    m_collection.match(MatchBy::TranslationContaining, m_ui->Text4->text());
    showMatch(true);
}

void Form1::Command9_Click()
{
    m_collection.match(MatchBy::PinyinContaining, m_ui->Text6->text());
    showMatch(true);
}

void Form1::nextMatch()
{
    // At the last candidate the boxes keep showing it.
    if (m_collection.nextCandidate())
        showMatch(true);
}

void Form1::Command4_Click()
{
    const StrokeEntry* entry = m_collection.entry();
    const CharacterMatch* match = m_collection.candidate();
    // Both an entry and a candidate are needed; if either is missing, the same message as a failed
    // send is shown.
    if (!entry || !match) {
        tell(this, kNotSent);
        return;
    }
    // Sends the page as stored, with the candidate's number and today's date.
    const BulkPageSent sent = BulkAnimationUpload::send(*m_sender, serviceHostOf(this), entry->cordinates,
                                                        match->nummer, QDate::currentDate());
    // The service's error follows after a blank line.
    if (!sent.ok)
        tell(this, kNotSent + QStringLiteral("\n\n") + sent.error);
}

} // namespace exchange
