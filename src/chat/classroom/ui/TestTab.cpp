#include "chat/classroom/ui/TestTab.h"

#include "chat/classroom/TestEngine.h"
#include "chat/classroom/TestPanel.h"
#include "chat/classroom/ui/TestTabControls.h"
#include "input/ui/PinyinBox.h"
#include "platform/ui/PlainLabel.h"
#include "widgets/ChatWindowParts.h"
#include "widgets/FittedLabel.h"
#include "widgets/FocusIfShown.h"
#include "widgets/SpeechPanel.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace chat::classroom {

using widgets::named;

namespace {

// The marks shown after a student's last answer: a green tick, a red cross.
QPixmap mark(bool right)
{
    constexpr int kSide = 16;
    QPixmap p(kSide, kSide);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(right ? QColor(0, 150, 0) : QColor(200, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    if (right) {
        g.drawLine(QPointF(3, 8), QPointF(7, 12));
        g.drawLine(QPointF(7, 12), QPointF(13, 3));
    } else {
        g.drawLine(QPointF(3, 3), QPointF(13, 13));
        g.drawLine(QPointF(13, 3), QPointF(3, 13));
    }
    return p;
}

void pass(const std::function<void(const QString&)>& hook, const QString& text)
{
    if (hook)
        hook(text);
}

// Two option buttons of one group, laid out by the group's layout; the
// design name gets the index ("Tests_0").
std::array<QRadioButton*, 2> optionPair(QWidget* group, const char* name, const QString& first, const QString& second,
                                        int checked)
{
    std::array<QRadioButton*, 2> pair{};
    const QString captions[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        pair[std::size_t(i)] =
            named<QRadioButton>(group, QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i), captions[i]);
        group->layout()->addWidget(pair[std::size_t(i)]);
    }
    pair[std::size_t(checked)]->setChecked(true);
    return pair;
}

QLabel* caption(QWidget* parent, const QString& text)
{
    auto* l = new platform::PlainLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

TestTab::TestTab(Hooks hooks, input::CharacterIndex& index, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Controls>())
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("TestTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(buildSettings());
    left->addWidget(buildQuestion());
    left->addStretch(1);
    top->addLayout(left);
    top->addWidget(buildRows(), 1);
    outer->addLayout(top, 1);
    outer->addWidget(buildWordEntry());

    // The test word's pinyin box: its characters go to the question and
    // nowhere else, so the answer never reaches a chat line.
    input::PinyinInputMethod::Io io;
    io.target = [this] { return m_ui->TxtTestWord->text(); };
    io.setTarget = [this](const QString& text) {
        if (m_engine)
            m_engine->setTestWord(text);
        else
            m_ui->TxtTestWord->setText(text);
    };
    io.hideWindow = [this] {
        if (m_hooks.hideWindow)
            m_hooks.hideWindow();
    };
    m_wordInput =
        new input::PinyinBox(m_ui->TextBox4, m_ui->Label15, input::PinyinBoxPolicy::serverTestWord(), io, index);
    wire();
}

TestTab::~TestTab() = default;

QWidget* TestTab::buildSettings()
{
    auto* box = named<QGroupBox>(this, "FrameTest", QStringLiteral("Test"));
    auto* g = new QGridLayout(box);
    m_ui->Check1 = named<QCheckBox>(box, "Check1", QStringLiteral("Random"));
    auto* sendKind = new QWidget(box); // its own group, apart from the question types
    (new QHBoxLayout(sendKind))->setContentsMargins(0, 0, 0, 0);
    m_ui->Option3 = optionPair(sendKind, "Option3", QStringLiteral("Send Text"), QStringLiteral("Send Sound"), 0);
    g->addWidget(m_ui->Check1, 0, 0);
    g->addWidget(sendKind, 0, 1, 1, 2);

    m_ui->Text14 = named<QLineEdit>(box, "Text14", QStringLiteral("20"));
    m_ui->Text14->setMaximumWidth(48);
    g->addWidget(caption(box, QStringLiteral("Max time in seconds to complete a question")), 1, 0, 1, 2);
    g->addWidget(m_ui->Text14, 1, 2);

    auto* types = new QWidget(box);
    auto* t = new QHBoxLayout(types);
    t->setContentsMargins(0, 0, 0, 0);
    const QString typeCaptions[] = {QStringLiteral("Pinyin / tone"), QStringLiteral("Characters"),
                                    QStringLiteral("Translation")};
    for (int i = 0; i < 3; ++i) {
        m_ui->Option2[i] = named<QRadioButton>(types, QStringLiteral("Option2_%1").arg(i), typeCaptions[i]);
        t->addWidget(m_ui->Option2[i]);
    }
    m_ui->Option2[1]->setChecked(true);
    g->addWidget(types, 2, 0, 1, 3);

    auto* kinds = new QWidget(box);
    (new QVBoxLayout(kinds))->setContentsMargins(0, 0, 0, 0);
    m_ui->Tests = optionPair(kinds, "Tests", QStringLiteral("Manuel Test"), QStringLiteral("AutomaticTest"), 1);

    m_ui->FrameSendTo = named<QGroupBox>(box, "FrameSendTo", QStringLiteral("Send to:"));
    (new QVBoxLayout(m_ui->FrameSendTo))->setContentsMargins(6, 2, 6, 2);
    m_ui->Sendto =
        optionPair(m_ui->FrameSendTo, "Sendto", QStringLiteral("All"), QStringLiteral("Selected students"), 0);
    auto* modes = new QHBoxLayout;
    modes->addWidget(kinds);
    modes->addWidget(m_ui->FrameSendTo);
    g->addLayout(modes, 3, 0, 1, 3);

    m_ui->Command9 = named<QPushButton>(box, "Command9", QStringLiteral("Start Test"));
    m_ui->Command21 = named<QPushButton>(box, "Command21", QStringLiteral("Next"));
    m_ui->Command2 = named<QPushButton>(box, "Command2", QStringLiteral("Clear"));
    m_ui->TestSend = named<QPushButton>(box, "TestSend", QStringLiteral("Send"));
    // Two rows of two, and the viewers' buttons under them, keep this column
    // narrow: the student rows beside it get the width.
    auto* buttons = new QGridLayout;
    QPushButton* const order[] = {m_ui->Command9, m_ui->Command21, m_ui->Command2, m_ui->TestSend};
    for (int i = 0; i < 4; ++i)
        buttons->addWidget(order[i], i / 2, i % 2);
    g->addLayout(buttons, 4, 0, 1, 3);
    m_ui->Command4 = named<QPushButton>(box, "Command4", QStringLiteral("Create, maintain or choose a test"));
    m_ui->Command7 = named<QPushButton>(box, "Command7", QStringLiteral("Student results"));
    g->addWidget(m_ui->Command4, 5, 0, 1, 3);
    g->addWidget(m_ui->Command7, 6, 0, 1, 3);
    return box;
}

QWidget* TestTab::buildQuestion()
{
    auto* box = new QWidget(this);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    m_ui->TxtTestWord = named<QLineEdit>(box, "TxtTestWord");
    m_ui->TextBox10 = named<QLineEdit>(box, "TextBox10");
    m_ui->TextBox1 = named<QLineEdit>(box, "TextBox1");
    // Sized by the column, not by their large Chinese font: the student rows
    // beside them need the width.
    for (QLineEdit* edit : {m_ui->TxtTestWord, m_ui->TextBox10, m_ui->TextBox1}) {
        edit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        edit->setMinimumWidth(120);
    }
    g->addWidget(caption(box, QStringLiteral("Correct characters:")), 0, 0);
    g->addWidget(m_ui->TxtTestWord, 0, 1);
    g->addWidget(caption(box, QStringLiteral("Correct Pinyin:")), 1, 0);
    g->addWidget(m_ui->TextBox10, 1, 1);
    g->addWidget(caption(box, QStringLiteral(" What is the Chinese word for:")), 2, 0);
    g->addWidget(m_ui->TextBox1, 2, 1);
    return box;
}

// The test word's pinyin box across the whole tab: its candidate line needs
// the width for ten candidates in the Chinese font and the page mark.
QWidget* TestTab::buildWordEntry()
{
    // The frame's caption sits beside the box, so the candidates' row costs
    // the window no height.
    m_ui->FrameChinese = named<QGroupBox>(this, "FrameChinese");
    auto* c = new QGridLayout(m_ui->FrameChinese);
    c->setContentsMargins(6, 2, 6, 2);
    c->setVerticalSpacing(0);
    m_ui->TextBox4 = named<QLineEdit>(m_ui->FrameChinese, "TextBox4");
    m_ui->TextBox4->setFixedWidth(90);
    m_ui->Label15 = named<platform::PlainLabel>(m_ui->FrameChinese, "Label15");
    // A row of its own; whatever a page holds, the window keeps its size.
    m_ui->Label15->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    c->addWidget(new platform::PlainLabel(QStringLiteral("Enter Chinese characters"), m_ui->FrameChinese), 0, 0);
    c->addWidget(m_ui->TextBox4, 0, 1);
    c->setColumnStretch(2, 1);
    c->addWidget(m_ui->Label15, 1, 0, 1, 3);
    return m_ui->FrameChinese;
}

QWidget* TestTab::buildRows()
{
    auto* scroll = named<QScrollArea>(this, "StudentRows");
    scroll->setWidgetResizable(true);
    auto* rows = new QWidget;
    auto* g = new QGridLayout(rows);
    g->setVerticalSpacing(1);
    const QString heads[] = {QStringLiteral("Student"), QStringLiteral("Id"), QStringLiteral("Answer"),
                             QStringLiteral("Right"), QStringLiteral("Wrong")};
    for (int c = 0; c < 5; ++c)
        g->addWidget(new platform::PlainLabel(heads[c], rows), 0, c);
    const QPixmap right = mark(true);
    const QPixmap wrong = mark(false);
    for (int i = 0; i < protocol::kPlaces; ++i) {
        const int r = i + 1;
        // A name takes the column's width and no more: a long one is cut
        // and shown whole as the tool tip, so the other columns stay in view.
        m_ui->LblStudents[i] = named<widgets::FittedLabel>(rows, QStringLiteral("LblStudents_%1").arg(i));
        m_ui->LblId[i] = named<platform::PlainLabel>(rows, QStringLiteral("LblId_%1").arg(i));
        m_ui->TxtStudword[i] = named<QLineEdit>(rows, QStringLiteral("TxtStudword_%1").arg(i));
        m_ui->TxtStudword[i]->setReadOnly(true);
        m_ui->Points[i] = named<platform::PlainLabel>(rows, QStringLiteral("Points_%1").arg(i), QStringLiteral("0"));
        m_ui->PointsWrong[i] =
            named<platform::PlainLabel>(rows, QStringLiteral("PointsWrong_%1").arg(i), QStringLiteral("0"));
        m_ui->Correct[i] = named<platform::PlainLabel>(rows, QStringLiteral("Correct_%1").arg(i));
        m_ui->Wrong[i] = named<platform::PlainLabel>(rows, QStringLiteral("Wrong_%1").arg(i));
        m_ui->Correct[i]->setPixmap(right);
        m_ui->Wrong[i]->setPixmap(wrong);
        m_ui->Correct[i]->hide();
        m_ui->Wrong[i]->hide();
        g->addWidget(m_ui->LblStudents[i], r, 0);
        g->addWidget(m_ui->LblId[i], r, 1);
        g->addWidget(m_ui->TxtStudword[i], r, 2);
        g->addWidget(m_ui->Points[i], r, 3, Qt::AlignCenter);
        g->addWidget(m_ui->PointsWrong[i], r, 4, Qt::AlignCenter);
        auto* marks = new QHBoxLayout;
        marks->addWidget(m_ui->Correct[i]);
        marks->addWidget(m_ui->Wrong[i]);
        marks->addStretch(1);
        g->addLayout(marks, r, 5);
    }
    // The names' column has a width of its own: a fitted label asks for
    // none, and a grid keeps no minimum of a label whose width it ignores.
    // It grows with the window, a third of what the answers take.
    g->setColumnMinimumWidth(0, 90);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(2, 2);
    g->setRowStretch(protocol::kPlaces + 1, 1);
    scroll->setWidget(rows);
    return scroll;
}

void TestTab::wire()
{
    const auto settingsChanged = [this] { readSettings(); };
    connect(m_ui->Check1, &QCheckBox::toggled, this, settingsChanged);
    connect(m_ui->Option3[0], &QRadioButton::toggled, this, settingsChanged);
    connect(m_ui->Text14, &QLineEdit::textChanged, this, settingsChanged);
    for (QRadioButton* b : m_ui->Option2)
        connect(b, &QRadioButton::toggled, this, settingsChanged);
    connect(m_ui->Tests[1], &QRadioButton::toggled, this, settingsChanged);

    // The engine's buttons do nothing until the classroom is attached.
    const std::pair<QPushButton*, void (classroom::TestEngine::*)()> engineButtons[] = {
        {m_ui->Command9, &classroom::TestEngine::startTest},
        {m_ui->Command21, &classroom::TestEngine::next},
        {m_ui->Command2, &classroom::TestEngine::clear},
        {m_ui->TestSend, &classroom::TestEngine::sendManualQuestion}};
    for (const auto& [button, action] : engineButtons)
        connect(button, &QPushButton::clicked, this, [this, action = action] {
            if (m_engine)
                (m_engine->*action)();
        });
    const std::pair<QPushButton*, std::function<void()>*> viewerButtons[] = {{m_ui->Command4, &m_hooks.openListViewer},
                                                                             {m_ui->Command7, &m_hooks.openRecords}};
    for (const auto& [button, hook] : viewerButtons)
        connect(button, &QPushButton::clicked, this, [hook = hook] {
            if (*hook)
                (*hook)();
        });

    connect(m_ui->TxtTestWord, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_engine)
            m_engine->setTestWord(text);
    });
    // What the teacher types as the question word is written in capitals;
    // the scoring compares without case.
    connect(m_ui->TextBox1, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int caret = m_ui->TextBox1->cursorPosition();
        m_ui->TextBox1->setText(text.toUpper());
        m_ui->TextBox1->setCursorPosition(caret);
        if (m_engine)
            m_engine->setTranslation(m_ui->TextBox1->text());
    });
    m_ui->TextBox1->installEventFilter(this);
    m_ui->TxtStudword[0]->installEventFilter(this);
    fitAnswerColumn();
}

