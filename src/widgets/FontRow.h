#pragma once

#include <QFont>
#include <QGroupBox>

class QLineEdit;
class QPushButton;

namespace widgets {

// A font frame of a settings tab: read-outs of the font's name and size and
// its "Change font" button. The window owns the font dialog; the row only
// shows what was applied and asks for a change.
class FontRow : public QGroupBox {
    Q_OBJECT
public:
    explicit FontRow(const QString& caption, QWidget* parent = nullptr);

    void showFont(const QFont& font);
    QString shownName() const;
    QString shownSize() const;

    // A size as the read-out shows it: 30 as "30", 13.5 as "13.5".
    static QString sizeText(double points);

signals:
    void changeRequested();

private:
    QLineEdit* m_name;
    QLineEdit* m_size;
    QPushButton* m_change;
};

} // namespace widgets
