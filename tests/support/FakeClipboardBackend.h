#pragma once

// A clipboard of the test's own: what another program put there, and how
// often it was emptied.

#include "platform/ClipboardBackend.h"

#include <QMimeData>
#include <memory>

namespace testsupport {

class FakeClipboardBackend : public platform::ClipboardBackend {
public:
    const QMimeData* mimeData() const override { return m_data.get(); }
    void clear() override
    {
        ++clears;
        m_data.reset();
        emit changed();
    }

    // Another program copies text (and, when given, rich text or other formats).
    void copy(const QString& text, const QList<std::pair<QString, QByteArray>>& formats = {})
    {
        m_data = std::make_unique<QMimeData>();
        if (!text.isNull())
            m_data->setText(text);
        for (const auto& [format, data] : formats)
            m_data->setData(format, data);
        emit changed();
    }

    int clears = 0;

private:
    std::unique_ptr<QMimeData> m_data;
};

} // namespace testsupport