bool TestTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->TextBox1 && event->type() == QEvent::FocusOut && m_engine)
        m_engine->questionBoxLeft();
    if (watched == m_ui->TxtStudword[0] && event->type() == QEvent::FontChange)
        fitAnswerColumn();
    return QWidget::eventFilter(watched, event);
}

// The answer column keeps room for two characters in the Chinese font the
// teacher chose, so an answer such as "你好" reads whole.
void TestTab::fitAnswerColumn()
{
    constexpr int kFrameAndMargins = 12;
    const QFontMetrics metrics(m_ui->TxtStudword[0]->font());
    const int width = metrics.horizontalAdvance(QStringLiteral(u"你好")) + kFrameAndMargins;
    for (QLineEdit* box : m_ui->TxtStudword)
        box->setMinimumWidth(width);
}

void TestTab::attach(classroom::TestEngine& engine, classroom::TestPanel& panel)
{
    m_engine = &engine;
    m_panel = &panel;
    readSettings();
    questionChanged();
    for (int k = 0; k < protocol::kPlaces; ++k)
        slotChanged(k);
}

void TestTab::detach()
{
    m_engine = nullptr;
    m_panel = nullptr;
}

void TestTab::readSettings()
{
    if (!m_engine)
        return;
    classroom::TestSettings& s = m_engine->settings();
    s.random = m_ui->Check1->isChecked();
    s.sound = !m_ui->Option3[0]->isChecked();
    s.seconds = m_ui->Text14->text();
    // The last of the three that is selected; pinyin when none is.
    s.type = classroom::QuestionType::Pinyin;
    for (int i = 0; i < 3; ++i)
        if (m_ui->Option2[i]->isChecked())
            s.type = classroom::QuestionType(i);
    s.automatic = m_ui->Tests[1]->isChecked();
}

