#pragma once

#include <QString>

namespace chat::server {

// What a nickname may hold, and when two nicknames are too alike to be told
// apart on the class's screens. A nickname is trimmed first; it must then
// show as it is (no control, format or other invisible character, nothing the
// panes draw as nothing or a blank: platform::drawsNothing; the plain blank
// is the only space), must not hold the ":" and ";" that the messages are cut
// at nor a character drawn like them (but a script's own sign after its
// letter, as the Devanagari visarga), and must not pass for one already in
// the list. Two names clash when they are the same after compatibility
// normalisation with case folding (NFKC_Casefold), or when their confusable
// skeletons (Unicode's security mechanisms) are, as typed (composed) or
// folded, once each leaves out the marks drawn on a letter (non-spacing and
// enclosing) that are still apart after that normalisation: such a mark may
// draw where no one sees it. "teacher", "TEACHER", "Ｔeacher", "Tеacher"
// with a Cyrillic "е" and "Teacher" with a combining circumflex all clash
// with "Teacher"; "Zoë" and "Zoe" do not.
class NickRules {
public:
    enum class Fault { None, Blank, TooLong, Separator, LikeSeparator, Invisible };

    // The nickname as it is kept: without blanks before and after.
    static QString tidy(const QString& typed);
    // What makes a tidied nickname unfit to travel; Fault::None when nothing.
    static Fault fault(const QString& nick);
    // Why the nickname is unfit, for the student's message and the log. An
    // invisible character, or one drawn like ":" or ";", is named, each once,
    // as the log writes it (\u00a0 for a no-break space): a name that looks
    // right must say what was wrong with it.
    static QString describe(Fault fault, const QString& nick);

    // What a nickname is compared by.
    struct Key {
        QString skeleton;       // of the name composed (NFC), without its marks
        QString foldedSkeleton; // of its NFKC case folding, without its marks

        // The skeleton alone misses letter case ("Anna", "ANNA"); the folded
        // one misses shapes that folding moves apart ("Il" folds to "il",
        // whose skeleton is no longer that of "ll").
        bool clashesWith(const Key& other) const
        {
            return skeleton == other.skeleton || foldedSkeleton == other.foldedSkeleton;
        }
    };
    static Key key(const QString& nick);
};

} // namespace chat::server
