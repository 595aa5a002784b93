#pragma once

#include "platform/ui/PlainLabel.h"

#include <QString>

namespace widgets {

// A one-line label that never widens its window: it takes the width its
// layout gives it, shows what fits (cut with "…"), and a text longer than its
// place shows whole as its tool tip. Set the text with setFullText; text()
// is what the user sees. A text given in three parts is cut in its middle
// part first (a long name), so the words around it stay readable. Both the
// label and its tool tip show the text as typed.
class FittedLabel : public platform::PlainLabel {
    Q_OBJECT
public:
    explicit FittedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    void setFullText(const QString& before, const QString& cut, const QString& after);
    // Someone's name, laid out in the order it was written whatever letters
    // begin or end it (platform::shownName).
    void setName(const QString& name);
    QString fullText() const { return m_full; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    QString m_full;
    // The parts of m_full, cut is the one to shorten first.
    QString m_before;
    QString m_cut;
    QString m_after;
};

} // namespace widgets
