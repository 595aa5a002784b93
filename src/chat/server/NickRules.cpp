#include "chat/server/NickRules.h"

#include "chat/protocol/Limits.h"
#include "chat/server/Log.h"
#include "platform/OutsideText.h"

#include <QStringList>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>

#include <memory>

namespace chat::server {

namespace {

const UChar* icuText(const QString& s)
{
    return reinterpret_cast<const UChar*>(s.utf16());
}

// Runs an ICU function that writes UTF-16 into a buffer, growing the buffer
// once when it was too small. An empty result means ICU failed.
template <typename Fill>
QString icuResult(qsizetype hint, Fill fill)
{
    QString out(std::max<qsizetype>(hint, 16), Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = fill(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(n);
        status = U_ZERO_ERROR;
        n = fill(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
    }
    if (U_FAILURE(status))
        return {};
    out.resize(n);
    return out;
}

const USpoofChecker* spoofChecker()
{
    static const std::unique_ptr<USpoofChecker, decltype(&uspoof_close)> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* sc = uspoof_open(&status);
        if (U_SUCCESS(status))
            uspoof_setChecks(sc, USPOOF_CONFUSABLE, &status);
        if (U_FAILURE(status) && sc) {
            uspoof_close(sc);
            sc = nullptr;
        }
        return std::unique_ptr<USpoofChecker, decltype(&uspoof_close)>(sc, &uspoof_close);
    }();
    return checker.get();
}

// The text in the form of `instance`, or empty when ICU fails.
QString normalized(const UNormalizer2* instance, const QString& s)
{
    return icuResult(s.size() * 2, [&](UChar* dest, int32_t capacity, UErrorCode* st) {
        return unorm2_normalize(instance, icuText(s), int32_t(s.size()), dest, capacity, st);
    });
}

QString folded(const QString& s)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfkcCf = unorm2_getNFKCCasefoldInstance(&status);
    const QString out = U_SUCCESS(status) ? normalized(nfkcCf, s) : QString();
    // Without ICU's data, plain case folding is the best there is.
    return out.isEmpty() ? s.toCaseFolded() : out;
}

// The compatibility form (NFKC): U+FF1A and U+FE55 are ":" in it.
QString compatible(const QString& s)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
    const QString out = U_SUCCESS(status) ? normalized(nfkc, s) : QString();
    return out.isEmpty() ? s : out;
}

// The composed form (NFC): "e" and U+0301 are "é" in it.
QString composed(const QString& s)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    const QString out = U_SUCCESS(status) ? normalized(nfc, s) : QString();
    return out.isEmpty() ? s : out;
}

QString skeleton(const QString& s)
{
    const USpoofChecker* sc = spoofChecker();
    QString out;
    if (sc)
        out = icuResult(s.size() * 2, [&](UChar* dest, int32_t capacity, UErrorCode* st) {
            return uspoof_getSkeleton(sc, 0, icuText(s), int32_t(s.size()), dest, capacity, st);
        });
    return out.isEmpty() ? s : out;
}

// True for a character that shows nothing of its own or may not show at all:
// controls, format characters (zero-width spaces, direction marks), other
// default-ignorable ones (variation selectors, Hangul fillers), separators
// other than the plain blank, unassigned and private-use code points, the
// blank Braille pattern, and what the panes draw as nothing or a blank.
bool isInvisible(char32_t c)
{
    if (c == U' ')
        return false;
    return !u_isgraph(UChar32(c)) || u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT)
           || u_charType(UChar32(c)) == U_PRIVATE_USE_CHAR || c == U'\u2800' || platform::drawsNothing(c);
}

bool isSeparator(char32_t c)
{
    return c == U':' || c == U';';
}

bool holdsSeparator(const QString& s)
{
    return s.contains(u':') || s.contains(u';');
}

