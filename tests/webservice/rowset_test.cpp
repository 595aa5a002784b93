#include "HostileXml.h"
#include "support/QtTestMain.h"
#include "webservice/AnswerReader.h"
#include "webservice/ReadGetDataResult.h"
#include "webservice/RowsetReader.h"
#include "webservice/RowsetWriter.h"
#include "webservice/XmlElement.h"
#include "webservice/XmlGuard.h"
#include "webservice/XmlTranslations.h"

#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>
#include <time.h>

using namespace webservice;

namespace {

// The opening of a rowset as the ADO persistence format writes it.
const QString kHead = QStringLiteral(
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
    "     xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n");

QString rowset(const QString& columns, const QString& rows)
{
    return kHead + QStringLiteral("<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>") + columns
           + QStringLiteral("<s:extends type='rs:rowbase'/></s:ElementType></s:Schema><rs:data>") + rows
           + QStringLiteral("</rs:data></xml>");
}

// The columns c0, c1, ... of a wide rowset, as text.
QString wideColumns(int count)
{
    QString columns;
    for (int i = 0; i < count; ++i)
        columns += QStringLiteral("<s:AttributeType name='c%1'/>").arg(i);
    return columns;
}

// Bytes the heap hands out right now.
size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

QStringList names(const Recordset& r)
{
    QStringList out;
    for (const Recordset::Column& c : r.columns())
        out << c.name;
    return out;
}

const QByteArray kEnvelopeOpen = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                 "<GetDataResponse xmlns=\"http://tempuri.org/\"><GetDataResult>";
const QByteArray kEnvelopeClose = "</GetDataResult></GetDataResponse></soap:Body></soap:Envelope>\n";

// A service answer around `rows`, as the service writes it: the rowset
// escaped as the text of GetDataResult.
QByteArray soapAnswer(const Recordset& rows)
{
    const RowsetWriter writer(rows.columns(), RowsetWriter::Form::ElementText);
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kEnvelopeOpen + writer.head();
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        writer.row(out, rows, r);
    return out + writer.tail() + kEnvelopeClose;
}

struct PiecesRead {
    bool ok = false;
    QString error;
    Recordset rows;
    qsizetype longestText = 0; // of the pieces of result text handed on
};

// Reads an answer given `size` bytes at a time, as the program reads one
// that arrives.
PiecesRead readInPieces(const QByteArray& answer, qsizetype size)
{
    PiecesRead read;
    RowsetReader rows;
    AnswerReader reader([&](QStringView text, QString* why) {
        read.longestText = std::max(read.longestText, text.size());
        if (!rows.feed(text))
            *why = rows.error();
        return why->isEmpty();
    });
    bool ok = true;
    for (qsizetype at = 0; ok && at < answer.size(); at += size)
        ok = reader.feed(QByteArrayView(answer).sliced(at, std::min(size, answer.size() - at)));
    read.ok = ok && reader.finish() && rows.finish();
    read.error = reader.error().isEmpty() ? rows.error() : reader.error();
    read.rows = rows.takeRows();
    return read;
}

} // namespace

class TestRowset : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString secretFile() const { return m_dir.filePath(QStringLiteral("secret.txt")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile secret(secretFile());
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("SECRET-OF-THIS-MACHINE");
    }

    void columnsInSchemaOrderAndNullForMissing()
    {
        // Listed out of order: the rs:number decides.
        const QString text = rowset(
            QStringLiteral("<s:AttributeType name='word' rs:number='2'><s:datatype dt:type='string'/></s:AttributeType>"
                           "<s:AttributeType name='id' rs:number='1'><s:datatype dt:type='int'/></s:AttributeType>"
                           "<s:AttributeType name='note' rs:number='3'/>"),
            QStringLiteral("<z:row word='apple' id='4' note=''/><z:row id='9'/>"));
        QString error;
        const std::optional<Recordset> r = XML2Vnt(text, &error);
        QVERIFY2(r, qPrintable(error));
        QCOMPARE(names(*r), (QStringList{"id", "word", "note"}));
        QCOMPARE(r->rowCount(), 2);
        QCOMPARE(r->value(0, 0), QVariant(qlonglong(4)));
        QCOMPARE(r->value(0, u"WORD"), QVariant(QStringLiteral("apple")));
        QCOMPARE(r->value(0, 2), QVariant(QString())); // present and empty is not Null
        QVERIFY(!r->value(1, 1).isValid());            // missing attribute: Null
        QCOMPARE(r->text(1, 1), QString());
    }

