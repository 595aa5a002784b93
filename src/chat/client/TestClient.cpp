/*
 * Drives the student's test tab from the teacher's test messages and the student's own actions,
 * reaching the window only through TestClientView and the server only through ChatClient.
 * testMessage dispatches each word: "testnr" sets the answer mode, a time limit starts the
 * countdown, questions go to the transcript and open one answer box, and the log-in verdicts
 * change the log-in state. m_answered ties questions to sendAnswer: a test number or a time limit
 * clears it, a sent answer sets it, and while it is set no question reopens a box and no second
 * answer goes out. The Chinese answer is a vector of shown/code pairs, joined column by column on
 * demand for the preview and for the code that is sent.
 */
#include "chat/client/TestClient.h"

#include "chat/client/ChatClient.h"
#include "chat/protocol/Arguments.h"
#include "chat/protocol/ChatLine.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/PaneLine.h"
#include "platform/OutsideText.h"

#include <limits>

namespace chat::client {

namespace p = protocol;
using M = protocol::MessageId;

namespace {
// Every transcript entry ends with this, because the view expects each text to carry its own line
// end.
const QString kCrLf = QStringLiteral("\r\n");
constexpr QChar kEnq{u'\x05'};
} // namespace

TestClient::TestClient(ChatClient& client, TestClientView& view, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_view(view)
{
    // One tick a second by default; setTickInterval may shorten it, but each tick still takes
    // exactly one from m_seconds.
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, [this] {
        // It runs on below zero after "time" until the next time limit.
        if (m_seconds > std::numeric_limits<int>::min())
            --m_seconds;
        // Each tick redraws the panel, so a negative count is shown as it is; the check above only
        // stops the decrement at the smallest int, where it would overflow.
        m_view.showSecondsLeft(QString::number(m_seconds));
    });
}

void TestClient::append(const QString& line)
{
    // What the teacher's window sends is one line of the transcript, whatever
    // it holds.
    m_view.appendTranscript(platform::onOneLine(line) + kCrLf);
}

void TestClient::testMessage(M id, const QString& argument)
{
    switch (id) {
    case M::TestNr:
        // The parser has checked it is 0, 1 or 2.
        if (const auto mode = p::wholeNumber(argument.trimmed())) {
            // A new test number clears m_answered, so the next question reopens a box and
            // sendAnswer accepts again; a non-number leaves both mode and m_answered as they were.
            m_mode = int(*mode);
            m_answered = false;
        }
        break;
    case M::TimerTime: timeLimit(argument); break;
    case M::Question:
    case M::QuestionPinyin:
    case M::QuestionTranslation:
    case M::QuestionCharacterSound:
    case M::QuestionPinyinSound: question(id, argument); break;
    case M::Time:
        append(argument);
        // The count goes on from wherever it stood, possibly below zero; only timeLimit sets
        // m_seconds again.
        m_countdown.start();
        break;
    case M::Time2:
        append(argument);
        m_countdown.stop();
        // An empty text blanks the seconds panel, which marks that no test runs.
        m_view.showSecondsLeft(QString());
        break;
    case M::Green:
        // Stays true until connectionClosed; logIn refuses to send again meanwhile.
        m_loggedIn = true;
        m_view.showLoggedIn(true);
        break;
    case M::WrongId:
        m_view.showMessage(
            QStringLiteral(" your id and name do not match with the database, please enter a valid id and name"));
        break;
    case M::WrongId2:
        m_view.showMessage(QStringLiteral(" You have logged in with a name that already exist in the database. "
                                          "Please change your Nickname and retry."));
        break;
    case M::YourId:
        // A reply that is not a whole number is dropped without telling the student.
        if (p::wholeNumber(argument.trimmed()))
            m_view.showNewId(argument.trimmed());
        break;
    default: break;
    }
}

void TestClient::timeLimit(const QString& argument)
{
    const auto seconds = p::wholeNumber(argument.trimmed());
    // Rejects non-numbers, negatives and values past int; for "90" the panel shows 90 at once and
    // 89 one tick later, since start() also restarts a running timer's interval.
    if (!seconds || *seconds < 0 || *seconds > std::numeric_limits<int>::max())
        return;
    m_seconds = int(*seconds);
    m_answered = false;
    m_view.showSecondsLeft(QString::number(m_seconds));
    m_countdown.start();
}

void TestClient::question(M id, const QString& argument)
{
    // Question and QuestionCharacterSound, and anything else routed here, keep the Chinese box.
    AnswerBox box = AnswerBox::Chinese;
    switch (id) {
    case M::QuestionPinyin:
        // Pinyin and translation questions are rebuilt from code items by askedWord; the sound and
        // other questions go to the transcript as they came.
        m_view.appendTranscript(askedWord(QStringLiteral("What is the pinyin for:"), argument));
        box = AnswerBox::Pinyin;
        break;
    case M::QuestionTranslation:
        m_view.appendTranscript(askedWord(QStringLiteral("What is the translation for:"), argument));
        box = AnswerBox::Translation;
        break;
    case M::QuestionPinyinSound:
        append(argument);
        box = AnswerBox::Pinyin;
        break;
    default:
        // The characters questions, the manual question and the verdicts.
        append(argument);
        break;
    }
    // A verdict on the answer just sent does not open the boxes again. A
    // question opens only its own box: one left open by an unanswered
    // question would send this question's kind of answer, not what was typed.
    if (!m_answered) {
        m_view.disableAnswerBoxes();
        m_view.enableAnswerBox(box);
    }
}

// With "x", then ENQ, then "i1:i2:rest", the segments "i1" and "i2" go to itemValue and each one
// it accepts adds its character; a segment it rejects is skipped, and "rest" has no ":" after it
// so is never read; without an ENQ the scan starts at the first character.
QString TestClient::askedWord(const QString& lead, const QString& argument)
{
    // The items follow the first ENQ; text after the last ":" is no item.
    const qsizetype enq = argument.indexOf(kEnq);
    QString text = lead;
    qsizetype start = enq < 0 ? 0 : enq + 1;
    for (qsizetype i = start; i < argument.size(); ++i) {
        if (argument.at(i) != u':')
            continue;
        if (const auto value = p::code::itemValue(QStringView(argument).mid(start, i - start)))
            text += QChar(*value);
        start = i + 1;
    }
    return platform::onOneLine(text) + QStringLiteral(" ?") + kCrLf;
}

void TestClient::connectionClosed()
{
    // Acts only while logged in, so repeated reports of a closed connection show the red button
    // once.
    if (!m_loggedIn)
        return;
    m_loggedIn = false;
    m_view.showLoggedIn(false);
}

void TestClient::logIn(const QString& idText)
{
    if (m_loggedIn)
        return;
    const QString id = idText.trimmed();
    // The trimmed id must be a whole number before anything is sent.
    if (!p::wholeNumber(id)) {
        m_view.showMessage(QStringLiteral("You need to enter a valid student id in the textbox"));
        return;
    }
    m_client.sendStudentId(id);
}

TestClient::Registration TestClient::registerStudent(const QString& idText, const QString& name, const QString& country,
                                                     const QString& className)
{
    // Only name, country and class must be filled; the id is not checked. Emptiness is tested
    // before the connection, so an incomplete form is reported even offline.
    if (name.isEmpty() || country.isEmpty() || className.isEmpty())
        return Registration::Incomplete;
    if (!m_client.isConnected())
        return Registration::NotConnected;
    m_client.sendNewStudent(idText, name, country, className);
    return Registration::Sent;
}

bool TestClient::addChinese(const QString& shown, const QString& code)
{
    // All or nothing: with 199 items, adding a two-character text gives 201, more than 200, so
    // nothing is added.
    if (shown.isEmpty() || m_chinese.size() + std::size_t(shown.size()) > std::size_t(kMaxChineseItems))
        return false;
    const QStringList codes = code.split(u':', Qt::SkipEmptyParts);
    // Each character pairs by index with the code split on ":" (empty parts dropped), its ":" put
    // back; "AB" with "a:b:" gives ("A","a:") and ("B","b:"), and characters beyond the codes get
    // an empty code.
    for (qsizetype i = 0; i < shown.size(); ++i)
        m_chinese.push_back({shown.mid(i, 1), i < codes.size() ? codes.at(i) + u':' : QString()});
    return true;
}

QString TestClient::fullAnswerText()
{
    // Built from kMaxChineseItems so the message follows the limit.
    return QStringLiteral("The answer is full: it holds at most %1 characters, so nothing more was added.")
        .arg(kMaxChineseItems);
}

bool TestClient::eraseLastChinese()
{
    if (m_chinese.empty())
        return false;
    m_chinese.pop_back();
    return true;
}

void TestClient::clearChinese()
{
    m_chinese.clear();
}

QString TestClient::chinesePreview() const
{
    return joined(&Item::shown);
}

QString TestClient::chineseCode() const
{
    return joined(&Item::code);
}

// The member pointer picks the column, so preview and code come from one loop in the same item
// order.
QString TestClient::joined(QString Item::*part) const
{
    QString text;
    for (const Item& item : m_chinese)
        text += item.*part;
    return text;
}

bool TestClient::answerFits(const QString& text)
{
    return p::chatTextFits(text);
}

bool TestClient::sendAnswer(const QString& pinyin, const QString& translation)
{
    // Refused while already answered or disconnected, with nothing shown or changed.
    if (m_answered || !m_client.isConnected())
        return false;
    M kind = M::TestsvarTranslation;
    QString sent = translation;
    QString shown = translation;
    // Mode 0 sends the pinyin box, mode 1 sends the composed code but shows its characters, any
    // other mode sends and shows the translation box.
    switch (m_mode) {
    case 0:
        kind = M::TestsvarPinyin;
        sent = shown = pinyin;
        break;
    case 1:
        kind = M::TestsvarChinese;
        sent = chineseCode();
        shown = chinesePreview();
        break;
    default: break;
    }
    // What the server would drop stays in its box, and the student is told.
    if (!answerFits(sent)) {
        m_view.showAnswerFull();
        return false;
    }
    // A send the client refuses leaves everything as it was, without telling the view.
    if (!m_client.sendAnswer(kind, sent))
        return false;
    m_view.appendTranscript(p::paneLine(m_client.nickname(), u": ", QStringLiteral("My answer is: ") + shown));
    // Only the Chinese answer is held here, so only it is emptied; the other boxes belong to the
    // window.
    if (kind == M::TestsvarChinese)
        clearChinese();
    // Blocks further answers until the next test number or time limit.
    m_answered = true;
    return true;
}

} // namespace chat::client
