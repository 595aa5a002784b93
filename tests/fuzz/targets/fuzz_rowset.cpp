// An answer of the web service as the program reads it: the SOAP text, then
// its rowset. Whatever the service sends, the reader refuses it with a reason
// or gives rows that, written out again, read back the same; an answer read
// in pieces, as it arrives, reads as it does whole; and a text in which Qt's
// own XML reader meets a document type is never read. What the suite's run
// allows each input (FuzzTarget.h) is far less than a document type's
// expansion takes: a guard walked past shows as a time-out or an
// out-of-memory report.
#include "FuzzTarget.h"
#include "QtMeetsDocumentType.h"

#include "webservice/AnswerReader.h"
#include "webservice/ReadGetDataResult.h"
#include "webservice/XmlTranslations.h"

using namespace webservice;

VELMORA_FUZZ_DEFAULT_INITIALIZE

namespace {

void checkReadBack(const Recordset& rows)
{
    QString error;
    const std::optional<Recordset> again = XML2Vnt(writeRowset(rows), &error);
    if (!again)
        fuzz::fail(qPrintable(QStringLiteral("written rows do not read back: ") + error));
    fuzz::check(again->rowCount() == rows.rowCount() && again->columnCount() == rows.columnCount(),
                "written rows read back with another shape");
    for (qsizetype c = 0; c < rows.columnCount(); ++c)
        fuzz::check(again->columns()[c].name == rows.columns()[c].name, "a column's name changed");
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        for (qsizetype c = 0; c < rows.columnCount(); ++c) {
            fuzz::check(again->value(r, c).isValid() == rows.value(r, c).isValid(), "Null changed");
            fuzz::check(again->text(r, c) == rows.text(r, c), "a value changed");
        }
    }
}

// The result text of `bytes` read in three pieces, cut where its first two
// bytes say; nothing when the answer is refused.
std::optional<QString> resultInPieces(QByteArrayView bytes)
{
    QString text;
    webservice::AnswerReader reader([&text](QStringView piece, QString*) {
        text += piece;
        return true;
    });
    const qsizetype first = bytes.isEmpty() ? 0 : uchar(bytes[0]) % (bytes.size() + 1);
    const qsizetype second = bytes.size() < 2 ? first : std::max(first, uchar(bytes[1]) * 7 % (bytes.size() + 1));
    const bool ok = reader.feed(bytes.first(first)) && reader.feed(bytes.sliced(first, second - first))
                    && reader.feed(bytes.sliced(second)) && reader.finish();
    return ok ? std::optional<QString>(text) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<QString> whole = ReadGetDataResult(text, &error);
    if (whole)
        soapFaultText(text);
    else
        fuzz::check(!error.isEmpty(), "an answer was refused without a reason");
    fuzz::check(resultInPieces(text.toUtf8()) == whole, "an answer read in pieces read otherwise than whole");
    fuzz::check(!whole || !fuzz::qtMeetsDocumentType(text), "an answer with a document type was read");

    error.clear();
    const std::optional<Recordset> rows = XML2Vnt(text, &error);
    if (!rows) {
        fuzz::check(error.startsWith(QLatin1String("An error occurred in XML2Vnt: \r\n")),
                    "a rowset was refused without a reason");
        return 0;
    }
    fuzz::check(rows->columnCount() <= kMaxColumns, "a rowset over the column cap was read");
    fuzz::check(!fuzz::qtMeetsDocumentType(text), "a rowset with a document type was read");
    checkReadBack(*rows);
    return 0;
}