    void repeatedNamespaceDeclarationsAndOtherPrefixes()
    {
        const QString text = QStringLiteral(
            "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
            "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
            " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
            "<s:Schema id='RowsetSchema' xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'>"
            "<s:ElementType name='row'><s:AttributeType name='nummer' dt:type='i2'/></s:ElementType></s:Schema>"
            "<data xmlns='urn:schemas-microsoft-com:rowset'>"
            "<z:row xmlns:z='#RowsetSchema' nummer='-27073'/><r:row xmlns:r='#RowsetSchema' nummer='1'/>"
            "<z:row xmlns:z='urn:other' nummer='5'/></data></xml>");
        QString error;
        const std::optional<Recordset> r = XML2Vnt(text, &error);
        QVERIFY2(r, qPrintable(error));
        QCOMPARE(r->rowCount(), 2); // the row of another namespace is no row
        QCOMPARE(r->value(0, 0), QVariant(qlonglong(-27073)));
        QCOMPARE(r->value(1, 0), QVariant(qlonglong(1)));
    }

    void duplicateColumnNamesKeepTheirPlaces()
    {
        const QString text =
            rowset(QStringLiteral(
                       "<s:AttributeType name='chineseid' rs:number='1'><s:datatype dt:type='int'/></s:AttributeType>"
                       "<s:AttributeType name='pinyin' rs:number='2'/>"
                       "<s:AttributeType name='c2' rs:name='chineseid' rs:number='3'><s:datatype "
                       "dt:type='int'/></s:AttributeType>"
                       "<s:AttributeType name='c3' rs:name='pinyin' rs:number='4'/>"),
                   QStringLiteral("<z:row chineseid='1' pinyin='a' c2='2' c3='ā'/>"));
        const std::optional<Recordset> r = XML2Vnt(text);
        QVERIFY(r);
        QCOMPARE(names(*r), (QStringList{"chineseid", "pinyin", "chineseid", "pinyin"}));
        QCOMPARE(r->value(0, 2), QVariant(qlonglong(2)));
        QCOMPARE(r->text(0, 3), QStringLiteral("ā"));
        QCOMPARE(r->text(0, u"pinyin"), QStringLiteral("a")); // by name: the first of that name
    }

