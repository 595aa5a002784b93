// An answer of the web service as the program reads it: the SOAP text, then
// its rowset. Whatever the service sends, the reader refuses it with a reason
// or gives rows that, written out again, read back the same.
#include "FuzzTarget.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    if (ReadGetDataResult(text, &error))
        soapFaultText(text);
    else
        fuzz::check(!error.isEmpty(), "an answer was refused without a reason");

    error.clear();
    const std::optional<Recordset> rows = XML2Vnt(text, &error);
    if (!rows) {
        fuzz::check(error.startsWith(QLatin1String("An error occurred in XML2Vnt: \r\n")),
                    "a rowset was refused without a reason");
        return 0;
    }
    fuzz::check(rows->columnCount() <= kMaxColumns, "a rowset over the column cap was read");
    checkReadBack(*rows);
    return 0;
}
