#pragma once

#include "webservice/GuardedXmlReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <functional>

// A GetData answer read as it arrives: the whole answer is checked as XML
// piece by piece, and the text of its first GetDataResult element (the
// rowset, escaped as text) is handed on as it is decoded. No part of the
// answer is held longer than it takes to read it, however long the answer.
namespace webservice {

class AnswerReader {
public:
    // The decoded text of the first GetDataResult, a piece at a time; false
    // stops the reading, with the reason in `why`.
    using ResultText = std::function<bool(QStringView text, QString* why)>;

    // The longest markup (a tag, a comment, a section of CDATA, an
    // instruction) read whole, counted as the characters it spans, as the
    // characters the XML reader gives for it, and as what the reader holds
    // of a token it has not finished. The service writes tags of a few
    // hundred characters; its rowset travels as text, which is read in
    // pieces however long it is.
    static constexpr qsizetype kMaxMarkupChars = qsizetype{64} * 1024;
    // A run of text longer than this gets an empty comment put into it,
    // which ends the XML reader's text there.
    static constexpr qsizetype kTextSlice = qsizetype{16} * 1024;
    // The deepest nesting of elements read: an answer is a few levels deep,
    // and each open element is held until it ends.
    static constexpr int kMaxDepth = 32;

    explicit AnswerReader(ResultText result);

    // Reads the next bytes of the answer, as UTF-8 (what the service writes
    // and what the request asks for, whatever the answer declares); false,
    // with error(), once the answer cannot be read, declares a document
    // type, or its result's reader stopped.
    bool feed(QByteArrayView bytes);
    // The answer has ended: false unless it was whole, and held a result.
    bool finish();

    QString error() const { return m_error; }
    // The first faultstring of the answer, as far as read.
    QString fault() const { return m_fault; }
    // Whether the answer has been read to its end as well-formed XML.
    bool wellFormed() const { return m_ended && m_error.isEmpty(); }

private:
    bool unreadable();
    bool refuseDocumentType();
    bool drain();

    ResultText m_result;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    GuardedXmlReader m_xml{kTextSlice, kMaxMarkupChars};
    QString m_error;
    QByteArray m_head; // the answer's first bytes, quoted when it cannot be read
    QString m_fault;
    int m_depth = 0;
    int m_resultDepth = 0; // the depth of the first GetDataResult while within it
    int m_faultDepth = 0;
    bool m_resultSeen = false;
    bool m_ended = false;
};

} // namespace webservice
