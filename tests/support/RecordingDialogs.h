/*
 * Message, question, save and print calls each append a Box to `boxes` and return the answer the
 * test placed beforehand in the public fields, so a test sets its answers first and reads the
 * record afterwards. Font and colour choices add no box and only note the initial value. A
 * question is recorded with the Question icon, and a save box joins the suggested name and filter
 * in its text.
 */
#pragma once

#include "platform/ui/Dialogs.h"

#include <QBuffer>
#include <QList>
#include <QPdfWriter>
#include <QStringList>

// Dialogs for tests: records every box and answers from a script.
namespace testsupport {

class RecordingDialogs : public platform::Dialogs {
public:
    struct Box {
        QString title;
        QString text;
        Icon icon = Icon::None;
    };

    void message(QWidget*, const QString& title, const QString& text, Icon icon) override
    {
        boxes.append({title, text, icon});
    }
    bool question(QWidget*, const QString& title, const QString& text) override
    {
        boxes.append({title, text, Icon::Question});
        return answerYes;
    }
    std::optional<QFont> chooseFont(QWidget*, const QFont& initial) override
    {
        // fontAsked and colorAsked keep the last initial value offered, whether or not an answer
        // is set.
        fontAsked = initial;
        return fontAnswer;
    }
    std::optional<QColor> chooseColor(QWidget*, const QColor& initial) override
    {
        colorAsked = initial;
        return colorAnswer;
    }

    std::optional<QString> saveFileName(QWidget*, const QString& title, const QString& suggested,
                                        const QString& filter) override
    {
        boxes.append({title, suggested + QStringLiteral(" | ") + filter, Icon::None});
        return saveAnswer;
    }
    // Prints on a PDF kept in memory, so a test can see what was printed.
    bool print(QWidget*, const QString& title, const PageRenderer& render) override
    {
        boxes.append({title, QStringLiteral("print"), Icon::None});
        if (!printAnswer)
            return false;
        // Each print replaces what the last one left; when printAnswer is false the earlier PDF
        // stays in `printed`.
        printed.clear();
        QBuffer buffer(&printed);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        return render(writer);
    }

    QList<Box> boxes;
    std::optional<QString> saveAnswer;
    bool printAnswer = true;
    QByteArray printed;
    bool answerYes = true;
    std::optional<QFont> fontAnswer;
    std::optional<QColor> colorAnswer;
    QFont fontAsked;
    QColor colorAsked;
};

} // namespace testsupport
