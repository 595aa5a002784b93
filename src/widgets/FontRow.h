#pragma once

#include <QFont>
#include <QGroupBox>
#include <QVariant>

#include <optional>

class QLineEdit;
class QPushButton;

namespace platform {
class Dialogs;
}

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

    // A font as a settings record keeps it: name, size in points (none or
    // 0 keeps the base's), bold and underline as Yes/No; never italic.
    static QFont storedFont(QFont base, const QVariant& name, const QVariant& size, const QVariant& bold,
                            const QVariant& underline);
    // "Change font": the dialog keeps its last state but starts from the
    // name and size the boxes show; nothing when cancelled or no dialogs.
    static std::optional<QFont> askFont(platform::Dialogs* dialogs, QWidget* parent, QFont dialogState,
                                        const QFont& shown);

    // The size read-out, for a click on it.
    QLineEdit* sizeBox() const { return m_size; }

signals:
    void changeRequested();
    // A click on the size read-out.
    void sizeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_name;
    QLineEdit* m_size;
    QPushButton* m_change;
};

} // namespace widgets
