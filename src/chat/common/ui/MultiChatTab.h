#pragma once

#include "chat/common/ui/ChatTab.h"
#include "chat/common/ui/ChatTabDesign.h"
#include "input/PinyinBoxPolicy.h"

#include <QList>

#include <memory>

class QLineEdit;

namespace input {
class CharacterIndex;
}

namespace chat::common {

// The multi chat tab of both chat windows: one line written from three
// boxes, Chinese characters from a pinyin box, tone-marked pinyin and
// English words. The line is kept as pieces, each with its text and its code
// items, so the line shown and the compose buffer never part: Enter in the
// pinyin and English boxes moves their text onto the line as one piece, and
// Backspace on the empty Chinese box takes back the last whole piece. The
// pinyin box keeps its own code until its text moves.
class MultiChatTab : public ChatTab {
    Q_OBJECT
public:
    struct Design {
        ChatButtons buttons;
        const char* candidateName; // the candidate line's design name
        CandidateLine candidate;
        input::PinyinBoxPolicy policy;
        bool shiftEnterSends; // Shift+Enter in the pinyin and English boxes sends (the student's window)
    };

    MultiChatTab(const Design& design, input::CharacterIndex& index, QWidget* parent = nullptr);
    ~MultiChatTab() override;

    // A line that arrived: added to the conversation, which takes the focus.
    void showReceived(const QString& text) override;
    void clearLine() override;
    // Pinyin or an English word still waiting in its box joins the line.
    void finishLine() override;

    // The boxes that take the window's Chinese font, its other font, and
    // its label colours.
    QList<QWidget*> chineseBoxes() const;
    QList<QWidget*> otherBoxes() const;
    QList<QWidget*> labelStrips() const;

signals:
    // Ctrl+Space in the Chinese box once the traditional set is loaded.
    void hideRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Piece {
        QString shown;
        QString code;
    };

    // The compose buffer as the line would go out with `more` added and the
    // pinyin box's code and the English box's word still to move onto it.
    QString lineWith(const QString& more, const QString& pinyinCode, const QString& word) const;
    // Moves a box's text onto the line after a blank, with its code.
    void moveToLine(QLineEdit* box, const QString& code);
    void movePinyin();
    void moveWord();
    void addPiece(const QString& shown, const QString& code);
    // Writes the line and the compose buffer from the pieces.
    void showPieces();

    QList<Piece> m_pieces;
    QString m_pinyinCode; // the code items of the pinyin box's text

    struct Controls;
    std::unique_ptr<Controls> m_ui;
    bool m_strip;
    bool m_shiftEnterSends;
};

} // namespace chat::common
