// Rich text as a help file or a pasted page may hold it: read into a
// document or refused, and a refused text leaves the document as it was.
#include "FuzzTarget.h"

#include "platform/rtf/RtfReader.h"

#include <QGuiApplication>
#include <QTextDocument>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::useSuiteRunWhenStartedAlone(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int appArgc = 1;
    static char name[] = "fuzz_rtf";
    static char* appArgv[] = {name, nullptr};
    static QGuiApplication app(appArgc, appArgv); // fonts need it
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString before = QStringLiteral("before");
    QTextDocument document;
    document.setPlainText(before);
    QString error;
    const QByteArray rtf(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!platform::rtf::RtfReader::read(rtf, &document, &error)) {
        fuzz::check(!error.isEmpty(), "rich text was refused without a reason");
        fuzz::check(document.toPlainText() == before, "a refused text changed the document");
    }
    return 0;
}
