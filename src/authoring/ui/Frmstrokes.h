#pragma once

#include "authoring/StrokeEditor.h"
#include "windows/StrokeEditorWindow.h"

#include <QString>
#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace strokes {
class StrokePlayer;
}

namespace webservice {
class SOAPSender;
}

namespace authoring {

class DrawingPad;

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

    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QPushButton* Command1;
    QPushButton* Command11;
    QPushButton* Command12;
    QPushButton* Command13;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command10;
    QPushButton* Command9;
    QPushButton* Command2;
    QPushButton* Command5;
    QPushButton* Command7;
    QPushButton* Command6;
    QPushButton* Command8;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    std::array<QRadioButton*, 2> Option2;
    std::array<QRadioButton*, 2> Option3;
    std::array<QRadioButton*, StrokeEditor::kDirectionOptions> Option1;
    QWidget* Image1;
    DrawingPad* PicMe;
    QListWidget* ListBox1;
    strokes::StrokePlayer* browser;
    QPlainTextEdit* Text2;
    QLineEdit* Text1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    std::array<QLineEdit*, 2> Radicals;
    QLabel* Image15;
    // NOLINTEND(readability-identifier-naming)

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    QWidget* buildLegend();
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
