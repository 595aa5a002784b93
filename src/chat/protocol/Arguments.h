#pragma once

#include <QLineF>
#include <QString>
#include <QStringView>

#include <optional>

namespace chat::protocol {

struct MessageShape;

// The n-th piece (from 1) of text cut at delimiter; empty when there are
// fewer pieces, when n < 1 or when the delimiter is empty.
QString GetPiece(QStringView text, QStringView delimiter, int n);

// The leading decimal number of a text (blanks before it, a sign, digits and
// a fraction), 0 when the text does not begin with one.
double leadingNumber(QStringView text);

// A number rounded to the nearest whole number (halves to the even
// neighbour), or nothing when it does not fit the range.
std::optional<qint16> roundToInt16(double value);
std::optional<qint32> roundToInt32(double value);

// The line of a "draw" argument (x1:y1:x2:y2, twips) as both ends read it:
// a missing coordinate counts as 0. Nothing when a coordinate does not round
// into 16 bits, or a point lies beyond the pad's reach (kPadReachXTwips): such
// a line is not painted.
std::optional<QLineF> strokeLine(QStringView argument);

// A strict whole number: optional "-", then digits only.
std::optional<qint64> wholeNumber(QStringView text);

// The argument with every control character removed except those that the
// message's format places (shape.controls); CR, LF and SOH never stay, DC1
// only in the board's reply rows.
QString cleanArgument(const MessageShape& shape, QStringView argument);
QString cleanArgument(QStringView allowedControls, QStringView argument);

} // namespace chat::protocol