bool isMark(char32_t c)
{
    const int8_t type = u_charType(UChar32(c));
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

// A character other than ":" and ";" that is drawn like one of them or as
// one with more (U+A789 the modifier letter colon, U+2236 the ratio, U+FF1A,
// U+037E the Greek question mark, U+2A74 "::="): its confusable skeleton or
// its compatibility form holds one. A name that holds it could be read as a
// name and the start of a line. Such a sign of a script after a letter of the
// same script is that script's own (the Devanagari and Gujarati visarga, the
// Armenian full stop), and a line would show its name before it.
bool isLikeSeparator(char32_t c, UScriptCode scriptBefore)
{
    const QString one = QString::fromUcs4(&c, 1);
    if (!holdsSeparator(skeleton(one)) && !holdsSeparator(compatible(one)))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(UChar32(c), &status);
    const bool ofAScript =
        U_SUCCESS(status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED && script != USCRIPT_UNKNOWN;
    return !ofAScript || script != scriptBefore;
}

// Runs of blanks inside a name look like one.
QString oneBlankEach(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (c != u' ' || !out.endsWith(u' '))
            out.append(c);
    return out;
}

// Calls `visit` with each character of the name (a surrogate pair as one),
// its code units and the fault it makes (Fault::None when none); stops when
// `visit` says so.
template <typename Visit>
void eachCharacter(const QString& nick, Visit visit)
{
    using Fault = NickRules::Fault;
    // The script of the last letter, the marks on it left aside.
    UScriptCode letterScript = USCRIPT_INVALID_CODE;
    for (qsizetype i = 0; i < nick.size(); ++i) {
        const bool pair = nick[i].isHighSurrogate() && i + 1 < nick.size() && nick[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(nick[i], nick[i + 1]) : nick[i].unicode();
        const QStringView units = QStringView(nick).sliced(i, pair ? 2 : 1);
        i += pair ? 1 : 0;
        Fault fault = Fault::None;
        if (isSeparator(c))
            fault = Fault::Separator;
        else if (QChar::isSurrogate(c) || isInvisible(c))
            fault = Fault::Invisible;
        else if (isLikeSeparator(c, letterScript))
            fault = Fault::LikeSeparator;
        if (!visit(units, fault))
            return;
        if (u_isalpha(UChar32(c))) {
            UErrorCode status = U_ZERO_ERROR;
            letterScript = uscript_getScript(UChar32(c), &status);
        } else if (!isMark(c)) {
            letterScript = USCRIPT_INVALID_CODE;
        }
    }
}

// The characters of the name that make the fault, each once, as the log
// writes them.
QString named(const QString& nick, NickRules::Fault fault)
{
    // The name is at most kMaxNickLength long, so the list is too.
    QStringList named;
    eachCharacter(nick, [&](QStringView units, NickRules::Fault f) {
        if (f == fault && !named.contains(unitEscapes(units)))
            named << unitEscapes(units);
        return true;
    });
    return named.join(u' ');
}

// The name without the marks drawn on a letter that its composed form
// still holds, each run of blanks as one. A composed letter ("é") is drawn
// as one, with its mark, and is kept; a mark left apart ("r" and U+0302,
// Yoruba "ẹ" and U+0300) may draw where no one sees it.
QString withoutMarks(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const char32_t c : QStringView(s).toUcs4()) {
        const int8_t type = u_charType(UChar32(c));
        if (type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK)
            out.append(QString::fromUcs4(&c, 1));
    }
    return oneBlankEach(out);
}

} // namespace

QString NickRules::tidy(const QString& typed)
{
    return typed.trimmed();
}

NickRules::Fault NickRules::fault(const QString& nick)
{
    if (nick.trimmed().isEmpty())
        return Fault::Blank;
    if (nick.size() > protocol::kMaxNickLength)
        return Fault::TooLong;
    Fault found = Fault::None;
    eachCharacter(nick, [&](QStringView, Fault fault) {
        found = fault;
        return found == Fault::None;
    });
    return found;
}

QString NickRules::describe(Fault fault, const QString& nick)
{
    switch (fault) {
    case Fault::None: return QStringLiteral("fit");
    case Fault::Blank: return QStringLiteral("blank");
    case Fault::TooLong: return QStringLiteral("too long");
    case Fault::Separator: return QStringLiteral("holds \":\" or \";\"");
    case Fault::LikeSeparator:
        return QStringLiteral("holds characters drawn like \":\" or \";\" (%1)").arg(named(nick, fault));
    case Fault::Invisible: break;
    }
    return QStringLiteral("holds invisible or non-printing characters (%1)").arg(named(nick, fault));
}

NickRules::Key NickRules::key(const QString& nick)
{
    const QString name = oneBlankEach(nick);
    return Key{skeleton(withoutMarks(composed(name))), skeleton(withoutMarks(folded(name)))};
}

} // namespace chat::server
