#include "chat/server/NickRules.h"

#include "chat/protocol/Limits.h"
#include "chat/server/Log.h"

#include <QStringList>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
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

QString folded(const QString& s)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfkcCf = unorm2_getNFKCCasefoldInstance(&status);
    QString out;
    if (U_SUCCESS(status))
        out = icuResult(s.size() * 2, [&](UChar* dest, int32_t capacity, UErrorCode* st) {
            return unorm2_normalize(nfkcCf, icuText(s), int32_t(s.size()), dest, capacity, st);
        });
    // Without ICU's data, plain case folding is the best there is.
    return out.isEmpty() ? s.toCaseFolded() : out;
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
// other than the plain blank, unassigned and private-use code points, and
// the blank Braille pattern.
bool isInvisible(char32_t c)
{
    if (c == U' ')
        return false;
    return !u_isgraph(UChar32(c)) || u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT)
           || u_charType(UChar32(c)) == U_PRIVATE_USE_CHAR || c == U'\u2800';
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
// its code units, and whether it may not show; stops when `visit` says so.
template <typename Visit>
void eachCharacter(const QString& nick, Visit visit)
{
    for (qsizetype i = 0; i < nick.size(); ++i) {
        const bool pair = nick[i].isHighSurrogate() && i + 1 < nick.size() && nick[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(nick[i], nick[i + 1]) : nick[i].unicode();
        const QStringView units = QStringView(nick).sliced(i, pair ? 2 : 1);
        i += pair ? 1 : 0;
        if (!visit(c, units, QChar::isSurrogate(c) || isInvisible(c)))
            return;
    }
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
    eachCharacter(nick, [&](char32_t c, QStringView, bool invisible) {
        if (c == U':' || c == U';')
            found = Fault::Separator;
        else if (invisible)
            found = Fault::Invisible;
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
    case Fault::Invisible: break;
    }
    // The name is at most kMaxNickLength long, so the list is too.
    QStringList named;
    eachCharacter(nick, [&](char32_t, QStringView units, bool invisible) {
        if (invisible && !named.contains(unitEscapes(units)))
            named << unitEscapes(units);
        return true;
    });
    return QStringLiteral("holds invisible or non-printing characters (%1)").arg(named.join(u' '));
}

NickRules::Key NickRules::key(const QString& nick)
{
    const QString name = oneBlankEach(nick);
    return Key{skeleton(name), skeleton(folded(name))};
}

} // namespace chat::server
