#pragma once

#include <QString>

namespace chat::server {

// What a nickname may hold, and when two nicknames are too alike to be told
// apart on the class's screens. A nickname is trimmed first; it must then
// show as it is (no control, format or other invisible character; the plain
// blank is the only space), must not hold the ":" and ";" that the messages
// are cut at, and must not pass for one already in the list. Two names clash
// when they are the same after compatibility normalisation with case folding
// (NFKC_Casefold), or when their confusable skeletons (Unicode's security
// mechanisms) are: "teacher", "TEACHER", "Ｔeacher" and "Tеacher" with a
// Cyrillic "е" all clash with "Teacher".
class NickRules {
public:
    enum class Fault { None, Blank, TooLong, Separator, Invisible };

    // The nickname as it is kept: without blanks before and after.
    static QString tidy(const QString& typed);
    // What makes a tidied nickname unfit to travel; Fault::None when nothing.
    static Fault fault(const QString& nick);
    // Why the nickname is unfit, for the student's message and the log. An
    // invisible character is named, each once, as the log writes it
    // (\u00a0 for a no-break space): a name that looks right must say what
    // was wrong with it.
    static QString describe(Fault fault, const QString& nick);

    // What a nickname is compared by.
    struct Key {
        QString skeleton;       // of the name as it is
        QString foldedSkeleton; // of its NFKC case folding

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
