/*
 * Keeps the state that several windows share and emits a signal when it changes. Dictionaries are
 * replaced as a pair. The connections they replace are moved into m_replaced instead of being
 * closed, so a pointer handed out earlier stays valid until the state is destroyed.
 */
#include "platform/ProgramState.h"

#include "platform/Database.h"
#include "platform/SpeechSession.h"

namespace platform {

ProgramState::ProgramState(SpeechEngineFactory mainVoice, QObject* parent)
    : QObject(parent)
    , m_speech(std::make_unique<SpeechSession>(std::move(mainVoice)))
{
}

ProgramState::~ProgramState() = default;

void ProgramState::setCurrentListTable(const QString& table)
{
    m_currentListTable = table;
    // Emitted on every call, even when the table is unchanged; simplifiedCharactersChanged, by
    // contrast, fires only on a real change.
    emit currentListTableChanged(table);
}

void ProgramState::setSimplifiedCharacters(bool simplified)
{
    if (simplified == m_simplified)
        return;
    m_simplified = simplified;
    emit simplifiedCharactersChanged(simplified);
}

void ProgramState::openDictionaries(const QString& wordDictionary, const QString& characterDatabase,
                                    QStringList* errors)
{
    QString wordsError;
    auto words = Database::open(wordDictionary, nullptr, &wordsError);
    QString charactersError;
    // The character database is opened even when the word dictionary failed, so both errors can be
    // reported.
    auto characters = Database::open(characterDatabase, nullptr, &charactersError);
    if (errors) {
        for (const QString& error : {wordsError, charactersError})
            if (!error.isEmpty())
                errors->append(error);
    }
    // A file that failed to open gives a null pointer here, so it replaces the earlier connection
    // with none.
    setDictionaries(std::move(words), std::move(characters));
}

void ProgramState::setDictionaries(std::unique_ptr<Database> words, std::unique_ptr<Database> characters)
{
    // A reading step under way may still read the connections it was
    // given; they stay open until the state goes.
    for (std::unique_ptr<Database>* held : {&m_wordDictionary, &m_characterDatabase})
        if (*held)
            m_replaced.push_back(std::move(*held));
    // Only non-null connections are moved aside, and m_replaced grows by up to two with each
    // replacement for as long as the state lives.
    m_wordDictionary = std::move(words);
    m_characterDatabase = std::move(characters);
    emit dictionariesChanged();
}

void ProgramState::wordsAdded()
{
    emit dictionariesChanged();
}

} // namespace platform
