/*
 * Runs the registration form: five line edits and a Create button in a form layout, passing the
 * entered name, country and class to TestClient::registerStudent. The id and nickname come from
 * the chat window through Hooks, called when the window loads and when Create is pressed; a hook
 * left empty gives an empty value. The result of registerStudent decides whether the window
 * closes, shows the incomplete-form message, or stays open with nothing said.
 */
#include "chat/client/ui/FrmNewStudent.h"

#include "chat/client/ui/FrmNewStudentControls.h"
#include "chat/protocol/Limits.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PlainLabel.h"
#include "widgets/ChatWindowParts.h"
#include "widgets/TileBackground.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace chat::client {

using widgets::named;

FrmNewStudent::FrmNewStudent(platform::AppContext& context, TestClient& test, Hooks hooks, QWidget* parent)
    : platform::Window(context, parent)
    , m_ui(std::make_unique<Controls>())
    , m_test(test)
    , m_hooks(std::move(hooks))
{
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("New Student"));
    // A hidden label whose only use is the tiled background drawn in resizeEvent.
    m_ui->Image15 = named<platform::PlainLabel>(this, "Image15");
    m_ui->Image15->hide();

    m_ui->Text5 = named<QLineEdit>(this, "Text5");
    // The "Your ID" box is disabled and not filled here; the id that is sent comes from the idText
    // hook, not from this box.
    m_ui->Text5->setEnabled(false);
    m_ui->Text1 = named<QLineEdit>(this, "Text1");
    m_ui->Text2 = named<QLineEdit>(this, "Text2");
    // The nickname is shown but not editable, since it is taken from the chat window at load and
    // is not passed on by Create.
    m_ui->Text2->setEnabled(false);
    m_ui->Text3 = named<QLineEdit>(this, "Text3");
    // The class box starts as "N/A", and the filter below selects it whole on focus so typing
    // replaces it.
    m_ui->Text4 = named<QLineEdit>(this, "Text4", QStringLiteral("N/A"));
    // The register keeps no longer values; the boxes stop there.
    m_ui->Text1->setMaxLength(protocol::kMaxStudentName);
    m_ui->Text3->setMaxLength(protocol::kMaxCountryLength);
    m_ui->Text4->setMaxLength(protocol::kMaxClassLength);
    m_ui->Text4->installEventFilter(this);
    m_ui->Command1 = named<QPushButton>(this, "Command1", QStringLiteral("Create"));

    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(new platform::PlainLabel(QStringLiteral("Your ID:")), m_ui->Text5);
    form->addRow(new platform::PlainLabel(QStringLiteral("Name, family and first:")), m_ui->Text1);
    form->addRow(new platform::PlainLabel(QStringLiteral("Nick name:")), m_ui->Text2);
    form->addRow(new platform::PlainLabel(QStringLiteral("Country:")), m_ui->Text3);
    form->addRow(new platform::PlainLabel(QStringLiteral("Class:")), m_ui->Text4);
    outer->addLayout(form);
    outer->addWidget(m_ui->Command1, 0, Qt::AlignRight);
    // Fixes a floor on the width; adjustSize in onLoad then sizes the rest.
    setMinimumWidth(420);

    connect(m_ui->Command1, &QPushButton::clicked, this, &FrmNewStudent::Command1_Click);
}

FrmNewStudent::~FrmNewStudent() = default;

void FrmNewStudent::onLoad()
{
    // The nickname is copied once per load, so a later change in the chat window shows only on the
    // next load.
    if (m_hooks.nickname)
        m_ui->Text2->setText(m_hooks.nickname());
    adjustSize();
    // Centred on the primary screen's free area; with no screen the window stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool FrmNewStudent::eventFilter(QObject* watched, QEvent* event)
{
    // The class box is selected whole whenever it takes the focus; after
    // the focus event, which would place the caret again.
    if (watched == m_ui->Text4 && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_ui->Text4, &QLineEdit::selectAll);
    // The focus event always goes on to the base class, so the box still receives the focus.
    return platform::Window::eventFilter(watched, event);
}

void FrmNewStudent::resizeEvent(QResizeEvent* event)
{
    platform::Window::resizeEvent(event);
    // Retiles after every resize so the background covers the new size.
    widgets::TileFormBackground(this, m_ui->Image15, context().folder.path());
}

void FrmNewStudent::Command1_Click()
{
    // Read at each press, so the id is whatever the chat window's box holds at that moment.
    const QString id = m_hooks.idText ? m_hooks.idText() : QString();
    switch (m_test.registerStudent(id, m_ui->Text1->text(), m_ui->Text3->text(), m_ui->Text4->text())) {
    case TestClient::Registration::Incomplete:
        // With no dialog service the incomplete form goes unreported, and the window stays open
        // either way.
        if (context().dialogs)
            context().dialogs->message(this, windowTitle(), TestClient::incompleteMessage());
        return;
    // Nothing is shown and the typed values stay for another try.
    case TestClient::Registration::NotConnected: return;
    case TestClient::Registration::Sent: close(); return;
    }
}

} // namespace chat::client
