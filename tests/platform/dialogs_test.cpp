// The real message boxes show outside text as text: a fault or an answer
// with markup never turns into headings, tables or live links.
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Seen {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    bool found = false;
};

// Reads the open box once it shows, then closes it.
void readBoxThenClose(Seen* seen, QMessageBox::StandardButton answer)
{
    QTimer::singleShot(0, [seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen->found = true;
        seen->format = box->textFormat();
        seen->text = box->text();
        box->done(answer);
    });
}

} // namespace

TEST(MessageBoxes, ShowMarkupAsPlainText)
{
    const QString markup = QStringLiteral("<h1>Refused</h1><a href='http://evil.example/'>here</a><table><tr><td>1"
                                          "</td></tr></table>");
    platform::QtDialogs dialogs;

    Seen message;
    readBoxThenClose(&message, QMessageBox::Ok);
    dialogs.message(nullptr, QStringLiteral("ZIVEve"), markup, platform::Dialogs::Icon::Warning);
    ASSERT_TRUE(message.found);
    EXPECT_EQ(message.format, Qt::PlainText);
    EXPECT_EQ(message.text, markup);

    Seen question;
    readBoxThenClose(&question, QMessageBox::Yes);
    EXPECT_TRUE(dialogs.question(nullptr, QStringLiteral("ZIVEve"), markup));
    ASSERT_TRUE(question.found);
    EXPECT_EQ(question.format, Qt::PlainText);
}
