#include "chat/client/ui/FrmNewStudent.h"

#include "chat/classroom/StudentStore.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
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
using Store = classroom::StudentStore;

FrmNewStudent::FrmNewStudent(platform::AppContext& context, TestClient& test, Hooks hooks, QWidget* parent)
    : platform::Window(context, parent)
    , m_test(test)
    , m_hooks(std::move(hooks))
{
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("New Student"));
    Image15 = named<QLabel>(this, "Image15");
    Image15->hide();

    Text5 = named<QLineEdit>(this, "Text5");
    Text5->setEnabled(false);
    Text1 = named<QLineEdit>(this, "Text1");
    Text2 = named<QLineEdit>(this, "Text2");
    Text2->setEnabled(false);
    Text3 = named<QLineEdit>(this, "Text3");
    Text4 = named<QLineEdit>(this, "Text4", QStringLiteral("N/A"));
    // The register keeps no longer values; the boxes stop there.
    Text1->setMaxLength(Store::kMaxName);
    Text3->setMaxLength(Store::kMaxCountry);
    Text4->setMaxLength(Store::kMaxClass);
    Text4->installEventFilter(this);
    Command1 = named<QPushButton>(this, "Command1", QStringLiteral("Create"));

    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Your ID:"), Text5);
    form->addRow(QStringLiteral("Name, family and first:"), Text1);
    form->addRow(QStringLiteral("Nick name:"), Text2);
    form->addRow(QStringLiteral("Country:"), Text3);
    form->addRow(QStringLiteral("Class:"), Text4);
    outer->addLayout(form);
    outer->addWidget(Command1, 0, Qt::AlignRight);
    setMinimumWidth(420);

    connect(Command1, &QPushButton::clicked, this, &FrmNewStudent::Command1_Click);
}

void FrmNewStudent::onLoad()
{
    if (m_hooks.nickname)
        Text2->setText(m_hooks.nickname());
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool FrmNewStudent::eventFilter(QObject* watched, QEvent* event)
{
    // The class box is selected whole whenever it takes the focus; after
    // the focus event, which would place the caret again.
    if (watched == Text4 && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Text4, &QLineEdit::selectAll);
    return platform::Window::eventFilter(watched, event);
}

void FrmNewStudent::resizeEvent(QResizeEvent* event)
{
    platform::Window::resizeEvent(event);
    widgets::TileFormBackground(this, Image15, context().folder.path());
}

void FrmNewStudent::Command1_Click()
{
    const QString id = m_hooks.idText ? m_hooks.idText() : QString();
    switch (m_test.registerStudent(id, Text1->text(), Text3->text(), Text4->text())) {
    case TestClient::Registration::Incomplete:
        if (context().dialogs)
            context().dialogs->message(this, windowTitle(), TestClient::incompleteMessage());
        return;
    case TestClient::Registration::NotConnected: return;
    case TestClient::Registration::Sent: close(); return;
    }
}

} // namespace chat::client
