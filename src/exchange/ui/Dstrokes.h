#pragma once

#include "windows/AnimationDownloadWindow.h"

#include <QString>
#include <memory>

namespace webservice {
class SOAPSender;
}

namespace exchange {

// The animation download window (Dstrokes): lists the characters whose
// stroke animation was uploaded since the last download, then stores the
// animations in the character database for the stroke-order viewer.
class Dstrokes : public windows::AnimationDownloadWindow {
    Q_OBJECT
public:
    explicit Dstrokes(platform::AppContext& context);
    ~Dstrokes() override;

    void onLoad() override;
    void Command4_Click(); // "Connect to server"
    void Command2_Click(); // "Download"

private:
    struct Controls;
    std::unique_ptr<Controls> m_ui;

    std::unique_ptr<webservice::SOAPSender> m_sender;
    QString m_lastpost2; // the time the last listing asked from
};

} // namespace exchange
