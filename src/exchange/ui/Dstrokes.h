#pragma once

#include "windows/AnimationDownloadWindow.h"

#include <QString>
#include <memory>

class QListWidgetItem;

namespace platform {
class Database;
}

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
    // The lines that show how far a listing and a download have got.
    static QString listingText(qint64 bytes, qint64 animations);
    static QString progressText(qint64 bytes, qint64 animations);
    // The character database, or nothing, with a message.
    std::unique_ptr<platform::Database> openCharacters();
    // Puts a line of progress first in the list, at the window's own size.
    QListWidgetItem* addProgressLine(const QString& text);

    std::unique_ptr<Controls> m_ui;

    std::unique_ptr<webservice::SOAPSender> m_sender;
    QString m_lastpost2; // the time the next download asks from: the last listing's, or the place kept after a cut
};

} // namespace exchange
