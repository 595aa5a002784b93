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
    emit currentListTableChanged(table);
}

void ProgramState::setSimplifiedCharacters(bool simplified)
{
    if (simplified == m_simplified)
        return;
    m_simplified = simplified;
    emit simplifiedCharactersChanged(simplified);
}

void ProgramState::setDictionaries(std::unique_ptr<Database> words, std::unique_ptr<Database> characters)
{
    m_wordDictionary = std::move(words);
    m_characterDatabase = std::move(characters);
}

} // namespace platform
