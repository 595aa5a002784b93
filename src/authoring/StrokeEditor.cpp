/*
 * Keeps the stroke editor's state without the widgets: which controls are enabled, the chosen
 * direction, flow and part, the draft, and a snapshot of the last tested key and strokes. Each
 * stroke runs startStroke, endStroke with the pad's points, then acceptStroke. In between, header
 * choices rewrite the draft's last header. Upload is enabled only when the key and the stroke data
 * still equal the last testCharacter snapshot and the data parses to at least one stroke.
 * refreshUpload recomputes this after each change.
 */
#include "authoring/StrokeEditor.h"

#include "strokes/StrokeData.h"

#include <array>
#include <optional>

namespace authoring {

char StrokeEditor::directionTag(int option)
{
    // Option 0 is the right-falling stroke, the others follow the legend's codes.
    static constexpr std::array<char, kDirectionOptions> kTags{
        strokes::DirectionCode::kSouthEast, strokes::DirectionCode::kEast,      strokes::DirectionCode::kSouthEast,
        strokes::DirectionCode::kSouth,     strokes::DirectionCode::kSouthWest, strokes::DirectionCode::kNorthEast,
        strokes::DirectionCode::kNorthWest};
    // An option outside the table gives '\0', which chooseDirection takes as no choice; options 0
    // and 2 give the same code.
    return option >= 0 && option < kDirectionOptions ? kTags[size_t(option)] : '\0';
}

void StrokeEditor::showPad()
{
    m_controls.playerShown = false;
}

QString StrokeEditor::uploadRefusal() const
{
    if (m_key.isEmpty())
        return QStringLiteral("There is no character to upload: download or choose one first.");
    QString error;
    const std::optional<strokes::StrokeData> data = strokes::StrokeData::parse(m_draft.strokeData(), &error);
    if (!data)
        return QStringLiteral("These strokes are no animation, so nothing was sent: ") + error;
    if (data->isEmpty())
        return QStringLiteral("There are no strokes to upload: draw at least one stroke first.");
    return QString();
}

bool StrokeEditor::testedAsSent() const
{
    // Any edit after testCharacter, or a different key, makes the snapshot stale, so the character
    // must be tested again before an upload.
    return m_tested && m_tested->key == m_key && m_tested->strokeData == m_draft.strokeData();
}

void StrokeEditor::refreshUpload()
{
    m_controls.upload = testedAsSent() && uploadRefusal().isEmpty();
}

void StrokeEditor::beginDownload()
{
    // The snapshot goes with the key, so a new download never reuses an earlier test.
    m_tested.reset();
    m_key.clear();
    m_draft.clear();
    m_strokeText.clear();
    m_controls.testStrokeReturns = false;
    showPad();
    refreshUpload();
}

void StrokeEditor::takeCharacter(const QString& key)
{
    // Strokes tested for another character are not delivered under this one.
    m_key = key;
    m_controls.startStroke = true;
    refreshUpload();
}

StrokeEditor::StartResult StrokeEditor::startStroke()
{
    // Header editing is switched on even when no direction is chosen, so a direction picked next
    // rewrites the draft's last header.
    m_headerEditing = true;
    m_controls.testStrokeReturns = false;
    showPad();
    // Without a direction nothing is appended and the other controls stay as they were.
    if (!m_direction)
        return StartResult::NoDirection;
    m_controls.testStroke = false;
    m_controls.download = false;
    m_controls.startStroke = false;
    m_controls.options = false;
    m_controls.pad = true;
    m_controls.endStroke = true;
    m_draft.openStroke(*m_direction, m_flow, m_part);
    refreshUpload();
    return StartResult::Started;
}

void StrokeEditor::endStroke(const QStringList& points)
{
    m_draft.closeStroke(points);
    m_controls.testStroke = true;
    m_controls.download = true;
    m_controls.testCharacter = true;
    m_controls.options = true;
    m_controls.pad = false;
    m_controls.startStroke = false;
    m_controls.endStroke = false;
    m_controls.acceptRed = true;
    // m_strokeText is the copy that acceptStroke writes back into the draft.
    m_strokeText = m_draft.strokeData();
    refreshUpload();
}

void StrokeEditor::acceptStroke()
{
    m_headerEditing = false;
    m_controls.testStrokeReturns = false;
    showPad();
    m_controls.startStroke = true;
    m_controls.acceptRed = false;
    // The draft becomes the copy made at endStroke or at the last header rewrite.
    m_draft.setStrokeData(m_strokeText);
    refreshUpload();
}

void StrokeEditor::rewriteHeader(const std::function<void()>& rewrite)
{
    // Outside startStroke to acceptStroke, a choice is only recorded for the next stroke; the
    // draft is left alone.
    if (!m_headerEditing)
        return;
    m_controls.testStrokeReturns = false;
    showPad();
    rewrite();
    // The text box shows the correction, so "Accept stroke" keeps it.
    m_strokeText = m_draft.strokeData();
    refreshUpload();
}

void StrokeEditor::chooseDirection(int option)
{
    const char tag = directionTag(option);
    if (tag == '\0')
        return;
    m_direction = tag;
    rewriteHeader([this, tag] { m_draft.setLastDirection(tag); });
}

void StrokeEditor::chooseFlow(char flow)
{
    // A repeat or an unknown code is ignored. Because switchLastFlow toggles, acting on a repeat
    // would flip the header away from the choice.
    if (flow == m_flow || (flow != strokes::kPauseFlow && flow != strokes::kCombinedFlow))
        return;
    m_flow = flow;
    rewriteHeader([this] { m_draft.switchLastFlow(); });
}

void StrokeEditor::choosePart(char part)
{
    if (part == m_part || (part != strokes::kRadicalPart && part != strokes::kNonRadicalPart))
        return;
    m_part = part;
    rewriteHeader([this] { m_draft.switchLastPart(); });
}

bool StrokeEditor::testStroke()
{
    // Each call toggles the player; the return tells the caller whether to show it.
    m_controls.testStrokeReturns = !m_controls.testStrokeReturns;
    m_controls.playerShown = m_controls.testStrokeReturns;
    return m_controls.playerShown;
}

void StrokeEditor::testCharacter()
{
    m_controls.playerShown = true;
    // This snapshot is what testedAsSent compares against.
    m_tested = Tested{m_key, m_draft.strokeData()};
    refreshUpload();
    m_controls.startStroke = false;
    m_controls.testStroke = false;
}

void StrokeEditor::clearThisStroke()
{
    // The header choices stay as they were for the next Start stroke.
    m_draft.removeCurrentStroke();
    refreshUpload();
    m_controls.endStroke = false;
    m_controls.startStroke = true;
    m_controls.pad = false;
    m_controls.options = true;
    m_controls.acceptRed = false;
}

void StrokeEditor::clearAll()
{
    showPad();
    // The key and the snapshot stay, but empty data cannot be uploaded: either it differs from the
    // snapshot or uploadRefusal finds no strokes in it.
    m_draft.setStrokeData(QString());
    m_strokeText.clear();
    m_controls.acceptRed = false;
    refreshUpload();
}

void StrokeEditor::uploaded()
{
    showPad();
    m_draft.setStrokeData(QString());
    m_tested.reset();
    // Set off directly instead of recomputed, as the key is cleared below.
    m_controls.upload = false;
    m_key.clear();
    m_strokeText.clear();
    m_controls.acceptRed = false;
}

} // namespace authoring
