/*
 * Runs the vocabulary test. It reads the chosen list's rows from ListStore, sends each question
 * through the transport to every connected socket with a joined nickname, and counts the question
 * down on a one-second timer. Answers are scored into the TestPanel's per-socket slots. startTest
 * resets the points and asks the first row. step, called each second and by next, ends a question
 * when its seconds are spent or Next was pressed, then moves to the next row. After
 * kQuestionsPerTest questions or the last row, endTest stores one result per slot whose join still
 * matches the roster. Sound questions also have the view speak the word on a second timer.
 */
#include "chat/classroom/TestEngine.h"

#include "chat/classroom/AnswerScoring.h"
#include "chat/classroom/Roster.h"
#include "chat/classroom/StudentStore.h"
#include "chat/classroom/TestPanel.h"
#include "chat/classroom/TestView.h"
#include "chat/protocol/Arguments.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/Limits.h"
#include "chat/server/StudentTransport.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace chat::classroom {

using protocol::MessageId;
namespace p = protocol;

namespace {

// The control character 0x05 is placed right before the row's word in pinyin and translation
// questions.
const QString kEnq = QStringLiteral("\x05");
const QString kTimeIsUp = QStringLiteral("Time is up!");
// A sound question's word is read at most kSpokenTimes times. A gap between readings shorter than
// kShortestSpeechMs means no reading at all.
constexpr int kSpokenTimes = 3;
constexpr int kShortestSpeechMs = 1000;

QByteArray timerTime(int seconds, bool lowerCase)
{
    QByteArray m = p::build(MessageId::TimerTime, QString::number(seconds));
    if (lowerCase)
        m.replace(1, 9, "timertime"); // the characters question spells it so
    return m;
}

} // namespace

TestEngine::TestEngine(TestPanel& panel, ListStore& lists, StudentStore& students, server::StudentTransport& transport,
                       const Roster& roster, TestView& view, QObject* parent)
    : QObject(parent)
    , m_panel(panel)
    , m_lists(lists)
    , m_students(students)
    , m_transport(transport)
    , m_roster(roster)
    , m_view(view)
    , m_today([] { return QDate::currentDate(); })
    , m_listTable(ListStore::modelList())
{
    m_stepTimer.setInterval(1000);
    connect(&m_stepTimer, &QTimer::timeout, this, &TestEngine::step);
    connect(&m_speechTimer, &QTimer::timeout, this, &TestEngine::speakTick);
    // Loading at construction means m_rows already holds the default list before any test.
    reload();
}

void TestEngine::setListTable(const QString& table)
{
    m_listTable = table;
    reload();
}

bool TestEngine::reload()
{
    // m_current goes back to the first row whether or not the list can be read.
    m_current = 0;
    QString error;
    auto rows = m_lists.rows(m_listTable, &error);
    // A list that cannot be read leaves m_rows empty and returns false; the error text is dropped.
    m_rows = rows ? std::move(*rows) : std::vector<ListRow>{};
    return rows.has_value();
}

void TestEngine::setTestWord(const QString& text)
{
    m_testWord = text;
    m_view.questionChanged();
}

void TestEngine::setTranslation(const QString& text)
{
    m_translation = text;
    m_view.questionChanged();
}

int TestEngine::limitSeconds() const
{
    // The seconds setting is text. Its leading number is rounded into 16-bit range, and anything
    // that cannot be read this way counts as 0.
    return p::roundToInt16(p::leadingNumber(m_settings.seconds)).value_or(0);
}

bool TestEngine::isStudent(int socket) const
{
    // A socket counts only while it is connected and holds a joined nickname, so connections that
    // have not joined get no test messages.
    return m_transport.isConnected(socket) && !m_roster.nickOf(socket).isEmpty();
}

void TestEngine::sendToStudents(const QByteArray& message)
{
    for (int k = 0; k < m_transport.socketCount(); ++k)
        if (isStudent(k))
            m_transport.send(k, message);
}

void TestEngine::resetRow(int socket)
{
    m_panel.update(socket, [](StudentSlot& s) {
        s.open = true;
        s.answer.clear();
        s.correctShown = false;
        s.wrongShown = false;
    });
}

void TestEngine::loadRow(const ListRow& row, bool lowerCase)
{
    // The chinese field is trimmed and its code items decoded into the word that answers are
    // compared with and that speech reads. Later rows pass lowerCase, which lowers the pinyin and
    // translations.
    m_testWord = scoring::decodeCodeItems(QStringView(row.chinese).trimmed());
    m_pinyin = lowerCase ? row.pinyin.toLower() : row.pinyin;
    m_translation = lowerCase ? row.translations.toLower() : row.translations;
    m_view.questionChanged();
}

