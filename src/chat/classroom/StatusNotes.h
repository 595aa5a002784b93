#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace chat::classroom {

// The note panel of the teacher's status bar: one note at a time, the newest
// replacing the last. Every note goes when the next test starts, and a note
// about the board or the class after a while, so an old refusal never reads
// as news during later lessons.
class StatusNotes : public QObject {
    Q_OBJECT
public:
    enum class Lasts {
        UntilNextTest, // what a test stored, what could not be opened or saved
        AWhile,        // the board or the class: for kAWhileMs
    };
    static constexpr int kAWhileMs = 60 * 1000;

    explicit StatusNotes(QObject* parent = nullptr);

    void show(const QString& text, Lasts lasts);
    QString text() const { return m_text; }
    // A test started (and a note for a while is over): the note goes.
    void clear();
    // How long AWhile lasts (tests shorten it).
    void setAWhileMs(int ms) { m_expiry.setInterval(ms); }

signals:
    void changed(const QString& text);

private:
    QString m_text;
    QTimer m_expiry;
};

} // namespace chat::classroom
