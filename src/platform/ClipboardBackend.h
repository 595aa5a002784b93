#pragma once

#include <QObject>

class QMimeData;

// What the clipboard watcher needs of a clipboard: what it offers now, a way
// to empty it, and a signal when another program (or this one) changes it.
namespace platform {

class ClipboardBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // What the clipboard offers now; nullptr when it offers nothing.
    virtual const QMimeData* mimeData() const = 0;
    virtual void clear() = 0;

signals:
    void changed();
};

} // namespace platform