void TestEngine::startTest()
{
    if (!m_settings.automatic && isRunning()) {
        // Only the choice of test changed: the running test goes on to its
        // end, so its answers are scored, stored and the students told.
        m_view.showMessage(QStringLiteral("You need to select 'automatic' test first"));
        return;
    }
    QString error;
    // The list is read again at every start, so edits made since the last test are used.
    auto rows = m_lists.rows(m_listTable, &error);
    // A list with nothing to ask would only tell the class that time is up
    // and store empty results; a running test goes on untouched.
    const bool askable =
        rows && std::any_of(rows->begin(), rows->end(), [](const ListRow& r) { return !r.translations.isEmpty(); });
    if (m_settings.automatic && !askable) {
        m_view.showMessage(
            rows ? QStringLiteral("The test cannot start: the list %1 has no question with a translation to ask.")
                       .arg(m_listTable)
                 : QStringLiteral("The test cannot start: the list %1 cannot be read: %2").arg(m_listTable, error));
        return;
    }
    if (m_settings.automatic && m_settings.sound && !m_view.canSpeak()) {
        m_view.showMessage(QStringLiteral("The sound test cannot start: the speech settings have no audio output. "
                                          "Choose one, or send the questions as text."));
        return;
    }
    m_questionCount = 0;
    m_testWord.clear();
    m_translation.clear();
    // Points are reset for every place, not only for connected sockets, so the results stored
    // later count this test only.
    for (int k = 0; k < protocol::kPlaces; ++k)
        m_panel.update(k, [](StudentSlot& s) { s.points = s.pointsWrong = 0; });
    m_current = 0;
    // The rows are replaced only after the checks above pass, so a refused automatic start leaves
    // the running rows alone.
    m_rows = rows ? std::move(*rows) : std::vector<ListRow>{};
    // In manual mode the rows and points are reset but nothing is sent, and the step timer is
    // stopped so no countdown runs.
    if (!m_settings.automatic) {
        m_stepTimer.stop();
        m_view.showMessage(QStringLiteral("You need to select 'automatic' test first"));
        return;
    }
    // Emitted before the first question, so listeners such as the note panel clear first.
    emit testStarted();
    if (!m_rows.empty())
        loadRow(m_rows.front(), false);
    else
        m_view.questionChanged();
    // A first row with no translation is not asked, but the step timer still starts.
    if (!m_translation.isEmpty()) {
        m_secondsLeft = limitSeconds();
        sendQuestion();
    }
    m_stepTimer.start();
}

void TestEngine::sendQuestion()
{
    if (m_settings.random) {
        // bounded(3) draws 0, 1 or 2, which is taken as a QuestionType value.
        m_settings.type = QuestionType(QRandomGenerator::global()->bounded(3));
        m_view.questionChanged(); // the panel shows the drawn type
    }
    m_speechTimer.stop(); // a new question ends the reading of the last one
    const int t = int(m_settings.type);
    // The type reaches the students before the question itself.
    sendToStudents(p::build(MessageId::TestNr, QString::number(t)));

    const QString nick = m_roster.teacherNick();
    const int n = limitSeconds();
    // field1 is the current row's raw chinese field, not decoded. It is empty when m_current is
    // past the last row.
    const QString field1 = m_current < qsizetype(m_rows.size()) ? m_rows[std::size_t(m_current)].chinese : QString();
    QByteArray first;
    QByteArray second;
    // In text questions, pinyin and characters send the timer before the question, and translation
    // sends the question first.
    if (!m_settings.sound) {
        switch (m_settings.type) {
        case QuestionType::Pinyin:
            first = timerTime(n, false);
            second = p::build(MessageId::QuestionPinyin,
                              p::spokenBy(nick, QStringLiteral("What is the pinyin spelling for: ") + kEnq + field1
                                                    + QStringLiteral(" in Chinese")));
            break;
        case QuestionType::Characters:
            first = timerTime(n, true);
            second =
                p::build(MessageId::Question, p::spokenBy(nick, QStringLiteral("What is the Chinese character for: '")
                                                                    + m_translation + QStringLiteral("' in Chinese")));
            break;
        case QuestionType::Translation:
            first = p::build(MessageId::QuestionTranslation,
                             p::spokenBy(nick, QStringLiteral("What is the translation for: ") + kEnq + field1
                                                   + QStringLiteral(" in Chinese")));
            second = timerTime(n, false);
            break;
        }
    } else {
        m_spokenCount = 0;
        // The time left after 6 seconds is shared among three readings. A 30-second limit gives
        // (30 - 6) / 3 = 8 s, so 8000 ms. Any limit under 9 seconds gives less than 1000 ms and no
        // speech.
        const double ms = std::nearbyint((double(n) - 6.0) / 3.0 * 1000.0);
        // Too short a time leaves nothing to hear: the word is spoken only
        // when the readings are at least a second apart.
        if (ms >= kShortestSpeechMs && ms <= std::numeric_limits<int>::max()) {
            m_speechTimer.setInterval(int(ms));
            m_speechTimer.start();
        }
        switch (m_settings.type) {
        case QuestionType::Characters:
            first = timerTime(n, false);
            second = p::build(MessageId::QuestionCharacterSound,
                              p::spokenBy(nick, QStringLiteral("What is the Chinese character for: ")));
            break;
        case QuestionType::Pinyin:
            first =
                p::build(MessageId::QuestionPinyinSound, p::spokenBy(nick, QStringLiteral("What is the pinyin for: ")));
            second = timerTime(n, false);
            break;
        case QuestionType::Translation: return; // only the type went out; the word is still spoken
        }
    }
    // Rows are reset for every socket index below socketCount, even those with no student,
    // reopening each for one answer.
    for (int k = 0; k < m_transport.socketCount(); ++k) {
        if (isStudent(k)) {
            m_transport.send(k, first);
            m_transport.send(k, second);
        }
        resetRow(k);
    }
}

