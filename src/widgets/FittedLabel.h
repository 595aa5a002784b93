#pragma once

#include <QLabel>
#include <QString>

namespace widgets {

// A one-line label that never widens its window: it takes the width its
// layout gives it, shows what fits (cut with "…"), and a text longer than its
// place shows whole as its tool tip. Set the text with setFullText; text()
// is what the user sees.
class FittedLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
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
};

} // namespace widgets
