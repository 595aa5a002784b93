#pragma once

// How one host of the page translator differs from the other. The "Translator"
// tab and the auto-translator window run the same core; only these say apart.
namespace translator {

struct TranslatorVariant {
    bool stepsBack = true;              // Backward exists
    bool stopClearsLines = true;        // Stop empties the pinyin and translation lines
    bool unmarkAfterSpeaking = false;   // a spoken item is unmarked as soon as it has been spoken
    bool speakAllClearsLines = false;   // Speak all empties the lines first
    bool speakAllEndsWithSpeech = true; // Speak all's marking ends with the end of its speech
    bool saveReports = true;            // Save says what it did ("Charater/s saved", ...)

    static constexpr TranslatorVariant translatorTab() { return {}; }
    static constexpr TranslatorVariant autoTranslator()
    {
        return {.stepsBack = false,
                .stopClearsLines = false,
                .unmarkAfterSpeaking = true,
                .speakAllClearsLines = true,
                .speakAllEndsWithSpeech = false,
                .saveReports = false};
    }
};

} // namespace translator
