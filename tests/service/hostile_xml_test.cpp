// One table of hostile documents read by every reader of XML from outside,
// at both ends of the exchange: the service's reading of a request (its
// envelope, and the statement within it), the program's reading of an answer
// as it arrives (its envelope, and the text of its result), of a rowset, and
// XmlElement::parse. Whatever stands around a document type, each reader
// refuses it with its own message, having handed its XML reader nothing past
// the "<!" of the declaration: a refused document costs what its plain part
// costs. With the declaration taken out, each reads the same document.
#include "../webservice/HostileXml.h"
#include "support/QtTestMain.h"

#include "GetDataRequest.h"
#include "webservice/AnswerReader.h"
#include "webservice/GuardedXmlReader.h"
#include "webservice/RowsetReader.h"
#include "webservice/XmlElement.h"
#include "webservice/XmlTranslations.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace webservice;

namespace {

// Where a document type goes, and which reader reads it.
enum class Place {
    BeforeTheRequest,   // the service's envelope
    WithinTheStatement, // the service's statement
    BeforeTheAnswer,    // the program's answer, as it arrives
    WithinTheResult,    // the same, within GetDataResult
    BeforeTheRowset,    // a rowset, whole and within an answer
    WithinTheRows,      // the same, within rs:data
    BeforeAnElement,    // XmlElement::parse
    WithinAnElement,    // the same, within an element
};

const QList<std::pair<Place, const char*>> kPlaces{
    {Place::BeforeTheRequest, "before a request"}, {Place::WithinTheStatement, "within a request's statement"},
    {Place::BeforeTheAnswer, "before an answer"},  {Place::WithinTheResult, "within an answer's result"},
    {Place::BeforeTheRowset, "before a rowset"},   {Place::WithinTheRows, "within a rowset's rows"},
    {Place::BeforeAnElement, "before an element"}, {Place::WithinAnElement, "within an element"},
};

bool before(Place place)
{
    return place == Place::BeforeTheRequest || place == Place::BeforeTheAnswer || place == Place::BeforeTheRowset
           || place == Place::BeforeAnElement;
}

QString request(const QString& head, const QString& statement)
{
    return head
           + QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                            "<GetData xmlns=\"http://tempuri.org/\"><select_sql>")
           + statement + QStringLiteral("</select_sql></GetData></soap:Body></soap:Envelope>");
}

QString rowset(const QString& head, const QString& rows)
{
    return head
           + QStringLiteral("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
                            "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
                            "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>"
                            "<s:AttributeType name='word'/><s:extends type='rs:rowbase'/></s:ElementType></s:Schema>"
                            "<rs:data>")
           + rows + QStringLiteral("</rs:data></xml>");
}

QString answer(const QString& head, const QString& result)
{
    return head
           + QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                            "<GetDataResponse xmlns=\"http://tempuri.org/\"><GetDataResult>")
           + result + QStringLiteral("</GetDataResult></GetDataResponse></soap:Body></soap:Envelope>");
}

const QString kRow = QStringLiteral("<z:row word='apple'/>");

// The document `place` puts `inserted` into, with the references that would
// have the reader expand what a declaration there declares.
QString document(Place place, const QString& inserted, const QString& references)
{
    const QString plainRowset = rowset(QString(), kRow).toHtmlEscaped();
    switch (place) {
    case Place::BeforeTheRequest:
    case Place::BeforeAnElement: return request(inserted, QStringLiteral("SELECT 1") + references);
    case Place::WithinTheStatement:
    case Place::WithinAnElement: return request(QString(), inserted + references + QStringLiteral("SELECT 1"));
    case Place::BeforeTheAnswer: return answer(inserted, references + plainRowset);
    case Place::WithinTheResult: return answer(QString(), inserted + references + plainRowset);
    case Place::BeforeTheRowset:
        return rowset(inserted, QStringLiteral("<z:row word='") + references + QStringLiteral("'/>"));
    case Place::WithinTheRows:
        return rowset(QString(), inserted + QStringLiteral("<z:row word='") + references + QStringLiteral("'/>"));
    }
    return {};
}

