#pragma once

#include "platform/ClipboardBackend.h"

// The desktop's clipboard through Qt (Gui only; needs a QGuiApplication).
namespace platform {

class QtClipboardBackend : public ClipboardBackend {
    Q_OBJECT
public:
    explicit QtClipboardBackend(QObject* parent = nullptr);
    const QMimeData* mimeData() const override;
    void clear() override;
};

} // namespace platform
