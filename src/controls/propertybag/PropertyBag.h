#pragma once

#include "controls/propertybag/Status.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QFont;

// The store a host keeps a control's design-time properties in. Keys match
// without regard to letter case; a value written equal to its default is left
// out, and a key that is absent reads as the default the reader gives. Values
// read back from a file are text until a control converts them.
namespace controls {

class PropertyBag {
public:
    QVariant read(const QString& key, const QVariant& defaultValue) const;
    void write(const QString& key, const QVariant& value, const QVariant& defaultValue);

    bool contains(const QString& key) const;
    QStringList keys() const;
    bool isEmpty() const { return m_entries.isEmpty(); }

    // Plain text, one "key=value" line per stored key, written whole or not
    // at all.
    Status save(const QString& path) const;
    static Result<PropertyBag> load(const QString& path);

private:
    qsizetype indexOf(const QString& key) const;
    QList<QPair<QString, QVariant>> m_entries;
};

// Conversions of a stored value to a property's type. A value that does not
// fit fails with the error a host expects (type mismatch or overflow).
Result<bool> toBoolean(const QVariant& value);
Result<int> toInt16(const QVariant& value);
Result<qint32> toInt32(const QVariant& value);
Result<QString> toText(const QVariant& value);
Result<QFont> toFont(const QVariant& value);

} // namespace controls