// What reading `text` as `place` says: empty when it was read, else the
// reader's message. `handed` is what the reader handed its XML reader.
QString read(Place place, const QString& text, qint64* handed)
{
    const qint64 start = GuardedXmlReader::handedOnThisThread();
    QString error;
    switch (place) {
    case Place::BeforeTheRequest:
    case Place::WithinTheStatement: {
        const service::GetDataRequest r = service::readGetDataRequest(text.toUtf8());
        error = r.ok ? QString() : r.error;
        break;
    }
    case Place::BeforeTheAnswer:
    case Place::WithinTheResult: {
        // As it arrives, a thousand bytes at a time.
        const QByteArray bytes = text.toUtf8();
        AnswerReader reader([](QStringView, QString*) { return true; });
        bool ok = true;
        for (qsizetype at = 0; ok && at < bytes.size(); at += 1000)
            ok = reader.feed(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(1000, bytes.size() - at)));
        error = ok && reader.finish() ? QString() : reader.error();
        break;
    }
    case Place::BeforeTheRowset:
    case Place::WithinTheRows:
        if (XML2Vnt(text, &error))
            error.clear();
        else if (error.isEmpty())
            error = QStringLiteral("refused without a reason");
        break;
    case Place::BeforeAnElement:
    case Place::WithinAnElement:
        if (XmlElement::parse(text, &error))
            error.clear();
        else if (error.isEmpty())
            error = QStringLiteral("refused without a reason");
        break;
    }
    *handed = GuardedXmlReader::handedOnThisThread() - start;
    return error;
}

QString documentTypeRefusal(Place place)
{
    switch (place) {
    case Place::BeforeTheRequest:
    case Place::WithinTheStatement:
        return QStringLiteral("The request declares a document type, which this service does not read.");
    case Place::BeforeTheAnswer:
    case Place::WithinTheResult:
        return QStringLiteral(
            "The web service's answer declares a document type, which the program does not read: \r\n");
    case Place::BeforeTheRowset:
    case Place::WithinTheRows:
        return QStringLiteral("An error occurred in XML2Vnt: \r\nit declares a document type, which is not read");
    case Place::BeforeAnElement:
    case Place::WithinAnElement: return QStringLiteral("the text declares a document type, which is not read");
    }
    return {};
}

} // namespace

