#pragma once

#include "exchange/NewWordUpload.h"
#include "windows/NewWordEntryWindow.h"

#include <memory>

namespace input {
class PinyinBox;
}

namespace platform {
class Database;
}

namespace webservice {
class SOAPSender;
}

namespace exchange {

// The new-word entry window (Form2, "New words to Cedict"): fetches the words
// users searched for in vain, lets a contributor type each word's characters,
// pinyin and translations, and uploads the completed word to the service.
class Form2 : public windows::NewWordEntryWindow {
    Q_OBJECT
public:
    explicit Form2(platform::AppContext& context);
    ~Form2() override;

    void onLoad() override;

    void Command1_Click(); // "Download word"
    void Command4_Click(); // "Next"
    void Command2_Click(); // "Upload"
    void Command3_Click(); // "Delete this word"

    qint64 MissingWordId() const { return m_missingWordId; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Controls;
    std::unique_ptr<Controls> m_ui;

    void fetch(qint64 afterId);
    // A candidate chosen on the line: its traditional form when it has one.
    bool choose(int row);

    std::unique_ptr<webservice::SOAPSender> m_sender;
    std::unique_ptr<platform::Database> m_characters;
    input::PinyinBox* m_input = nullptr;
    qint64 m_missingWordId = 0;
    // Remembers a word an upload left on the service part-way, until another
    // missing word is fetched or this one deleted.
    NewWordUpload m_upload;
};

} // namespace exchange
