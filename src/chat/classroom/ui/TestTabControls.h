/*
 * Holds the test tab's widget pointers: one field per control, and fixed-size arrays for the
 * option groups and for the per-place rows, sized by protocol::kPlaces. TestTab keeps it behind a
 * unique_ptr (m_ui) and reaches every control through it. Every pointer starts null. Destroying
 * the struct frees only the pointers, not the widgets they name.
 */
#pragma once

#include "chat/classroom/ui/TestTab.h"
#include "chat/protocol/Limits.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace widgets {
class FittedLabel;
}

namespace chat::classroom {

// The test tab's controls, named as the window's design names them.
struct TestTab::Controls {
    QCheckBox* Check1 = nullptr;
    std::array<QRadioButton*, 2> Option3{};
    QLineEdit* Text14 = nullptr;
    std::array<QRadioButton*, 3> Option2{};
    std::array<QRadioButton*, 2> Tests{};
    QGroupBox* FrameSendTo = nullptr;
    std::array<QRadioButton*, 2> Sendto{};
    QPushButton* Command9 = nullptr;
    QPushButton* Command21 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* TestSend = nullptr;
    QLineEdit* TxtTestWord = nullptr;
    QLineEdit* TextBox10 = nullptr;
    QLineEdit* TextBox1 = nullptr;
    QGroupBox* FrameChinese = nullptr;
    QLineEdit* TextBox4 = nullptr;
    QLabel* Label15 = nullptr;
    // One row per place.
    std::array<widgets::FittedLabel*, protocol::kPlaces> LblStudents{};
    // The row arrays run in parallel: index i in each of them belongs to place i, so a row is read
    // or set across all seven arrays by the same index.
    std::array<QLabel*, protocol::kPlaces> LblId{};
    std::array<QLineEdit*, protocol::kPlaces> TxtStudword{};
    std::array<QLabel*, protocol::kPlaces> Points{};
    std::array<QLabel*, protocol::kPlaces> PointsWrong{};
    std::array<QLabel*, protocol::kPlaces> Correct{};
    std::array<QLabel*, protocol::kPlaces> Wrong{};
};

} // namespace chat::classroom
