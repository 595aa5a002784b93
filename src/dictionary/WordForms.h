#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

// The traditional spellings of a copied text, chosen word by word. The word
// dictionary keeps every word in its traditional spelling, numbered
// commonest first (chinaid); the character database gives a traditional
// character its simplified form (forenklaform) and a simplified character its
// usual traditional one (traditionellform). A stored word stands for a
// copied run when each of its characters is the copied one, has it as its
// simplified form, or is its usual traditional form: 頭髮 stands for 头发 and
// for 头髮, 頭發 for neither.
//
// A copy is read from the left in its longest words of two or more
// characters, each in its commonest spelling; a character that no such word
// covers takes its usual traditional form. A copy that is one word, or one
// character, has every spelling it can stand for, commonest first. Nothing
// is built ahead: each copy asks the two databases for what it holds.
namespace dictionary {

struct Spellings {
    // Commonest first; empty where the copy is its own traditional form.
    QStringList forms;
    // The copy is one word or one character, and `forms` holds each of its spellings.
    bool wholeWord = false;
};

class WordForms {
public:
    // Either database may be missing: without the words every character
    // takes its usual form; without the characters nothing changes.
    WordForms(const platform::Database* words, const platform::Database* characters)
        : m_words(words)
        , m_characters(characters)
    {
    }

    Spellings of(const QString& copy, QString* error = nullptr) const;
    // The copy with each character in its usual traditional form, asking the
    // character database alone: for a copy too long to be a word.
    Spellings eachCharacter(const QString& copy, QString* error = nullptr) const;

private:
    const platform::Database* m_words;
    const platform::Database* m_characters;
};

} // namespace dictionary
