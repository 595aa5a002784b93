#include "chat/classroom/TestEngine.h"

#include "chat/classroom/AnswerScoring.h"
#include "chat/classroom/Roster.h"
#include "chat/classroom/StudentStore.h"
#include "chat/classroom/TestPanel.h"
#include "chat/classroom/TestView.h"
#include "chat/protocol/Arguments.h"
#include "chat/protocol/Builders.h"
#include "chat/server/StudentTransport.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace chat::classroom {

using protocol::MessageId;
namespace p = protocol;

namespace {

const QString kEnq = QStringLiteral("\x05");
const QString kTimeIsUp = QStringLiteral("Time is up!");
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

TestEngine::TestEngine(TestPanel& panel, ListStore& lists, StudentStore& students,
                       server::StudentTransport& transport, const Roster& roster, TestView& view,
                       QObject* parent)
    : QObject(parent)
    , panel_(panel)
    , lists_(lists)
    , students_(students)
    , transport_(transport)
    , roster_(roster)
    , view_(view)
    , today_([] { return QDate::currentDate(); })
    , listTable_(ListStore::modelList())
{
    stepTimer_.setInterval(1000);
    connect(&stepTimer_, &QTimer::timeout, this, &TestEngine::step);
    connect(&speechTimer_, &QTimer::timeout, this, &TestEngine::speakTick);
    reload();
}

void TestEngine::setListTable(const QString& table)
{
    listTable_ = table;
    reload();
}

bool TestEngine::reload()
{
    current_ = 0;
    QString error;
    auto rows = lists_.rows(listTable_, &error);
    rows_ = rows ? std::move(*rows) : std::vector<ListRow>{};
    return rows.has_value();
}

void TestEngine::setTestWord(const QString& text)
{
    testWord_ = text;
    view_.questionChanged();
}

void TestEngine::setTranslation(const QString& text)
{
    translation_ = text;
    view_.questionChanged();
}

int TestEngine::limitSeconds() const
{
    return p::roundToInt16(p::leadingNumber(settings_.seconds)).value_or(0);
}

bool TestEngine::isStudent(int socket) const
{
    return transport_.isConnected(socket) && !roster_.nickOf(socket).isEmpty();
}

void TestEngine::sendToStudents(const QByteArray& message)
{
    for (int k = 0; k < transport_.socketCount(); ++k)
        if (isStudent(k))
            transport_.send(k, message);
}

void TestEngine::resetRow(int socket)
{
    panel_.update(socket, [](StudentSlot& s) {
        s.open = true;
        s.answer.clear();
        s.correctShown = false;
        s.wrongShown = false;
    });
}

void TestEngine::loadRow(const ListRow& row, bool lowerCase)
{
    testWord_ = scoring::decodeCodeItems(QStringView(row.chinese).trimmed());
    pinyin_ = lowerCase ? row.pinyin.toLower() : row.pinyin;
    translation_ = lowerCase ? row.translations.toLower() : row.translations;
    view_.questionChanged();
}

void TestEngine::startTest()
{
    questionCount_ = 0;
    testWord_.clear();
    translation_.clear();
    for (int k = 0; k < TestPanel::kSlots; ++k)
        panel_.update(k, [](StudentSlot& s) { s.points = s.pointsWrong = 0; });
    reload();
    if (!settings_.automatic) {
        stepTimer_.stop();
        view_.showMessage(QStringLiteral("You need to select 'automatic' test first"));
        return;
    }
    if (!rows_.empty())
        loadRow(rows_.front(), false);
    else
        view_.questionChanged();
    if (!translation_.isEmpty()) {
        secondsLeft_ = limitSeconds();
        sendQuestion();
    }
    stepTimer_.start();
}

void TestEngine::sendQuestion()
{
    if (settings_.random)
        settings_.type = QuestionType(QRandomGenerator::global()->bounded(3));
    speechTimer_.stop(); // a new question ends the reading of the last one
    const int t = int(settings_.type);
    sendToStudents(p::build(MessageId::TestNr, QString::number(t)));

    const QString nick = roster_.teacherNick();
    const int n = limitSeconds();
    const QString field1 = current_ < qsizetype(rows_.size()) ? rows_[std::size_t(current_)].chinese : QString();
    QByteArray first;
    QByteArray second;
    if (!settings_.sound) {
        switch (settings_.type) {
        case QuestionType::Pinyin:
            first = timerTime(n, false);
            second = p::build(MessageId::QuestionPinyin,
                              p::spokenBy(nick, QStringLiteral("What is the pinyin spelling for: ") + kEnq + field1
                                                    + QStringLiteral(" in Chinese")));
            break;
        case QuestionType::Characters:
            first = timerTime(n, true);
            second = p::build(MessageId::Question,
                              p::spokenBy(nick, QStringLiteral("What is the Chinese character for: '") + translation_
                                                    + QStringLiteral("' in Chinese")));
            break;
        case QuestionType::Translation:
            first = p::build(MessageId::QuestionTranslation,
                             p::spokenBy(nick, QStringLiteral("What is the translation for: ") + kEnq + field1
                                                   + QStringLiteral(" in Chinese")));
            second = timerTime(n, false);
            break;
        }
    } else {
        spokenCount_ = 0;
        const double ms = std::nearbyint((double(n) - 6.0) / 3.0 * 1000.0);
        // Too short a time leaves nothing to hear: the word is spoken only
        // when the readings are at least a second apart.
        if (ms >= kShortestSpeechMs && ms <= std::numeric_limits<int>::max()) {
            speechTimer_.setInterval(int(ms));
            speechTimer_.start();
        }
        switch (settings_.type) {
        case QuestionType::Characters:
            first = timerTime(n, false);
            second = p::build(MessageId::QuestionCharacterSound,
                              p::spokenBy(nick, QStringLiteral("What is the Chinese character for: ")));
            break;
        case QuestionType::Pinyin:
            first = p::build(MessageId::QuestionPinyinSound, p::spokenBy(nick, QStringLiteral("What is the pinyin for: ")));
            second = timerTime(n, false);
            break;
        case QuestionType::Translation:
            return; // only the type went out; the word is still spoken
        }
    }
    for (int k = 0; k < transport_.socketCount(); ++k) {
        if (isStudent(k)) {
            transport_.send(k, first);
            transport_.send(k, second);
        }
        resetRow(k);
    }
}

void TestEngine::speakTick()
{
    if (!testWord_.isEmpty())
        view_.speak(testWord_);
    if (++spokenCount_ >= kSpokenTimes)
        speechTimer_.stop();
}

void TestEngine::next()
{
    nextPressed_ = true;
    step();
}

void TestEngine::step()
{
    if (secondsLeft_ >= 1 && !nextPressed_) {
        view_.showSeconds(QString::number(secondsLeft_));
        --secondsLeft_;
        return;
    }
    nextPressed_ = false;
    ++questionCount_;
    if (questionCount_ >= kQuestionsPerTest) {
        stepTimer_.stop();
        endTest();
        return;
    }
    const QByteArray timeUp = p::build(MessageId::Time, p::spokenBy(roster_.teacherNick(), QStringLiteral("The time is up!")));
    for (int k = 0; k < transport_.socketCount(); ++k) {
        if (isStudent(k))
            transport_.send(k, timeUp);
        panel_.update(k, [](StudentSlot& s) { s.open = false; });
    }
    view_.showSeconds(kTimeIsUp);
    testWord_.clear();
    translation_.clear();
    view_.questionChanged();

    ++current_;
    if (current_ >= qsizetype(rows_.size())) {
        current_ = qsizetype(rows_.size()); // "Next" after the end stays at the end
        stepTimer_.stop();
        endTest();
        return;
    }
    loadRow(rows_[std::size_t(current_)], true);
    if (!translation_.isEmpty()) {
        secondsLeft_ = limitSeconds();
        sendQuestion();
    }
}

void TestEngine::endTest()
{
    const QByteArray over =
        p::build(MessageId::Time2, p::spokenBy(roster_.teacherNick(), QStringLiteral("That was all, the test is over!")));
    for (int k = 0; k < transport_.socketCount(); ++k) {
        if (isStudent(k))
            transport_.send(k, over);
        panel_.update(k, [](StudentSlot& s) { s.open = false; });
    }
    storeResults();
}

QString TestEngine::testTypeText() const
{
    if (settings_.random)
        return QStringLiteral("Random");
    switch (settings_.type) {
    case QuestionType::Pinyin: return QStringLiteral("Pinyin /tone");
    case QuestionType::Characters: return QStringLiteral("Characters");
    case QuestionType::Translation: return QStringLiteral("Translations");
    }
    return {};
}

void TestEngine::storeResults()
{
    std::vector<ResultRow> rows;
    const QDate day = today_();
    for (int d = 0; d < TestPanel::kSlots; ++d) {
        const StudentSlot& s = panel_.at(d);
        // A row holds a logged-in student while its name is the nickname of
        // the connection on that socket.
        if (s.name.isEmpty() || s.name != roster_.nickOf(d))
            continue;
        rows.push_back({s.id.toLongLong(), listTable_, s.pointsWrong, s.points, day, testTypeText()});
    }
    QString error;
    if (students_.addResults(rows, &error))
        view_.resultsStored(int(rows.size()));
    else
        view_.teacherNote(QStringLiteral("The results of the test could not be saved: ") + error);
}

void TestEngine::clear()
{
    // Only the first 18 rows, as the panel always did.
    for (int k = 0; k < 18; ++k)
        panel_.update(k, [](StudentSlot& s) {
            s.answer.clear();
            s.points = s.pointsWrong = 0;
            s.correctShown = s.wrongShown = false;
            s.open = true;
        });
    testWord_.clear();
    translation_.clear();
    view_.questionChanged();
}

void TestEngine::sendManualQuestion()
{
    if (translation_.isEmpty())
        return;
    const QByteArray type = p::build(MessageId::TestNr, QString::number(int(QuestionType::Characters)));
    const QByteArray question = p::build(
        MessageId::Question,
        p::spokenBy(roster_.teacherNick(), QStringLiteral("How to write: ") + translation_ + QStringLiteral(" in Chinese")));
    const QByteArray time = timerTime(limitSeconds(), false);
    for (int k = 0; k < transport_.socketCount(); ++k) {
        if (isStudent(k)) {
            transport_.send(k, type);
            transport_.send(k, question);
            transport_.send(k, time);
        }
        resetRow(k);
    }
    secondsLeft_ = limitSeconds();
}

void TestEngine::questionBoxLeft()
{
    for (int k = 0; k < TestPanel::kSlots; ++k)
        panel_.update(k, [](StudentSlot& s) { s.answer.clear(); });
}

void TestEngine::answer(int socket, Kind kind, const QString& answer)
{
    if (!TestPanel::isSlot(socket) || !panel_.at(socket).open)
        return; // one answer per open question; none after the time is up
    bool right = false;
    switch (kind) {
    case Kind::Chinese: {
        const QString decoded = scoring::decodeCodeItems(answer);
        panel_.update(socket, [&](StudentSlot& s) { s.answer = decoded; });
        right = scoring::chineseMatches(answer, testWord_);
        break;
    }
    case Kind::Pinyin:
        right = scoring::pinyinMatches(answer, pinyin_);
        break;
    case Kind::Translation:
        right = scoring::translationMatches(answer, translation_);
        break;
    }
    int points = 0;
    panel_.update(socket, [&](StudentSlot& s) {
        if (right) {
            ++s.points;
            s.correctShown = true;
        } else {
            ++s.pointsWrong;
            s.wrongShown = true;
        }
        s.open = false;
        points = s.points;
    });
    transport_.send(socket, p::scoreMessage(roster_.teacherNick(), right, points));
}

} // namespace chat::classroom