void TestEngine::speakTick()
{
    if (!m_testWord.isEmpty())
        m_view.speak(m_testWord);
    // m_spokenCount was zeroed in sendQuestion. The ticks stop after the third one, even when the
    // word was empty and nothing was spoken.
    if (++m_spokenCount >= kSpokenTimes)
        m_speechTimer.stop();
}

void TestEngine::next()
{
    // The flag makes step treat the question as over, whatever seconds remain.
    m_nextPressed = true;
    step();
}

void TestEngine::step()
{
    // With a 3-second limit the ticks show 3, 2 and 1. The fourth tick finds 0 and ends the
    // question.
    if (m_secondsLeft >= 1 && !m_nextPressed) {
        m_view.showSeconds(QString::number(m_secondsLeft));
        --m_secondsLeft;
        return;
    }
    m_nextPressed = false;
    // m_questionCount counts ended questions. At kQuestionsPerTest the test ends before any
    // time-up message, so the last question is answered only by the test-over message.
    ++m_questionCount;
    if (m_questionCount >= kQuestionsPerTest) {
        m_stepTimer.stop();
        endTest();
        return;
    }
    const QByteArray timeUp =
        p::build(MessageId::Time, p::spokenBy(m_roster.teacherNick(), QStringLiteral("The time is up!")));
    for (int k = 0; k < m_transport.socketCount(); ++k) {
        if (isStudent(k))
            m_transport.send(k, timeUp);
        // Closing every slot makes a late answer be ignored.
        m_panel.update(k, [](StudentSlot& s) { s.open = false; });
    }
    m_view.showSeconds(kTimeIsUp);
    m_testWord.clear();
    m_translation.clear();
    m_view.questionChanged();
    m_view.focusQuestionBox();

    // The test moves to the next row, and past the last row it ends.
    ++m_current;
    if (m_current >= qsizetype(m_rows.size())) {
        m_current = qsizetype(m_rows.size()); // "Next" after the end stays at the end
        m_stepTimer.stop();
        endTest();
        return;
    }
    // A row with no translation is loaded but not sent.
    loadRow(m_rows[std::size_t(m_current)], true);
    if (!m_translation.isEmpty()) {
        m_secondsLeft = limitSeconds();
        sendQuestion();
    }
}

void TestEngine::endTest()
{
    m_view.showSeconds(QString()); // no countdown figure outlives the test
    const QByteArray over = p::build(
        MessageId::Time2, p::spokenBy(m_roster.teacherNick(), QStringLiteral("That was all, the test is over!")));
    for (int k = 0; k < m_transport.socketCount(); ++k) {
        if (isStudent(k))
            m_transport.send(k, over);
        m_panel.update(k, [](StudentSlot& s) { s.open = false; });
    }
    // The results are stored after the students have been told the test is over.
    storeResults();
}

