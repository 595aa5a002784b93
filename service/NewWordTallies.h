#pragma once

#include <string>
#include <string_view>
#include <utility>

// The SQL of the tallies the central database keeps of its new words and of
// its uploaded animations, shared by its schema (which keeps them by
// triggers, whoever changes the rows: the service, or an admin with the
// sqlite3 shell) and by the statements they bound (Statements), and of the
// stamps and rows those statements serve. Each gives a piece of SQL text, to
// be joined into a statement's; an argument is an SQL expression (a column,
// a bound value) as text.
namespace service::sql {

// SQL text, joined with "+" as a std::string is, always by appending (GCC
// 12 at -O3 warns falsely, -Wrestrict, of the insert that std::string's own
// "+" makes when a literal comes first).
class Sql {
public:
    Sql() = default;
    // A literal or a string is SQL text as it stands.
    Sql(const char* text) : m_text(text) {}
    Sql(std::string text) : m_text(std::move(text)) {}
    operator const std::string&() const { return m_text; }

    friend Sql operator+(Sql a, const Sql& b)
    {
        a.m_text += b.m_text;
        return a;
    }
    friend Sql operator+(const char* a, const Sql& b)
    {
        Sql joined(a);
        joined.m_text += b.m_text;
        return joined;
    }

private:
    std::string m_text;
};

// `n` more bytes for each character `c` of the text `x`.
inline Sql each(const Sql& x, const Sql& c, const Sql& n)
{
    return " + " + n + " * (length(" + x + ") - length(replace(" + x + ", " + c + ", '')))";
}

// The bytes a text takes in an answer: its UTF-8, and each character the
// rowset escapes as what it becomes there, escaped twice (as an attribute's
// value, then as GetDataResult's text: "&" as "&amp;amp;", a quote as
// "&amp;quot;", a line feed as "&amp;#10;"). Exact for every text a request
// can carry, since XML carries no other control character.
inline Sql answerBytes(const Sql& x)
{
    return "coalesce(length(CAST(" + x + " AS BLOB))" + each(x, "'&'", "8") + each(x, "'<'", "7") + each(x, "'>'", "7")
           + each(x, "char(34)", "9") + each(x, "char(9)", "7") + each(x, "char(10)", "8") + each(x, "char(13)", "8")
           + ", 0)";
}

// The rest of a new word's row in the answer: "<z:row", the four names with
// their quotes and "/>", escaped as the answer's text (109 bytes), an id of
// up to 20 characters and a stamp of 19.
inline constexpr int kWordRowBytes = 130;

// The bytes a new word's row takes in the new words' answer.
inline Sql wordBytes(const Sql& chinese, const Sql& pinyin)
{
    return Sql("(") + std::to_string(kWordRowBytes) + " + " + answerBytes(chinese) + " + " + answerBytes(pinyin) + ")";
}

// The rest of an animation's row in the animation download's answer (every
// column of `chinese`): "<z:row", the eleven names with their quotes and
// "/>", escaped as the answer's text (267 bytes), its three numbers of up to
// 20 characters each and its upload time of 19.
inline constexpr int kAnimationRowBytes = 346;

// The bytes an animation's row takes in the animation download's answer,
// given its texts (its code, its two forms, its radical, when it was taken,
// by whom, its page).
inline Sql animationBytes(const Sql& code, const Sql& simplified, const Sql& traditional, const Sql& radical,
                          const Sql& taken, const Sql& madeby, const Sql& strokes)
{
    Sql bytes = Sql("(") + std::to_string(kAnimationRowBytes);
    for (const Sql* text : {&code, &simplified, &traditional, &radical, &taken, &madeby, &strokes})
        bytes = bytes + " + " + answerBytes(*text);
    return bytes + ")";
}

// Whether `x` is a stamp a new one may follow: "yyyy-mm-dd hh:mm:ss" that
// reads as the date and time it says, with a second after it. An admin's
// typo ("2026-13-45", "2026-02-30", "abc") is none.
inline Sql stampText(const Sql& x)
{
    return "(datetime(" + x + ", '+0 seconds') = " + x + " AND datetime(" + x + ", '+1 second') IS NOT NULL)";
}

// The end of time both ends share (webservice::served::kHorizonStamp): a
// stamp that compares at or past it is at the horizon. The service stamps
// nothing there and serves no row stamped there as new, since a learner's
// place there could never be passed; the last second before it is where
// stamps end.
inline constexpr char kHorizonText[] = "9999-01-01 00:00:00";
inline constexpr char kHorizon[] = "'9999-01-01 00:00:00'";
inline constexpr char kLastStamp[] = "datetime('9999-01-01 00:00:00', '-1 second')";
static_assert(std::string_view(kHorizon).substr(1, sizeof kHorizonText - 1) == kHorizonText
              && std::string_view(kLastStamp).substr(10, sizeof kHorizonText - 1) == kHorizonText);

// The newest second the tally `tally` has ever counted (its `column`) below
// the horizon: the rows of a second keep it when the rows it counted are
// deleted or restamped, so it never goes back. A second at the horizon is
// passed by, as a typo is. Found walking the tally's key down from the
// horizon: one look-up, and one step more for each typo past it.
// `also` is a further condition, true of every row it is asked for.
inline Sql newestSecond(const Sql& tally, const Sql& column, const Sql& also)
{
    return "(SELECT t." + column + " FROM " + tally + " AS t WHERE t." + column + " < " + kHorizon + " AND "
           + stampText("t." + column) + also + " ORDER BY t." + column + " DESC LIMIT 1)";
}

// The stamp of a row that takes `own` bytes of its answer, the seconds of
// `tally` holding at most `most`: the later of the clock `now` (local time,
// "yyyy-mm-dd hh:mm:ss") and the newest second ever stamped, so that no row
// is stamped older than one a learner may already hold; the second after
// that when its rows have no room for this one. So a stamp passes the newest
// second only once that second is full. `newest` is a newestSecond.
// Never at the horizon: a clock past it stamps the last second before it.
// Once that second is full there is no stamp (Null), and the change is
// refused (kStampsEnded): a row past its bound would stop every download
// there, and a row beyond it would never be served.
inline Sql stamp(const Sql& tally, const Sql& column, const Sql& newest, const Sql& now, const Sql& own,
                 const Sql& most)
{
    return "(SELECT CASE WHEN coalesce((SELECT t.bytes FROM " + tally + " AS t WHERE t." + column
           + " = b.base), 0) + b.own <= " + most + " THEN b.base WHEN b.base < " + kLastStamp
           + " THEN datetime(b.base, '+1 second') END FROM (SELECT max(min(" + now + ", " + kLastStamp + "), coalesce("
           + newest + ", '')) AS base, " + own + " AS own) AS b)";
}

// What a change that found no stamp fails with, on the service's own
// connections (CentralDatabase::connect): its row is not stored.
inline constexpr char kStampsEnded[] = "no stamp is left before the horizon";

// A text's length as the program counts it, in UTF-16 units: its
// characters, and one more for each past the Basic Multilingual Plane (each
// of whose UTF-8 begins with a byte F0 to F4, which nothing else holds).
inline Sql utf16Units(const Sql& x)
{
    return "coalesce(length(" + x + ") + length(CAST(" + x
           + " AS BLOB)) - length(CAST(replace(replace(replace(replace(replace(CAST(" + x
           + " AS BLOB), X'F0', X''), X'F1', X''), X'F2', X''), X'F3', X''), X'F4', X'') AS BLOB)), 0)";
}

// The characters a text takes in a row of a rowset as the program's row
// reader counts them (webservice::RowsetWriter::readChars): its UTF-16
// units, and for each character the rowset escapes the rest of its escape
// ("&quot;" 5 more, "&amp;" 4, "&lt;", "&gt;" and "&#9;" 3, "&#10;" and
// "&#13;" 4). rowCharsAtMost is a bound of it that reads nothing but the
// text's length in bytes (each at most 6), so that a row far within its
// bound costs no pass over its texts.
inline Sql rowChars(const Sql& x)
{
    return "coalesce(" + utf16Units(x) + each(x, "char(34)", "5") + each(x, "'&'", "4") + each(x, "'<'", "3")
           + each(x, "'>'", "3") + each(x, "char(9)", "3") + each(x, "char(10)", "4") + each(x, "char(13)", "4")
           + ", 0)";
}
inline Sql rowCharsAtMost(const Sql& x)
{
    return "6 * coalesce(length(CAST(" + x + " AS BLOB)), 0)";
}

// Why a reading passes a stored row over rather than send it, as its column
// before the hidden ones says (service::PassedOver): 0 it is sent; the
// program could not read it whole (`readable` false); it is stamped at the
// horizon. (A row too long for the program's row reader is passed over as it
// is read, too.)
inline constexpr int kUnreadableRow = 1;
inline constexpr int kRowAtHorizon = 2;
inline Sql passedOver(const Sql& readable, const Sql& stamped)
{
    return "CASE WHEN " + stamped + " >= " + kHorizon + " THEN " + std::to_string(kRowAtHorizon) + " WHEN NOT "
           + readable + " THEN " + std::to_string(kUnreadableRow) + " ELSE 0 END";
}
inline Sql passedOverAtHorizon(const Sql& stamped)
{
    return "CASE WHEN " + stamped + " >= " + kHorizon + " THEN " + std::to_string(kRowAtHorizon) + " ELSE 0 END";
}

} // namespace service::sql
