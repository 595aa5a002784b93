#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Radical and strokes (column kinesisktradikal): the Kangxi radical number,
// a point and the strokes beyond the radical, as text. "9.10" and "9.1" are
// different values, which is why the column is never a number.
namespace dictionary {

struct RadicalStrokes {
    int radical = 0;
    int strokes = 0;
    bool operator==(const RadicalStrokes&) const = default;
};

// Reads "R.S" with a radical of 1 to 214 and a whole number of strokes.
std::optional<RadicalStrokes> parseRadicalStrokes(QStringView text);

QString radicalStrokesText(RadicalStrokes value);

} // namespace dictionary
