#pragma once

#include "webservice/Recordset.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace webservice {
class SOAPSender;
}

// What a picker asks the exchange service about a character before handing
// it to the stroke editor: whether somebody already delivered its animation,
// and its translation, pinyin and radicals.
namespace authoring {

enum class CharacterState {
    Free,        // no animation on the service (or no row for it)
    Done,        // somebody delivered one
    Unreachable, // no readable answer: neither refused nor free
};

struct CharacterCheck {
    CharacterState state = CharacterState::Unreachable;
    QString error; // why, when Unreachable
};

// Fields left unset keep what the editor shows.
struct CharacterInfo {
    std::optional<QString> translation;
    std::optional<QString> pinyin;
    std::optional<QString> traditionalRadical;
    std::optional<QString> simplifiedRadical;
};

struct RadicalPair {
    QString traditional;
    QString simplified;
};

class CharacterService {
public:
    explicit CharacterService(std::function<QString()> host);
    ~CharacterService();
    CharacterService(const CharacterService&) = delete;
    CharacterService& operator=(const CharacterService&) = delete;

    // A fresh sender, as each window load makes one.
    void restart();

    // One check over the window's own sender.
    CharacterCheck check(qint64 key);

    // The translation and pinyin (both set, empty when the service has no
    // such row) and the radicals, each query over a sender of its own.
    CharacterInfo info(qint64 key);

    // The radical characters of a "radical.strokes" value; nothing without
    // a "."; empty texts for a number outside 1 to 214.
    static std::optional<RadicalPair> radicalsOf(const QString& kinesisktradikal);

private:
    std::function<QString()> m_host;
    std::unique_ptr<webservice::SOAPSender> m_sender;
    webservice::Recordset m_checked; // the rows of the last readable check
};

} // namespace authoring
