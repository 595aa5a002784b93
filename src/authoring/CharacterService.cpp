/*
 * Asks a remote SOAP service about a character, fetching the host anew through the callback for
 * every query. check goes over the long-lived m_sender and keeps the rows of each readable answer
 * in m_checked. info runs each query over a sender of its own. For the radical, info tries the
 * reading row first, then the character's own row, then the rows of the last check. restart swaps
 * in a new sender and forgets those rows, so it belongs at each window load, before the first
 * check.
 */
#include "authoring/CharacterService.h"

#include "dictionary/CharacterCode.h"
#include "input/RadicalCodes.h"
#include "webservice/RemoteQuery.h"
#include "webservice/SOAPSender.h"

namespace authoring {

namespace {

QString characterOfCode(const QString& code)
{
    const std::optional<char16_t> unit = dictionary::unitOfCode(code);
    // A code with no unit, or a unit of 0, gives an empty text rather than a character.
    return unit && *unit ? QString(QChar(*unit)) : QString();
}

QString hostOf(const std::function<QString()>& host)
{
    // Without a callback, an empty host text is passed to the query.
    return host ? host() : QString();
}

} // namespace

CharacterService::CharacterService(std::function<QString()> host)
    : m_host(std::move(host))
    , m_sender(std::make_unique<webservice::SOAPSender>())
{
}

CharacterService::~CharacterService() = default;

void CharacterService::restart()
{
    m_sender = std::make_unique<webservice::SOAPSender>();
    // Clearing the stored rows keeps info from falling back on a check made before the restart.
    m_checked = {};
}

CharacterCheck CharacterService::check(qint64 key)
{
    const webservice::QueryAnswer answer = webservice::RemoteQuery(
        *m_sender, hostOf(m_host), webservice::Shape::CharacterByNumber, {key}, webservice::QueryRead::FirstRow);
    if (!answer.ok)
        return {CharacterState::Unreachable, answer.error};
    // Only a readable answer replaces the stored rows, even when it has none; a failed check keeps
    // the rows from before.
    m_checked = answer.rows;
    // Either no row or a row whose strokes field is empty counts as free.
    if (answer.rows.isEmpty() || answer.rows.text(0, u"strokes").isEmpty())
        return {CharacterState::Free, {}};
    return {CharacterState::Done, {}};
}

CharacterInfo CharacterService::info(qint64 key)
{
    CharacterInfo info;
    webservice::SOAPSender first;
    const webservice::QueryAnswer full = webservice::RemoteQuery(
        first, hostOf(m_host), webservice::Shape::CharacterInfo, {key}, webservice::QueryRead::FirstRow);
    // row points at full, alone or m_checked, each of which outlives its use below.
    const webservice::Recordset* row = nullptr;
    webservice::QueryAnswer alone;
    if (full.ok && !full.rows.isEmpty()) {
        row = &full.rows;
        info.translation = full.rows.text(0, u"transls");
        info.pinyin = full.rows.text(0, u"pinyin");
    } else {
        // A character without a reading: its own row still gives the radical.
        info.translation = QString();
        info.pinyin = QString();
        webservice::SOAPSender second;
        alone = webservice::RemoteQuery(second, hostOf(m_host), webservice::Shape::CharacterRow, {key},
                                        webservice::QueryRead::FirstRow);
        if (alone.ok && !alone.rows.isEmpty())
            row = &alone.rows;
        else if (!m_checked.isEmpty())
            row = &m_checked;
    }
    if (row) {
        // A value without a "." leaves both radicals unset, so the editor keeps what it shows.
        if (const std::optional<RadicalPair> radicals = radicalsOf(row->text(0, u"kinesisktradikal"))) {
            info.traditionalRadical = radicals->traditional;
            info.simplifiedRadical = radicals->simplified;
        }
    }
    return info;
}

std::optional<RadicalPair> CharacterService::radicalsOf(const QString& kinesisktradikal)
{
    const qsizetype point = kinesisktradikal.indexOf(QLatin1Char('.'));
    if (point < 0)
        return std::nullopt;
    bool ok = false;
    // The part before the point is the radical number: " 85.3" is trimmed to "85" and gives 85.
    const int radical = kinesisktradikal.left(point).trimmed().toInt(&ok);
    if (!ok)
        return RadicalPair{};
    return RadicalPair{characterOfCode(input::TraditionalRadicalCode(radical)),
                       characterOfCode(input::SimplifiedRadicalCode(radical))};
}

} // namespace authoring
