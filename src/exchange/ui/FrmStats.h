#pragma once

#include "windows/ContributionStatsWindow.h"

#include <memory>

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

private:
    struct Controls;
    std::unique_ptr<Controls> m_ui;

    std::unique_ptr<webservice::SOAPSender> m_sender;
};

} // namespace exchange