QString TestEngine::testTypeText() const
{
    // Random overrides the type name, since each question drew its own type.
    if (m_settings.random)
        return QStringLiteral("Random");
    switch (m_settings.type) {
    case QuestionType::Pinyin: return QStringLiteral("Pinyin /tone");
    case QuestionType::Characters: return QStringLiteral("Characters");
    case QuestionType::Translation: return QStringLiteral("Translations");
    }
    return {};
}

void TestEngine::storeResults()
{
    std::vector<ResultRow> rows;
    const QDate day = m_today();
    // The loop walks all kPlaces slots, not only connected sockets; the join check decides which
    // slots count.
    for (int d = 0; d < protocol::kPlaces; ++d) {
        const StudentSlot& s = m_panel.at(d);
        // A row holds a logged-in student while the student who logged in
        // there is still on that socket, under whatever nickname by now.
        if (s.join == 0 || s.join != m_roster.joinOf(d))
            continue;
        // The slot's pointsWrong and points become wrong and right, and the list table's name is
        // stored as the test name. An id text that is not a number becomes 0.
        rows.push_back({s.id.toLongLong(), m_listTable, s.pointsWrong, s.points, day, testTypeText()});
    }
    QString error;
    // An empty rows vector still counts as stored and reports 0.
    if (m_students.addResults(rows, &error))
        m_view.resultsStored(int(rows.size()));
    else
        m_view.teacherNote(QStringLiteral("The results of the test could not be saved: ") + error);
}

void TestEngine::clear()
{
    // Only the first 18 rows, as the panel always did.
    for (int k = 0; k < 18; ++k)
        m_panel.update(k, [](StudentSlot& s) {
            s.answer.clear();
            s.points = s.pointsWrong = 0;
            s.correctShown = s.wrongShown = false;
            s.open = true;
        });
    m_testWord.clear();
    m_translation.clear();
    m_view.questionChanged();
}

// The manual question is always sent as a characters question built from the translation text,
// with the timer last. Nothing is sent when there is no text.
void TestEngine::sendManualQuestion()
{
    if (m_translation.isEmpty())
        return;
    const QByteArray type = p::build(MessageId::TestNr, QString::number(int(QuestionType::Characters)));
    const QByteArray question = p::build(
        MessageId::Question, p::spokenBy(m_roster.teacherNick(), QStringLiteral("How to write: ") + m_translation
                                                                     + QStringLiteral(" in Chinese")));
    const QByteArray time = timerTime(limitSeconds(), false);
    for (int k = 0; k < m_transport.socketCount(); ++k) {
        if (isStudent(k)) {
            m_transport.send(k, type);
            m_transport.send(k, question);
            m_transport.send(k, time);
        }
        resetRow(k);
    }
    // The countdown is set here; this method does not start the step timer.
    m_secondsLeft = limitSeconds();
}

// Leaving the question box clears the answers shown for every place, while the points stay.
void TestEngine::questionBoxLeft()
{
    for (int k = 0; k < protocol::kPlaces; ++k)
        m_panel.update(k, [](StudentSlot& s) { s.answer.clear(); });
}

void TestEngine::answer(int socket, Kind kind, const QString& answer)
{
    // isSlot rejects sockets outside the panel before the slot is read.
    if (!TestPanel::isSlot(socket) || !m_panel.at(socket).open)
        return; // one answer per open question; none after the time is up
    bool right = false;
    switch (kind) {
    case Kind::Chinese: {
        // Only Chinese answers are shown on the panel, in decoded form. Matching compares the raw
        // answer with the decoded test word.
        const QString decoded = scoring::decodeCodeItems(answer);
        m_panel.update(socket, [&](StudentSlot& s) { s.answer = decoded; });
        right = scoring::chineseMatches(answer, m_testWord);
        break;
    }
    case Kind::Pinyin: right = scoring::pinyinMatches(answer, m_pinyin); break;
    case Kind::Translation: right = scoring::translationMatches(answer, m_translation); break;
    }
    int points = 0;
    m_panel.update(socket, [&](StudentSlot& s) {
        if (right) {
            ++s.points;
            s.correctShown = true;
        } else {
            ++s.pointsWrong;
            s.wrongShown = true;
        }
        s.open = false;
        // points captures the running total of right answers so it can be sent back.
        points = s.points;
    });
    // The score goes only to the socket that answered.
    m_transport.send(socket, p::scoreMessage(m_roster.teacherNick(), right, points));
}

} // namespace chat::classroom
