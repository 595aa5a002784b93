#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The "Auto Lookup" search: every line of the CEDICT file ("cedict.b5", Big5)
// that holds a copied text. It works on Big5 bytes: headword lines first,
// the one found last in front, then the other lines in file order; a match
// that starts on the second byte of a two-byte character does not count.
// Lines end at CR, CR LF or a lone LF. No index: each search reads the file,
// a piece at a time.
namespace dictionary {

class CharacterDatabase;

struct CedictOutcome {
    QByteArray searchText; // what was searched: Big5, lower-cased when pure ASCII
    QString shownText;     // the copied text as Big5 writes it ("?" for what it cannot;
                           // such a text matches no line)
    QByteArray result;     // the result text: whole lines, each with CR LF
    QString box;           // the result box's text after the search
    QString title;         // the window title after the search
    int entries = 0;       // the entries the box shows
    bool fileRead = false; // false: the file was missing or unreadable
};

class CedictSearch {
public:
    // A line is added only while the result is shorter than this (bytes).
    static constexpr qsizetype kResultLimit = 29000;
    // The progress view shows at most this much of the result so far.
    static constexpr qsizetype kProgressLimit = 10000;
    // The box shows at most this much of the result.
    static constexpr qsizetype kShownLimit = 30000;
    // The progress view is refreshed after every this many lines.
    static constexpr qint64 kProgressEvery = 2000;
    // The file is read this many bytes at a time (more for a longer line).
    static constexpr qsizetype kReadPiece = 256 * 1024;

    // Called while the search runs with the progress view's text.
    using Progress = std::function<void(const QString& view)>;

    // The whole search of one copied text in the file at `path`.
    static CedictOutcome run(const QString& path, const QString& copied, const Progress& progress = {});

    // The same over the file's bytes (fileRead stays false).
    static CedictOutcome runOnBytes(const QByteArray& file, const QString& copied, const Progress& progress = {});

    // The result text for Big5 search bytes over the file's bytes.
    static QByteArray findLines(const QByteArray& file, const QByteArray& searchText, const Progress& progress = {});

    // The search text of a copied text: its Big5 bytes, lower-cased (A-Z
    // only) when every byte is ASCII.
    static QByteArray searchTextOf(const QString& copied);

    // The text with each character that has a traditional form of its own in
    // the character database turned into it: the file's headwords are
    // traditional, and Big5 lacks many simplified characters.
    static QString traditionalOf(const QString& text, const CharacterDatabase& characters);

    // The texts the search shows.
    static QString searchingTitle(const QString& shown);
    static QString completedTitle(int entries, const QString& shown);
    static QString noMatchText(const QString& shown);
    static QString completedMarker();
};

} // namespace dictionary
