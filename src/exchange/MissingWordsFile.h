#pragma once

#include <QString>
#include <QStringList>

// The words the dictionary searches could not find, in "text.txt": one
// record per word, written as the word in double quotes and a line end.
namespace exchange {

class MissingWordsFile {
public:
    static QString fileName() { return QStringLiteral("text.txt"); }

    // Appends one record, creating the file when missing.
    static bool append(const QString& folder, const QString& word, QString* error = nullptr);

    // Every record that is not empty, in file order. Empty and no error
    // when the file does not exist; false only when it cannot be read.
    static bool read(const QString& folder, QStringList* words, QString* error = nullptr);

    // Replaces the file with these words, one record each; written whole
    // beside it and moved into place, so a failed write keeps the old file.
    static bool write(const QString& folder, const QStringList& words, QString* error = nullptr);

    // The records of a file's text: fields are separated by commas or line
    // ends, and a field in double quotes runs to its closing quote.
    static QStringList parse(const QString& text);
};

} // namespace exchange
