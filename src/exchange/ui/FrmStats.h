#pragma once

#include "windows/ContributionStatsWindow.h"

#include <memory>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace webservice {
class SOAPSender;
}

namespace exchange {

// The contribution statistics window (FrmStats): how many characters have a
// stroke animation, and the contributors ranked by their count.
class FrmStats : public windows::ContributionStatsWindow {
    Q_OBJECT
public:
    explicit FrmStats(platform::AppContext& context);
    ~FrmStats() override;

    void onLoad() override;
    void Command4_Click(); // "Connect to server"

    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QGroupBox* Frame4;
    QListWidget* list2;
    QLabel* Label3;
    QPushButton* Command4;
    // NOLINTEND(readability-identifier-naming)

private:
    std::unique_ptr<webservice::SOAPSender> m_sender;
};

} // namespace exchange
