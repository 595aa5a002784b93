#pragma once

#include <QString>
#include <QStringList>

// The two texts the stroke editor keeps while a character is traced: the
// stroke data of the whole character and the stroke last opened. They work on
// text, not on a parsed list, because the contributor may also type the
// stroke data by hand; such text is kept as it stands.
namespace authoring {

class StrokeDraft {
public:
    const QString& strokeData() const { return m_strokeData; }
    const QString& currentStroke() const { return m_currentStroke; }

    // Takes typed text as the stroke data.
    void setStrokeData(const QString& text) { m_strokeData = text; }
    void clear();

    // Appends the header built from the three codes and makes it the current stroke.
    void openStroke(char direction, char flow, char part);
    // Appends each point text and ";" to the stroke data and the current stroke.
    void closeStroke(const QStringList& points);
    // Takes the current stroke off the end of the stroke data (unless it is
    // longer than the data) and empties it.
    void removeCurrentStroke();

    // Sets the digit after the last "#"; nothing changes without a "#" or
    // when the "#" is the last character.
    void setLastDirection(char direction);
    // The last "P" or "N" becomes the other letter.
    void switchLastFlow();
    // The last "R" or "O" becomes the other letter.
    void switchLastPart();

    // The animation page around the stroke data.
    QString page() const;

private:
    QString m_strokeData;
    QString m_currentStroke;
};

} // namespace authoring
