/*
 * Hands a picked character key to the stroke editor window after checking it with the character
 * service. The key is parsed to a number, the service is asked for its state, the capture window
 * captures its picture, the service supplies its information, and the editor takes the result and
 * is shown. Each refusal ends with a message through the picker's dialogs and a false return. All
 * windows are reached through the picker's context registry.
 */
#include "authoring/ui/HandOver.h"

#include "authoring/CharacterKey.h"
#include "authoring/CharacterService.h"
#include "authoring/Log.h"
#include "platform/OutsideText.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"
#include "windows/CharacterCaptureWindow.h"
#include "windows/CharacterFinderWindow.h"
#include "windows/StrokeEditorWindow.h"

namespace authoring {

namespace {

// Shows a message owned by `window`; when the context has no dialogs object, the text is dropped
// and nothing is shown.
void tell(platform::Window& window, const QString& text)
{
    if (platform::Dialogs* dialogs = window.context().dialogs)
        dialogs->message(&window, QStringLiteral("ZIVEve"), text);
}

} // namespace

bool handOverCharacter(platform::Window& picker, CharacterService& service, const QString& key)
{
    // A key that does not parse stops here, before any service call; the message shows the key as
    // shownOutsideText renders it.
    const std::optional<qint64> number = parseCharacterKey(key);
    if (!number) {
        tell(picker,
             QStringLiteral("\"%1\" is not a character that can be animated.").arg(platform::shownOutsideText(key)));
        return false;
    }
    const CharacterCheck check = service.check(*number);
    // The service's own error text follows the fixed message after a line break.
    if (check.state == CharacterState::Unreachable) {
        tell(picker, QStringLiteral("Sorry, cannot reach the service, try again later.\n") + check.error);
        return false;
    }
    if (check.state == CharacterState::Done) {
        tell(picker, QStringLiteral("Sorry, that character is already done, choose another"));
        return false;
    }
    // Without a registry there is no editor to reach, so this refuses without a message.
    platform::WindowRegistry* windows = picker.context().windows;
    if (!windows)
        return false;
    // The capture gets the key's character followed by one space. A failed capture is only logged,
    // and the hand-over goes on without the picture.
    if (!windows->get<windows::CharacterCaptureWindow>().captureCharacter(QString(characterOfKey(*number))
                                                                          + QLatin1Char(' ')))
        qCWarning(lcAuthoring) << "the picture of" << key << "was not captured";

    // The information is fetched after the capture and copied field by field into the
    // HandedCharacter the editor takes.
    const CharacterInfo info = service.info(*number);
    windows::HandedCharacter handed;
    handed.key = key;
    handed.translation = info.translation;
    handed.pinyin = info.pinyin;
    handed.traditionalRadical = info.traditionalRadical;
    handed.simplifiedRadical = info.simplifiedRadical;
    windows::StrokeEditorWindow& editor = windows->get<windows::StrokeEditorWindow>();
    editor.takeCharacter(handed);
    // A closed editor would hold the character where nobody sees it; an open
    // one is left as it is, since the contributor is working in it.
    if (!editor.isVisible())
        editor.show();
    // The finder's input is cleared only when a finder exists and is not the picker itself, so a
    // pick made in the finder keeps its input.
    if (auto* finder = windows->find<windows::CharacterFinderWindow>(); finder && finder != &picker)
        finder->clearInput();
    return true;
}

} // namespace authoring
