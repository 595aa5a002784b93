#pragma once

#include <QLabel>
#include <QString>

// The label every window makes: it shows its text as the characters it holds.
// Its format is plain from its making and cannot be set otherwise, so no text
// (a name, a word, a note quoting either) is ever read as markup, a link or a
// picture to load. A label left in Qt's automatic format would read a text
// whose first line holds a tag as HTML.
namespace platform {

class PlainLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainLabel(QWidget* parent = nullptr);
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);

    void setTextFormat(Qt::TextFormat) = delete;
};

} // namespace platform