class TestHostileXml : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QList<hostilexml::DocumentType> m_documentTypes;
    QList<hostilexml::Surrounding> m_surroundings;

    void addRows(bool withDeclaration)
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("surrounding");
        QTest::addColumn<int>("documentType");
        for (int s = 0; s < m_surroundings.size(); ++s) {
            const hostilexml::Surrounding& around = m_surroundings[s];
            for (const auto& [place, placeName] : kPlaces) {
                if ((around.where == hostilexml::Surrounding::BeforeTheRoot && !before(place))
                    || (around.where == hostilexml::Surrounding::WithinAnElement && before(place)))
                    continue;
                if (!withDeclaration) {
                    QTest::addRow("%s, %s", placeName, qPrintable(around.name)) << int(place) << s << -1;
                    continue;
                }
                for (int d = 0; d < m_documentTypes.size(); ++d)
                    QTest::addRow("%s, %s, %s", placeName, qPrintable(around.name), qPrintable(m_documentTypes[d].name))
                        << int(place) << s << d;
            }
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString secret = m_dir.filePath(QStringLiteral("secret.txt"));
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("SECRET-OF-THIS-MACHINE");
        m_documentTypes = hostilexml::documentTypes(QStringLiteral("soap:Envelope"), secret);
        m_surroundings = hostilexml::surroundings();
    }

    void everyReaderRefusesADocumentTypeWhereItOpens_data() { addRows(true); }
    void everyReaderRefusesADocumentTypeWhereItOpens()
    {
        QFETCH(int, place);
        QFETCH(int, surrounding);
        QFETCH(int, documentType);
        const hostilexml::Surrounding& around = m_surroundings[surrounding];
        const hostilexml::DocumentType& d = m_documentTypes[documentType];
        const QString text = document(Place(place), around.before + d.declaration + around.after, d.references);
        qint64 handed = 0;
        const QString error = read(Place(place), text, &handed);
        QVERIFY2(error.startsWith(documentTypeRefusal(Place(place))), qPrintable(error.left(300)));
        QVERIFY(!error.contains(QLatin1String("SECRET")));
        // Nothing past the "<!" of the declaration reached the XML reader.
        const qsizetype opens = text.indexOf(QLatin1String("<!DOCTYPE"));
        QVERIFY(opens >= 0);
        QVERIFY2(handed <= opens + 2,
                 qPrintable(QStringLiteral("%1 characters handed on, the declaration at %2").arg(handed).arg(opens)));

        // The rowset within an answer, as it arrives, is refused with the
        // rowset's message.
        if (Place(place) == Place::BeforeTheRowset || Place(place) == Place::WithinTheRows) {
            qint64 ignored = 0;
            const QString inAnswer = read(Place::BeforeTheAnswer, answer(QString(), text.toHtmlEscaped()), &ignored);
            QVERIFY2(inAnswer.isEmpty(), qPrintable(inAnswer.left(300))); // the answer itself is good
            RowsetReader rows;
            AnswerReader reader([&rows](QStringView piece, QString* why) {
                if (!rows.feed(piece))
                    *why = rows.error();
                return why->isEmpty();
            });
            QVERIFY(!reader.feed(answer(QString(), text.toHtmlEscaped()).toUtf8()));
            QCOMPARE(reader.error(), documentTypeRefusal(Place(place)));
            QCOMPARE(rows.rowsRead(), 0);
        }
    }

    // What the guard's rules rest on, in Qt's XML reader: it refuses a raw
    // "<" in a value (so a tag lies whole between its "<" and the next), and
    // ends where the guard's following of markup would part from it; and it
    // reads a document type even within an element, so the guard refuses one
    // there too.
    void whatTheGuardRestsOn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("documentType");
        QTest::newRow("'<' in a value in single quotes") << QStringLiteral("<a b='x<y'/>") << true << false;
        QTest::newRow("'<' in a value in double quotes") << QStringLiteral("<a b=\"x<y\"/>") << true << false;
        QTest::newRow("'<' in the XML declaration") << QStringLiteral("<?xml version='1.0<'?><a/>") << true << false;
        QTest::newRow("'?>' quoted in the XML declaration")
            << QStringLiteral("<?xml version='1.0' encoding='UTF-8?>'?><a/>") << true << false;
        QTest::newRow("'--' within a comment") << QStringLiteral("<a><!-- a -- b --></a>") << true << false;
        QTest::newRow("an instruction with no name") << QStringLiteral("<a><?>?></a>") << true << false;
        QTest::newRow("'<!--->' is no whole comment")
            << QStringLiteral("<a><!---><b/>--></a>") << false << false; // one comment, then </a>
        QTest::newRow("a document type within an element")
            << QStringLiteral("<a><![CDATA[x]]><!DOCTYPE a [<!ENTITY e 'x'>]></a>") << false << true;
    }
    void whatTheGuardRestsOn()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        QFETCH(bool, documentType);
        QXmlStreamReader reader(text);
        bool sawDocumentType = false;
        int elements = 0;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            sawDocumentType = sawDocumentType || token == QXmlStreamReader::DTD;
            elements += token == QXmlStreamReader::StartElement ? 1 : 0;
        }
        QCOMPARE(reader.hasError(), refused);
        QCOMPARE(sawDocumentType, documentType);
        if (!refused)
            QCOMPARE(elements, 1);
    }

    // The same documents without their declaration are read: what refuses
    // them is the declaration, not what stands around it.
    void everyReaderReadsWhatSurroundsIt_data() { addRows(false); }
    void everyReaderReadsWhatSurroundsIt()
    {
        QFETCH(int, place);
        QFETCH(int, surrounding);
        const hostilexml::Surrounding& around = m_surroundings[surrounding];
        qint64 handed = 0;
        const QString text = document(Place(place), around.before + around.after, QString());
        const QString error = read(Place(place), text, &handed);
        QVERIFY2(error.isEmpty(), qPrintable(error.left(300)));
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestHostileXml>(argc, argv);
}
#include "hostile_xml_test.moc"
