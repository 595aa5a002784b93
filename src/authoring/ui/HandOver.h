#pragma once

#include <QString>

namespace platform {
class Window;
}

namespace authoring {

class CharacterService;

// Hands a picked character to the stroke editor, as the list windows and the
// character finder do: the service's check (a delivered character is refused
// with a message, an unreachable service only says so), the capture, then
// the editor takes the key, the picture and the character's information.
// True when the editor took the character.
bool handOverCharacter(platform::Window& picker, CharacterService& service, const QString& key);

} // namespace authoring