    // The service's dates and times are read as the plain date and time
    // they state, whatever this machine's zone: the test runs in a zone
    // whose clocks go forward at 02:00 on 2026-03-29 and back at 03:00 on
    // 2026-10-25, where 02:30 on the first night is no local time at all.
    void datesReadAsTheirWallClockText_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text"); // as Recordset::text gives it
        QTest::newRow("plain") << "dateTime"
                               << "2005-03-12T14:05:08"
                               << "2005-03-12 14:05:08";
        QTest::newRow("with milliseconds") << "dateTime"
                                           << "2005-03-12T14:05:08.250"
                                           << "2005-03-12 14:05:08";
        QTest::newRow("in the hour the clocks skip") << "dateTime"
                                                     << "2026-03-29T02:30:00"
                                                     << "2026-03-29 02:30:00";
        QTest::newRow("its first second") << "dateTime"
                                          << "2026-03-29T02:00:00"
                                          << "2026-03-29 02:00:00";
        QTest::newRow("its last second, with milliseconds") << "dateTime"
                                                            << "2026-03-29T02:59:59.999"
                                                            << "2026-03-29 02:59:59";
        QTest::newRow("in the hour the clocks repeat") << "dateTime"
                                                       << "2026-10-25T02:30:00"
                                                       << "2026-10-25 02:30:00";
        QTest::newRow("with a zone") << "dateTime.tz"
                                     << "2026-03-29T02:30:00+00:00"
                                     << "2026-03-29 02:30:00";
        QTest::newRow("in UTC") << "dateTime.tz"
                                << "2026-03-29T02:30:00Z"
                                << "2026-03-29 02:30:00";
        QTest::newRow("a date") << "date"
                                << "2026-03-29"
                                << "2026-03-29";
    }
    void datesReadAsTheirWallClockText()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, text);
        // The zone is the one main() set.
        QVERIFY(!QDateTime(QDate(2026, 3, 29), QTime(2, 30)).isValid());
        const QString columns =
            QStringLiteral("<s:AttributeType name='datum'><s:datatype dt:type='%1'/></s:AttributeType>").arg(type);
        QString error;
        const std::optional<Recordset> r =
            XML2Vnt(rowset(columns, QStringLiteral("<z:row datum='%1'/>").arg(value)), &error);
        QVERIFY2(r, qPrintable(error));
        QCOMPARE(r->text(0, u"datum"), text);
    }

    // A date and time that cannot be read fails the reading, unless the
    // reading can do without it (a download's stamps): then it is none.
    void anUnreadableDateIsNoneWhereTheReadingCanDoWithout()
    {
        const QString text =
            rowset(QStringLiteral("<s:AttributeType name='id'><s:datatype dt:type='int'/></s:AttributeType>"
                                  "<s:AttributeType name='datum'><s:datatype dt:type='dateTime'/></s:AttributeType>"),
                   QStringLiteral("<z:row id='1' datum='2026-02-30T10:00:00'/><z:row id='2' datum='soon'/>"
                                  "<z:row id='3' datum='2026-03-29T02:30:00'/>"));
        QString error;
        QVERIFY(!XML2Vnt(text, &error));
        QCOMPARE(error, QStringLiteral("An error occurred in XML2Vnt: \r\nthe value \"2026-02-30T10:00:00\" of "
                                       "column datum is not of type dateTime"));
        RowsetReader reader;
        reader.setUnreadableDatesAsNull(true);
        QVERIFY(reader.feed(text) && reader.finish());
        const Recordset& rows = reader.rows();
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(rows.value(1, u"id"), QVariant(qlonglong(2)));
        QVERIFY(!rows.value(0, u"datum").isValid());
        QVERIFY(!rows.value(1, u"datum").isValid());
        QCOMPARE(rows.text(2, u"datum"), QStringLiteral("2026-03-29 02:30:00"));
    }

    void rowsWithEndTagsReadLikeEmptyRows()
    {
        const QString columns = QStringLiteral("<s:AttributeType name='name'/>");
        const std::optional<Recordset> empty =
            XML2Vnt(rowset(columns, QStringLiteral("<z:row name='RowsetSchema'/><z:row name='b'/>")));
        const std::optional<Recordset> tagged =
            XML2Vnt(rowset(columns, QStringLiteral("<z:row name=\"RowsetSchema\"></z:row><z:row name='b'></z:row>")));
        QVERIFY(empty && tagged);
        QCOMPARE(tagged->rowCount(), empty->rowCount());
        for (int row = 0; row < 2; ++row)
            QCOMPARE(tagged->value(row, 0), empty->value(row, 0));
    }

    void noRowsIsAnEmptyRecordset()
    {
        const std::optional<Recordset> r = XML2Vnt(rowset(QStringLiteral("<s:AttributeType name='id'/>"), QString()));
        QVERIFY(r);
        QCOMPARE(r->columnCount(), 1);
        QCOMPARE(r->rowCount(), 0);
    }

    void notARowset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("not XML") << QStringLiteral("<html><body>Server Error");
        QTest::newRow("no schema") << kHead + QStringLiteral("<rs:data><z:row a='1'/></rs:data></xml>");
        QTest::newRow("truncated")
            << rowset(QStringLiteral("<s:AttributeType name='id'/>"), QStringLiteral("<z:row id='1'/>")).chopped(12);
        QTest::newRow("number that is not")
            << rowset(QStringLiteral("<s:AttributeType name='id'><s:datatype dt:type='int'/></s:AttributeType>"),
                      QStringLiteral("<z:row id='x'/>"));
        QTest::newRow("two columns share an attribute") << rowset(
            QStringLiteral("<s:AttributeType name='id'/><s:AttributeType name='word'/><s:AttributeType name='id'/>"),
            QStringLiteral("<z:row id='1'/>"));
        QTest::newRow("one column too many")
            << rowset(wideColumns(int(kMaxColumns) + 1), QStringLiteral("<z:row c0='1'/>"));
    }
    void notARowset()
    {
        QFETCH(QString, text);
        QString error;
        QVERIFY(!XML2Vnt(text, &error));
        QVERIFY2(error.startsWith(QLatin1String("An error occurred in XML2Vnt: \r\n")), qPrintable(error));
    }

    void tooManyColumnsAreRefused_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        // Once 6 GB of slots; and a duplicate check that took seconds.
        QTest::newRow("2,000 columns and 100,000 empty rows") << 2000 << 100000;
        QTest::newRow("80,000 columns") << 80000 << 1;
    }
    void tooManyColumnsAreRefused()
    {
        QFETCH(int, columns);
        QFETCH(int, rows);
        const QString text = rowset(wideColumns(columns), QStringLiteral("<z:row/>").repeated(rows));
        QString error;
        QVERIFY(!XML2Vnt(text, &error));
        QCOMPARE(error, QStringLiteral("An error occurred in XML2Vnt: \r\nit has more than 255 columns"));
    }

    // Rows keep what they carry: the memory a read answer holds stays within
    // a small multiple of the answer's own, however wide its schema.
    void memoryFollowsTheAnswer_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("last"); // the text of the last column
        QTest::newRow("empty rows") << QStringLiteral("<z:row/>") << 100000 << QString();
        QTest::newRow("rows with their last column only")
            << QStringLiteral("<z:row c254='x'/>") << 50000 << QStringLiteral("x");
        QString full = QStringLiteral("<z:row");
        for (int i = 0; i < int(kMaxColumns); ++i)
            full += QStringLiteral(" c%1='%2'").arg(i).arg(i % 10 ? QStringLiteral("word") : QString());
        QTest::newRow("rows with every column") << full + QStringLiteral("/>") << 400 << QStringLiteral("word");
    }
    void memoryFollowsTheAnswer()
    {
        QFETCH(QString, row);
        QFETCH(int, rows);
        QFETCH(QString, last);
        const QString text = rowset(wideColumns(int(kMaxColumns)), row.repeated(rows));
        const size_t answerBytes = size_t(text.size()) * sizeof(QChar);
        const size_t before = heapInUse();
        QString error;
        const std::optional<Recordset> r = XML2Vnt(text, &error);
        QVERIFY2(r, qPrintable(error));
        const size_t held = heapInUse() - before;
        QCOMPARE(r->rowCount(), rows);
        QCOMPARE(r->columnCount(), kMaxColumns);
        QVERIFY2(held < 5 * answerBytes,
                 qPrintable(QStringLiteral("%1 bytes held for an answer of %2").arg(held).arg(answerBytes)));
        QCOMPARE(r->text(rows - 1, kMaxColumns - 1), last);
        QCOMPARE(r->value(rows - 1, kMaxColumns - 2).isValid(), row.contains(QLatin1String(" c253=")));
    }

    // A reader given a byte bound stops once the rows waiting take it (or at
    // its rows), whatever the rows' length, and what it counts is what they
    // take on the heap: rows of the longest text a row may have, and rows of
    // empty values, which cost their cells and index however short.
    void piecesEndAtTheirBytes_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("rows");
        const QString longest = QStringLiteral("<z:row c0='%1'/>");
        // The row's own markup and its text make the longest row taken.
        const qsizetype text = RowsetReader::kMaxRowChars - (longest.size() - 2);
        QTest::newRow("rows of the longest text")
            << wideColumns(1) << longest.arg(QString(text, QLatin1Char('x'))) << 9;
        QTest::newRow("empty values by the thousand") << wideColumns(1) << QStringLiteral("<z:row c0=''/>") << 20000;
        QString empty = QStringLiteral("<z:row");
        for (int i = 0; i < int(kMaxColumns); ++i)
            empty += QStringLiteral(" c%1=''").arg(i);
        QTest::newRow("rows of every column empty")
            << wideColumns(int(kMaxColumns)) << empty + QStringLiteral("/>") << 1000;
    }
    void piecesEndAtTheirBytes()
    {
        QFETCH(QString, columns);
        QFETCH(QString, row);
        QFETCH(int, rows);
        constexpr qint64 kPieceBytes = 1024 * 1024;
        constexpr qsizetype kPieceRows = 500;
        const QString value = row.section(QLatin1Char('\''), 1, 1);
        RowsetReader reader;
        reader.setPieceRows(kPieceRows);
        reader.setPieceBytes(kPieceBytes);
        int read = 0;
        int pieces = 0;
        const auto takePiece = [&](bool full) {
            const size_t withPiece = heapInUse();
            qint64 counted = 0;
            qsizetype inPiece = 0;
            {
                const Recordset piece = reader.takeRows();
                counted = piece.bytes();
                inPiece = piece.rowCount();
                QCOMPARE(piece.text(inPiece - 1, 0), value);
            }
            const qint64 freed = qint64(withPiece) - qint64(heapInUse());
            // What a piece takes is counted: not less, and no more than the
            // allocator's rounding adds.
            QVERIFY2(freed <= counted + counted / 50 + 64 * 1024 && freed > counted * 3 / 4,
                     qPrintable(QStringLiteral("%1 bytes freed, %2 counted").arg(freed).arg(counted)));
            QVERIFY2(counted < 2 * kPieceBytes + RowsetReader::kMaxRowBytes, qPrintable(QString::number(counted)));
            if (full)
                QVERIFY2(counted >= kPieceBytes || inPiece == kPieceRows, qPrintable(QString::number(counted)));
            read += int(inPiece);
            ++pieces;
        };
        // The rows go in one at a time, as they arrive.
        const QString empty = rowset(columns, QString());
        const qsizetype dataEnd = empty.indexOf(QLatin1String("</rs:data>"));
        QVERIFY(reader.feed(QStringView(empty).first(dataEnd)));
        for (int r = 0; r < rows; ++r) {
            QVERIFY2(reader.feed(row), qPrintable(reader.error()));
            while (reader.pieceFull()) {
                takePiece(true);
                QVERIFY(reader.readMore());
            }
        }
        QVERIFY(reader.feed(QStringView(empty).sliced(dataEnd)));
        QVERIFY2(reader.finish(), qPrintable(reader.error()));
        if (!reader.rows().isEmpty())
            takePiece(false);
        QCOMPARE(read, rows);
        QVERIFY2(pieces > 2, qPrintable(QString::number(pieces)));
    }

    void writtenRowsReadBack()
    {
        Recordset rows;
        rows.addColumn({QStringLiteral("id"), QString(), QStringLiteral("int")});
        rows.addColumn({QStringLiteral("count(*)"), QString(), QStringLiteral("int")});
        rows.addColumn({QStringLiteral("id"), QString(), QStringLiteral("int")});
        rows.addColumn({QStringLiteral("datum"), QString(), QStringLiteral("dateTime")});
        rows.addColumn({QStringLiteral("strokes"), QString(), QStringLiteral("string")});
        // A name that is no attribute, whose stand-in another column already holds.
        rows.addColumn({QStringLiteral("c6"), QString(), QStringLiteral("string")});
        rows.addColumn({QStringLiteral("a b"), QString(), QStringLiteral("int")});
        const QString page = QStringLiteral("<applet CODE= 'x'><param VALUE ='#1PR:1,2;'</applet> & \"阿\"\t");
        // A date and time is read back as the wall-clock time it states, in UTC.
        rows.addRow(
            {qlonglong(1), qlonglong(-5), qlonglong(3), QDateTime(QDate(2005, 3, 12), QTime(14, 5, 8), Qt::UTC), page});
        rows.addRow({qlonglong(2), QVariant(), QVariant(), QVariant(), QString(), QStringLiteral("x"), qlonglong(6)});
        rows.addRow({qlonglong(3), QVariant(), QVariant(), QDateTime(QDate(2005, 3, 12), QTime(3, 4, 5, 123), Qt::UTC),
                     QVariant()});
        const std::optional<Recordset> back = XML2Vnt(writeRowset(rows));
        QVERIFY(back);
        QCOMPARE(names(*back), (QStringList{"id", "count(*)", "id", "datum", "strokes", "c6", "a b"}));
        QCOMPARE(back->rowCount(), rows.rowCount());
        for (int row = 0; row < rows.rowCount(); ++row) {
            for (int column = 0; column < rows.columnCount(); ++column)
                QCOMPARE(back->value(row, column), rows.value(row, column));
        }
    }

    // However an answer is cut into pieces on its way, it reads as the rows
    // it was written from, and a long result is handed on in short texts.
    void answersReadInAnyPieces_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : {1, 2, 3, 7, 4096, 70000})
            QTest::addRow("%d bytes at a time", size) << size;
    }
    void answersReadInAnyPieces()
    {
        QFETCH(int, size);
        Recordset rows;
        rows.addColumn({QStringLiteral("nummer"), QString(), QStringLiteral("int")});
        rows.addColumn({QStringLiteral("strokes"), QString(), QStringLiteral("string")});
        QString longPage;
        while (longPage.size() < 40000)
            longPage += QStringLiteral("<applet VALUE ='#1PR:1,2;'> & \"阿\"\r\n𝄞\t;&amp;");
        const QStringList values{QStringLiteral("plain"), longPage, QString(), QStringLiteral("]]> <!-- -->"),
                                 longPage};
        for (qsizetype i = 0; i < values.size(); ++i)
            rows.addRow({qlonglong(-27073 + i), values[i]});
        const QByteArray answer = soapAnswer(rows);

        const PiecesRead read = readInPieces(answer, size);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.rows.rowCount(), rows.rowCount());
        for (qsizetype r = 0; r < rows.rowCount(); ++r) {
            QCOMPARE(read.rows.value(r, 0), rows.value(r, 0));
            QCOMPARE(read.rows.text(r, 1), values[r]);
        }
        QVERIFY2(read.longestText < 64 * 1024, qPrintable(QString::number(read.longestText)));
        // The same answer read whole, by the routines that take a whole text.
        const std::optional<Recordset> whole =
            XML2Vnt(ReadGetDataResult(QString::fromUtf8(answer)).value_or(QString()));
        QVERIFY(whole);
        QCOMPARE(whole->text(4, 1), longPage);
    }

    // What one answer may make the reader hold: a row, and a markup of the
    // envelope, have their bounds; past them the answer is refused.
    void boundsOfAnAnswerReadInPieces_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error"); // empty: read
        Recordset rows;
        rows.addColumn({QStringLiteral("strokes"), QString(), QStringLiteral("string")});
        rows.addRow({QString(200 * 1024, QLatin1Char('x'))});
        QTest::newRow("a row of 200 Ki characters") << soapAnswer(rows) << QString();
        rows.addRow({QString(300 * 1024, QLatin1Char('x'))});
        QTest::newRow("a row of 300 Ki characters")
            << soapAnswer(rows)
            << QStringLiteral("An error occurred in XML2Vnt: \r\na row is longer than 262144 characters");
        const QByteArray envelope = soapAnswer(Recordset());
        QTest::newRow("a tag of 70 KiB") << QByteArray(envelope).replace(
            "<soap:Body>", "<soap:Body a='" + QByteArray(70 * 1024, 'y') + "'>")
                                         << QStringLiteral("Failed to load the response text: \r\n<?xml");
        QTest::newRow("elements 40 deep in the envelope")
            << QByteArray(envelope).replace("<soap:Body>", "<soap:Body>" + QByteArray("<a>").repeated(40))
            << QStringLiteral("Failed to load the response text: \r\n<?xml");
        QTest::newRow("elements 20 deep in the rowset")
            << QByteArray(envelope).replace("&lt;rs:data&gt;", "&lt;rs:data&gt;" + QByteArray("&lt;a&gt;").repeated(20))
            << QStringLiteral("An error occurred in XML2Vnt: \r\nits elements nest more than 16 deep");
        QTest::newRow("a comment of 70 KiB")
            << QByteArray(envelope).replace("<soap:Body>", "<soap:Body><!--" + QByteArray(70 * 1024, 'y') + "-->")
            << QStringLiteral("Failed to load the response text: \r\n<?xml");
    }
    void boundsOfAnAnswerReadInPieces()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        const PiecesRead read = readInPieces(answer, 16 * 1024);
        QCOMPARE(read.ok, error.isEmpty());
        QVERIFY2(read.error.startsWith(error), qPrintable(read.error.left(200)));
    }

    // A stretch of text that never ends, wherever it stands in the answer,
    // holds the reader to a small bound: the envelope's text is read a slice
    // at a time, and the rowset's is refused past the row bound (256 Ki
    // characters, with what the XML reader makes of them), line ends too.
    void endlessTextIsHeldToASmallBound_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<QString>("error"); // empty: read on
        Recordset rows;
        rows.addColumn({QStringLiteral("nummer"), QString(), QStringLiteral("int")});
        rows.addRow({qlonglong(19968)});
        const QByteArray whole = soapAnswer(rows);
        const auto upTo = [&whole](const char* mark) { return whole.left(whole.indexOf(mark)); };
        const QByteArray text(64 * 1024, 'x');
        const QString tooLong =
            QStringLiteral("An error occurred in XML2Vnt: \r\na row is longer than 262144 characters");
        QTest::newRow("between the envelope's elements") << upTo("<GetDataResponse") << text << QString();
        QTest::newRow("in the envelope's fault")
            << upTo("<GetDataResponse") + "<soap:Fault><faultstring>" << text << QString();
        QTest::newRow("in the schema") << upTo("&lt;/s:ElementType") << text << tooLong;
        QTest::newRow("between rows") << upTo("&lt;/rs:data") << text << tooLong;
        QTest::newRow("line ends between rows") << upTo("&lt;/rs:data") << QByteArray(64 * 1024, '\n') << tooLong;
        QTest::newRow("in a row's value") << upTo("&lt;/rs:data") + "&lt;z:row nummer=&quot;" << text << tooLong;
        QTest::newRow("in a comment between rows") << upTo("&lt;/rs:data") + "&lt;!--" << text << tooLong;
    }
    void endlessTextIsHeldToASmallBound()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, piece);
        QFETCH(QString, error);
        constexpr qint64 kFed = qint64{16} * 1024 * 1024;
        const size_t before = heapInUse();
        size_t most = 0;
        RowsetReader rows;
        rows.setPieceRows(1);
        AnswerReader reader([&](QStringView text, QString* why) {
            bool more = rows.feed(text);
            while (more && !rows.rows().isEmpty()) {
                rows.takeRows();
                more = rows.readMore();
            }
            if (!more)
                *why = rows.error();
            return more;
        });
        bool read = reader.feed(head);
        qint64 fed = head.size();
        for (; read && fed < kFed; fed += piece.size()) {
            read = reader.feed(piece);
            most = std::max(most, heapInUse() - before);
        }
        QCOMPARE(reader.error(), error);
        // Some 1.5 MB at the row bound, 3.5 MB for a comment.
        QVERIFY2(most < 8 * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes held after %2 fed").arg(most).arg(fed)));
    }

    // Long text is cut for the XML reader, but never between CR and LF,
    // which would read as two line ends: a value of 20,000 raw line ends
    // reads as 20,000 blanks, as XML has it.
    void longTextIsNeverCutWithinALineEnd()
    {
        Recordset rows;
        rows.addColumn({QStringLiteral("strokes"), QString(), QStringLiteral("string")});
        rows.addRow({QStringLiteral("@")});
        const QByteArray answer = soapAnswer(rows).replace("@", QByteArray("\r\n").repeated(20000));
        const PiecesRead read = readInPieces(answer, 4096);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.rows.text(0, 0), QString(20000, QLatin1Char(' ')));
    }

    // Text that only looks like a document type, escaped in a value or in
    // the text of a row, is no declaration: the answer reads as before, and
    // the value comes back as it was written.
    void escapedTextLikeADocumentTypeIsRead()
    {
        const QString lookalike = QStringLiteral("<!DOCTYPE x [<!ENTITY e 'y'>]>&e;");
        Recordset rows;
        rows.addColumn({QStringLiteral("transls"), QString(), QStringLiteral("string")});
        rows.addRow({lookalike});
        rows.addRow({QStringLiteral("<!DOCTYPE x>")});
        const QByteArray answer =
            soapAnswer(rows)
                .replace("<soap:Body>", "<soap:Body a=\"&lt;!DOCTYPE x&gt;\">&lt;!DOCTYPE x&gt;&amp;e;")
                .replace("&lt;rs:data&gt;", "&lt;rs:data&gt;&amp;lt;!DOCTYPE x&amp;gt;");
        for (const int size : {1, 1000}) {
            const PiecesRead read = readInPieces(answer, size);
            QVERIFY2(read.ok, qPrintable(read.error));
            QCOMPARE(read.rows.rowCount(), 2);
            QCOMPARE(read.rows.text(0, 0), lookalike);
            QCOMPARE(read.rows.text(1, 0), QStringLiteral("<!DOCTYPE x>"));
        }
        const std::optional<Recordset> whole =
            XML2Vnt(ReadGetDataResult(QString::fromUtf8(answer)).value_or(QString()));
        QVERIFY(whole);
        QCOMPARE(whole->text(0, 0), lookalike);
        const std::unique_ptr<XmlElement> parsed = XmlElement::parse(QString::fromUtf8(answer));
        QVERIFY(parsed);
        QCOMPARE(parsed->children.at(0)->attributes.at(0).value, QStringLiteral("<!DOCTYPE x>"));
    }

    // The same text raw within a comment, an instruction or a CDATA section
    // is text to XML, but neither end writes "<!" there, and a reader that
    // refuses every "<!" that opens neither a comment nor a CDATA section
    // needs to know nothing of where such markup ends: refused.
    void rawTextLikeADocumentTypeIsRefused_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("inRowset");
        const QByteArray answer = soapAnswer(Recordset());
        QTest::newRow("in a comment of the envelope")
            << QByteArray(answer).replace("<soap:Body>", "<soap:Body><!-- <!DOCTYPE x> -->") << false;
        QTest::newRow("in an instruction of the envelope")
            << QByteArray(answer).replace("<soap:Body>", "<soap:Body><?pi <!DOCTYPE x>?>") << false;
        QTest::newRow("in CDATA of the result")
            << QByteArray(answer).replace("<GetDataResult>", "<GetDataResult><![CDATA[<!DOCTYPE x>]]>") << false;
        QTest::newRow("in a comment of the rowset")
            << QByteArray(answer).replace("&lt;rs:data&gt;", "&lt;rs:data&gt;&lt;!-- &lt;!DOCTYPE x&gt; --&gt;")
            << true;
        QTest::newRow("in CDATA of the rowset")
            << QByteArray(answer).replace("&lt;rs:data&gt;", "&lt;rs:data&gt;&lt;![CDATA[&lt;!DOCTYPE x&gt;]]&gt;")
            << true;
    }
    void rawTextLikeADocumentTypeIsRefused()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, inRowset);
        const PiecesRead read = readInPieces(answer, 1000);
        QVERIFY(!read.ok);
        QVERIFY2(read.error.startsWith(
                     inRowset ? QStringLiteral("An error occurred in XML2Vnt: \r\nit declares a document type, which "
                                               "is not read")
                              : QStringLiteral("The web service's answer declares a document type, which the program "
                                               "does not read: \r\n")),
                 qPrintable(read.error.left(200)));
    }

    // Markup whose opening a reader that tracked where markup ends could
    // count towards its end ("<!--->"), or that holds what looks like a
    // tag's opening, is read as XML reads it: a long text after it, within
    // it or in a CDATA section reads as it stands.
    void markupAroundLongTextReadsAsItStands_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("inCData");
        QTest::newRow("a comment '<!--->' of 20 KiB in the envelope")
            << QByteArray() << "<!--->" + QByteArray(20 * 1024, 'y') + "-->" << false;
        QTest::newRow("'<!---><a b='-->' before the envelope")
            << QByteArray("<!---><a b='-->") << QByteArray() << false;
        QTest::newRow("the rowset in a CDATA section") << QByteArray() << QByteArray() << true;
        QTest::newRow("all three") << QByteArray("<!---><a b='-->")
                                   << "<!--->" + QByteArray(20 * 1024, 'y') + "<a b='-->" << true;
    }
    void markupAroundLongTextReadsAsItStands()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, body);
        QFETCH(bool, inCData);
        Recordset rows;
        rows.addColumn({QStringLiteral("strokes"), QString(), QStringLiteral("string")});
        rows.addRow({QString(40 * 1024, QLatin1Char('x')) + QStringLiteral("&<'\"")});
        const QByteArray rowsetText = writeRowset(rows).toUtf8();
        const QByteArray answer =
            head + QByteArray(kEnvelopeOpen).replace("<soap:Body>", "<soap:Body>" + body)
            + (inCData ? "<![CDATA[" + rowsetText + "]]>" : QString::fromUtf8(rowsetText).toHtmlEscaped().toUtf8())
            + kEnvelopeClose;
        for (const int size : {1, 1000, 70000}) {
            const PiecesRead read = readInPieces(answer, size);
            QVERIFY2(read.ok, qPrintable(read.error.left(200)));
            QCOMPARE(read.rows.rowCount(), 1);
            QCOMPARE(read.rows.text(0, 0), rows.text(0, 0));
        }
    }

    // The reader compares each attribute of a tag with all before it: a tag
    // of thousands is refused before it is read, whatever comes before it.
    // Each tag is counted on its own, from its "<", so what stands before it
    // never moves the count; a tag's shape within a comment can only count
    // too many, and neither end writes one.
    void tagsOfTooManyAttributesAreRefused_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("attributes");
        QTest::addColumn<bool>("read");
        const QStringList befores{QString(), QStringLiteral("<!---><a b='-->"), QStringLiteral("<!-- <a b=\" -->"),
                                  QStringLiteral("<?pi <a b='?>"), QStringLiteral("<![CDATA[<a b=']]>")};
        for (const QString& before : befores) {
            QTest::addRow("512 after '%s'", qPrintable(before)) << before << XmlGuard::kMaxAttributes << true;
            QTest::addRow("513 after '%s'", qPrintable(before)) << before << XmlGuard::kMaxAttributes + 1 << false;
        }
    }
    void tagsOfTooManyAttributesAreRefused()
    {
        QFETCH(QString, before);
        QFETCH(int, attributes);
        QFETCH(bool, read);
        QString tag = QStringLiteral("<z:row");
        for (int i = 0; i < attributes; ++i)
            tag += QStringLiteral(" a%1=''").arg(i);
        tag += QStringLiteral("/>");
        QString error;
        const QString columns = QStringLiteral("<s:AttributeType name='word'/>");
        const QString text = rowset(columns, QStringLiteral("<z:row word='a'/>") + before + tag);
        QCOMPARE(bool(XML2Vnt(text, &error)), read);
        if (!read)
            QCOMPARE(error, QStringLiteral("An error occurred in XML2Vnt: \r\na tag has more than 512 attributes"));
        Recordset one;
        one.addColumn({QStringLiteral("word"), QString(), QStringLiteral("string")});
        one.addRow({QStringLiteral("a")});
        const PiecesRead pieces =
            readInPieces(soapAnswer(one).replace("<soap:Body>",
                                                 "<soap:Body>" + before.toUtf8() + tag.toUtf8().replace("z:row", "a")),
                         4096);
        QCOMPARE(pieces.ok, read);
        if (!read)
            QVERIFY2(pieces.error.startsWith(QLatin1String("Failed to load the response text: ")),
                     qPrintable(pieces.error.left(200)));
    }

    void aCommentHoldingATagShapeOfTooManyAttributesIsRefused()
    {
        QString shape = QStringLiteral("<a");
        for (int i = 0; i <= XmlGuard::kMaxAttributes; ++i)
            shape += QStringLiteral(" a%1=''").arg(i);
        QString error;
        QVERIFY(!XML2Vnt(rowset(QStringLiteral("<s:AttributeType name='word'/>"),
                                QStringLiteral("<!--") + shape + QStringLiteral("-->")),
                         &error));
        QCOMPARE(error, QStringLiteral("An error occurred in XML2Vnt: \r\na tag has more than 512 attributes"));
    }

    void getDataResult()
    {
        const QString answer = QStringLiteral(
            "<?xml version='1.0'?><soap:Envelope xmlns:soap='http://schemas.xmlsoap.org/soap/envelope/'><soap:Body>"
            "<GetDataResponse xmlns='http://tempuri.org/'><GetDataResult>first &lt;a/&gt;</GetDataResult>"
            "<GetDataResult>second</GetDataResult></GetDataResponse></soap:Body></soap:Envelope>");
        QCOMPARE(ReadGetDataResult(answer).value_or(QString()), QStringLiteral("first <a/>"));

        QString error;
        QVERIFY(!ReadGetDataResult(QStringLiteral("<html>Bad gateway"), &error));
        QCOMPARE(error, QStringLiteral("Failed to load the response text: \r\n<html>Bad gateway"));
        QVERIFY(!ReadGetDataResult(QString(), &error));

        const QString fault = QStringLiteral(
            "<soap:Envelope xmlns:soap='http://schemas.xmlsoap.org/soap/envelope/'><soap:Body><soap:Fault>"
            "<faultcode>soap:Client</faultcode><faultstring>not "
            "run</faultstring></soap:Fault></soap:Body></soap:Envelope>");
        QVERIFY(!ReadGetDataResult(fault, &error));
        QVERIFY(error.endsWith(QLatin1String("not run")));
        QCOMPARE(soapFaultText(fault), QStringLiteral("not run"));
    }
};

int main(int argc, char** argv)
{
    // A zone whose clocks skip an hour in spring and repeat one in autumn,
    // whatever the machine's: nothing read may depend on it.
    qputenv("TZ", "Europe/Stockholm");
    tzset();
    return testsupport::runQtTest<TestRowset>(argc, argv);
}
#include "rowset_test.moc"
