#pragma once

#include <QPoint>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

// The stroke list of one character's animation: strokes in the order they
// were traced, each "#", a direction digit, a flow letter, a part letter and
// ":", then its points "x,y;".
namespace strokes {

// The direction digits the editor offers: the compass clockwise from east.
namespace DirectionCode {
inline constexpr char kEast = '1';
inline constexpr char kSouthEast = '2'; // dot and right-falling stroke alike
inline constexpr char kSouth = '3';
inline constexpr char kSouthWest = '4';
inline constexpr char kNorthWest = '6';
inline constexpr char kNorthEast = '8';
} // namespace DirectionCode

inline constexpr char kPauseFlow = 'P';    // a pause follows the stroke
inline constexpr char kCombinedFlow = 'N'; // the next stroke follows at once
inline constexpr char kRadicalPart = 'R';
inline constexpr char kNonRadicalPart = 'O';

struct StrokeHeader {
    char direction = DirectionCode::kEast;
    char flow = kPauseFlow;
    char part = kRadicalPart;

    bool pauses() const { return flow == kPauseFlow; }
    bool isRadical() const { return part == kRadicalPart; }
    // "#1PR:"
    QString text() const;
    bool operator==(const StrokeHeader&) const = default;
};

struct Stroke {
    StrokeHeader header;
    std::vector<QPoint> points;
    bool operator==(const Stroke&) const = default;
};

class StrokeData {
public:
    // Longer texts are refused: a traced character takes a few kilobytes.
    static constexpr qsizetype kMaxTextLength = qsizetype{64} * 1024;
    // Coordinates have at most this many digits.
    static constexpr int kMaxDigits = 6;

    StrokeData() = default;
    explicit StrokeData(std::vector<Stroke> strokes) : m_strokes(std::move(strokes)) {}

    // Reads the text strictly: anything that is not a well-formed stroke list
    // gives nothing, and `error` says what and where.
    static std::optional<StrokeData> parse(QStringView text, QString* error = nullptr);

    // The text form; parse() then text() gives back the same characters.
    QString text() const;

    const std::vector<Stroke>& strokes() const { return m_strokes; }
    bool isEmpty() const { return m_strokes.empty(); }
    bool operator==(const StrokeData&) const = default;

private:
    std::vector<Stroke> m_strokes;
};

} // namespace strokes
