#pragma once

#include "exchange/StrokeCollection.h"
#include "windows/BulkAnimationUploadWindow.h"

#include <memory>

namespace webservice {
class SOAPSender;
}

namespace exchange {

// The animation bulk upload window (Form1): walks the stroke pages of
// "strokeorder.mdb", finds the character each shows by translation or
// pinyin, previews the page and sends it as that character's animation.
class Form1 : public windows::BulkAnimationUploadWindow {
    Q_OBJECT
public:
    explicit Form1(platform::AppContext& context);
    ~Form1() override;

    void onLoad() override;

    void Command1_Click(); // open the collection, first entry
    void Command2_Click(); // "Next"
    void Command7_Click(); // skip Text5 entries, match by pinyin
    void Command5_Click(); // match by the translation in Text4
    void Command9_Click(); // match by the pinyin in Text6
    void nextMatch();      // Command3, Command6, Command8
    void Command4_Click(); // "Update"

private:
    struct Controls;
    std::unique_ptr<Controls> m_ui;

    void showEntry();
    void showMatch(bool withNumber);
    // Writes the entry's page into "strokes.html" as stored and previews it.
    void Writehtml();
    // After "Next" and Command7: the entry, its match, the preview, the caption.
    void stepped(MatchBy by);

    std::unique_ptr<webservice::SOAPSender> m_sender;
    StrokeCollection m_collection;
};

} // namespace exchange
