#pragma once

#include "authoring/StrokeEditor.h"
#include "windows/StrokeEditorWindow.h"

#include <QString>
#include <memory>

class QLayout;

namespace webservice {
class SOAPSender;
}

namespace authoring {

// The stroke editor (Frmstrokes, "Stroke Animations"): a contributor gets a
// character, traces its strokes on the pad, plays them and uploads the
// animation. The rules live in StrokeEditor; this window shows them.
class Frmstrokes : public windows::StrokeEditorWindow {
    Q_OBJECT
public:
    explicit Frmstrokes(platform::AppContext& context);
    ~Frmstrokes() override;

    void onLoad() override;
    void onUnload() override;
    void takeCharacter(const windows::HandedCharacter& character) override;

    const StrokeEditor& editor() const { return m_editor; }

    void Command1_Click();  // "Download Character"
    void Command3_Click();  // "Start stroke"
    void Command4_Click();  // "End stroke "
    void Command10_Click(); // "Accept stroke"
    void Command9_Click();  // "Test stroke" / "Return"
    void Command2_Click();  // "Test Character"
    void Command5_Click();  // "Upload Character"
    void Command7_Click();  // "Clear this stroke"
    void Command6_Click();  // "Clear all"
    void mnuFont_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Controls;
    std::unique_ptr<Controls> m_ui;

    // The constructor's steps, in the order the controls are made.
    QLayout* buildPadColumn();
    QLayout* buildOptionColumn();
    QWidget* buildLegend();
    void buildButtons();
    void buildCharacterFields();
    QLayout* arrangeButtonColumn();
    void buildMenus();
    void wireOptions();
    void wireButtons();
    void showState();
    void showCharacterInfo(const QString& translation, const QString& pinyin);
    void loadCapturedPicture();
    void playPageFile();
    void tell(const QString& text);
    QString serviceHost() const;

    StrokeEditor m_editor;
    std::unique_ptr<webservice::SOAPSender> m_sender;
    QString m_fontDialogName; // what the font dialog shows next
};

} // namespace authoring