void TestTab::showType()
{
    QRadioButton* b = m_ui->Option2[std::size_t(m_engine->settings().type)];
    if (!b->isChecked())
        b->setChecked(true);
}

QList<QWidget*> TestTab::chineseBoxes() const
{
    QList<QWidget*> boxes{m_ui->TextBox4, m_ui->TxtTestWord, m_ui->Label15};
    for (QLineEdit* box : m_ui->TxtStudword)
        boxes << box;
    return boxes;
}

QList<QWidget*> TestTab::otherBoxes() const
{
    return {m_ui->TextBox10, m_ui->TextBox1};
}

void TestTab::readAloudBy(widgets::SpeechPanel& panel)
{
    panel.setMarkedTextBox(m_ui->TxtTestWord);
}

void TestTab::slotChanged(int slot)
{
    if (!m_panel || slot < 0 || slot >= protocol::kPlaces)
        return;
    const classroom::StudentSlot& s = m_panel->at(slot);
    const auto i = std::size_t(slot);
    m_ui->LblStudents[i]->setName(s.name);
    m_ui->LblId[i]->setText(s.id);
    m_ui->TxtStudword[i]->setText(s.answer);
    m_ui->TxtStudword[i]->setEnabled(s.open);
    m_ui->Points[i]->setText(QString::number(s.points));
    m_ui->PointsWrong[i]->setText(QString::number(s.pointsWrong));
    m_ui->Correct[i]->setVisible(s.correctShown);
    m_ui->Wrong[i]->setVisible(s.wrongShown);
}

