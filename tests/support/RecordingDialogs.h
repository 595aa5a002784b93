#pragma once

#include "platform/ui/Dialogs.h"

#include <QList>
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
        fontAsked = initial;
        return fontAnswer;
    }
    std::optional<QColor> chooseColor(QWidget*, const QColor& initial) override
    {
        colorAsked = initial;
        return colorAnswer;
    }

    QList<Box> boxes;
    bool answerYes = true;
    std::optional<QFont> fontAnswer;
    std::optional<QColor> colorAnswer;
    QFont fontAsked;
    QColor colorAsked;
};

} // namespace testsupport
