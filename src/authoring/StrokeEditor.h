#pragma once

#include "authoring/StrokeDraft.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The stroke editor's rules without its window: which buttons are on after
// each action, the texts it keeps, and how option changes rewrite the header
// of the stroke last recorded. The window only shows this state.
namespace authoring {

struct EditorControls {
    bool download = true;           // "Download Character"
    bool startStroke = false;       // "Start stroke"
    bool endStroke = false;         // "End stroke "
    bool testStroke = false;        // "Test stroke" / "Return"
    bool testCharacter = false;     // "Test Character"
    bool upload = false;            // "Upload Character"
    bool options = true;            // the direction, flow and radical options
    bool pad = false;               // the pad takes presses
    bool acceptRed = false;         // "Accept stroke" shows that a closed stroke waits
    bool playerShown = false;       // the player, not the pad, has the shared place
    bool testStrokeReturns = false; // "Test stroke" reads "Return"

    bool operator==(const EditorControls&) const = default;
};

class StrokeEditor {
public:
    // The code each direction option carries, by option index (0 to 6); the
    // dot and the right-falling stroke share "2".
    static char directionTag(int option);
    static constexpr int kDirectionOptions = 7;

    const EditorControls& controls() const { return m_controls; }
    const StrokeDraft& draft() const { return m_draft; }
    // What the stroke text box (Text2) shows.
    const QString& strokeText() const { return m_strokeText; }
    // The `nummer` of the character loaded; empty until one is.
    const QString& characterKey() const { return m_key; }
    bool headerEditing() const { return m_headerEditing; }
    std::optional<char> direction() const { return m_direction; }
    char flow() const { return m_flow; }
    char part() const { return m_part; }

    // The contributor edits the stroke text box by hand.
    void setStrokeText(const QString& text) { m_strokeText = text; }

    // "Download Character" begins: the earlier character and its strokes go.
    void beginDownload();
    // A character arrived (downloaded or handed over); traced strokes stay.
    void takeCharacter(const QString& key);

    enum class StartResult { Started, NoDirection };
    StartResult startStroke();
    // Closes the stroke with the pad's points, in order.
    void endStroke(const QStringList& points);
    // Takes the stroke text box as the stroke data.
    void acceptStroke();

    // Option choices; while a header may be edited they rewrite the last
    // stroke's header and the stroke text box follows.
    void chooseDirection(int option);
    void chooseFlow(char flow);
    void choosePart(char part);

    // True when the stroke data is to be played; false when it goes back to the pad.
    bool testStroke();
    void testCharacter();
    void clearThisStroke();
    void clearAll();
    // The service took the upload: ready for the next character.
    void uploaded();

    // Why the stroke data cannot be delivered (no character, no stroke, a
    // text that is no stroke list); empty when it can.
    QString uploadRefusal() const;
    // Whether "Test Character" played exactly what "Upload Character" would
    // send now: these strokes, for this character.
    bool testedAsSent() const;

private:
    void showPad();
    // "Upload Character" is on only while the strokes that would be sent are
    // the ones "Test Character" played, and they can be delivered.
    void refreshUpload();
    void rewriteHeader(const std::function<void()>& rewrite);

    EditorControls m_controls;
    StrokeDraft m_draft;
    QString m_strokeText;
    QString m_key;
    bool m_headerEditing = false;
    // What "Test Character" played last: the character and its strokes.
    struct Tested {
        QString key;
        QString strokeData;
    };
    std::optional<Tested> m_tested;
    std::optional<char> m_direction;
    char m_flow = 'P';
    char m_part = 'R';
};

} // namespace authoring
