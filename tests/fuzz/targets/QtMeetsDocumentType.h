#pragma once

#include <QString>
#include <QXmlStreamReader>

namespace fuzz {

// Whether Qt's XML reader, left to itself, meets a document type in `text`.
// It expands what the document type declares on the way, so it is asked only
// about a text that a guarded reader read.
inline bool qtMeetsDocumentType(const QString& text)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::DTD)
            return true;
    }
    return false;
}

} // namespace fuzz