void TestTab::questionChanged()
{
    if (!m_engine)
        return;
    // Only what changed is written, so a box being typed in keeps its caret.
    const auto show = [](QLineEdit* box, const QString& text) {
        if (box->text() != text)
            box->setText(text);
    };
    show(m_ui->TxtTestWord, m_engine->testWord());
    show(m_ui->TextBox10, m_engine->pinyin());
    show(m_ui->TextBox1, m_engine->translation());
    showType();
}

void TestTab::showSeconds(const QString& text)
{
    pass(m_hooks.showSeconds, text);
}

void TestTab::focusQuestionBox()
{
    // Only while the teacher has the tab in front: typing on another tab
    // must never land in the question's boxes.
    widgets::focusIfShown(m_ui->TextBox1);
}

void TestTab::speak(const QString& word)
{
    pass(m_hooks.speak, word);
}

bool TestTab::canSpeak() const
{
    return !m_hooks.canSpeak || m_hooks.canSpeak();
}

void TestTab::showMessage(const QString& text)
{
    pass(m_hooks.showMessage, text);
}

void TestTab::teacherNote(const QString& text)
{
    pass(m_hooks.teacherNote, text);
}

void TestTab::resultsStored(int rows)
{
    pass(m_hooks.showStatus, rows == 1 ? QStringLiteral("Test over: the results of 1 student were stored")
                                       : QStringLiteral("Test over: the results of %1 students were stored").arg(rows));
}

} // namespace chat::classroom
