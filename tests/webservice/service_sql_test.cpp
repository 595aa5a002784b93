/*
 * Tests how the web service's requests are built. ServiceSql::quote turns a string or 64-bit
 * integer into an SQL literal or refuses it with an error. serviceStatement fills fixed statement
 * shapes, and each result is checked against its exact text. protocol::serviceUrl turns a host
 * setting into the service URL or refuses it. Each *_data method lists rows that its partner
 * method fetches by column name, and an empty expected string marks an input that must be refused.
 */
#include "support/QtTestMain.h"
#include "webservice/ServiceProtocol.h"
#include "webservice/ServiceSql.h"
#include "webservice/ServiceStatements.h"

#include <QtTest>

using namespace webservice;

class TestServiceSql : public QObject {
    Q_OBJECT
private slots:
    void quoting_data()
    {
        QTest::addColumn<QVariant>("value");
        // An empty expectation cannot clash with a real result, because even the empty string
        // quotes to two quote marks.
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("plain") << QVariant(QStringLiteral("apple")) << QStringLiteral("'apple'");
        QTest::newRow("empty") << QVariant(QString()) << QStringLiteral("''");
        // Every single quote is doubled inside the outer pair: it's 'x' has three quotes, so the
        // literal carries six plus the two around it.
        QTest::newRow("quotes doubled") << QVariant(QStringLiteral("it's 'x'")) << QStringLiteral("'it''s ''x'''");
        // Because its quote is doubled, the whole text stays inside one literal, and the semicolon
        // and comment marker are plain characters.
        QTest::newRow("injection stays one value") << QVariant(QStringLiteral("x'); delete from missingwords; --"))
                                                   << QStringLiteral("'x''); delete from missingwords; --'");
        QTest::newRow("chinese and astral") << QVariant(QStringLiteral("阿 𠀀")) << QStringLiteral("'阿 𠀀'");
        // Control characters and lone surrogates are refused rather than escaped.
        QTest::newRow("line feed refused") << QVariant(QStringLiteral("a\nb")) << QString();
        QTest::newRow("carriage return refused") << QVariant(QStringLiteral("a\rb")) << QString();
        QTest::newRow("NUL refused") << QVariant(QString(QChar(0))) << QString();
        QTest::newRow("C1 control refused") << QVariant(QString(QChar(0x85))) << QString();
        QTest::newRow("lone surrogate refused") << QVariant(QString(QChar(0xd800))) << QString();
        // Integers are written bare, sign included, with no quotes.
        QTest::newRow("number") << QVariant(qint64(42)) << QStringLiteral("42");
        QTest::newRow("negative number") << QVariant(qint64(-27073)) << QStringLiteral("-27073");
    }
    void quoting()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        // Only a LongLong variant takes the integer path. Every other row, the empty one included,
        // is passed as a string.
        const ServiceSql::Value v = value.typeId() == QMetaType::LongLong ? ServiceSql::Value(value.toLongLong())
                                                                          : ServiceSql::Value(value.toString());
        QString error;
        const std::optional<QString> quoted = ServiceSql::quote(v, &error);
        // A refusal must give both no result and a non-empty error text.
        if (expected.isEmpty()) {
            QVERIFY(!quoted);
            QVERIFY(!error.isEmpty());
        } else {
            // value_or makes a refusal show as "<refused>" in the failure message instead of
            // reading an empty optional.
            QCOMPARE(quoted.value_or(QStringLiteral("<refused>")), expected);
        }
    }

    void statements()
    {
        // The texts the windows send, byte for byte.
        QCOMPARE(serviceStatement(Shape::MissingWordInsert, {QStringLiteral("apple")})->text(),
                 QStringLiteral("insert into missingwords(word) values('apple')"));
        // The integer follows "=" with no space between them, exactly as the statement text has
        // it.
        QCOMPARE(serviceStatement(Shape::NewWordTranslations, {qint64(7)})->text(),
                 QStringLiteral("SELECT transls from newtransl where chinaid =7"));
        // String values are quoted with their inner quotes doubled, and the trailing integer stays
        // bare.
        QCOMPARE(
            serviceStatement(Shape::AnimationUpload, {QStringLiteral("2024-05-01"), QStringLiteral("O'Neil"),
                                                      QStringLiteral("2024-05-01 10:11:12"),
                                                      QStringLiteral("<p VALUE ='#1PR:1,2;'>"), qint64(-27073)})
                ->text(),
            QStringLiteral("update chinese set taken ='2024-05-01', madeby ='O''Neil', uploaded ='2024-05-01 10:11:12' "
                           ",strokes='<p VALUE =''#1PR:1,2;''>' where nummer =-27073"));
        QCOMPARE(
            serviceStatement(Shape::CharacterInfo, {qint64(-1234)})->text(),
            QStringLiteral("SELECT  top 1 * from chinese,transl,pinyin where chinese.chineseid=pinyin.chineseid and "
                           "transl.chineseid=chinese.chineseid and chinese.nummer =-1234"));
        QCOMPARE(serviceStatement(Shape::AnimationTotal, {})->text(),
                 QStringLiteral("SELECT count(*) from chinese where madeby <> ''"));

        QString error;
        // Each of these calls must give no statement: the shape refuses its values, including any
        // text holding a line feed.
        QVERIFY(!serviceStatement(Shape::MissingWordDelete, {QStringLiteral("1 or 1=1")}, &error));
        QVERIFY(!serviceStatement(Shape::NewWordInsert, {QStringLiteral("a")}, &error));
        QVERIFY(!serviceStatement(Shape::MissingWordInsert, {QStringLiteral("two\nlines")}, &error));
        // The template has two placeholders but only one value.
        QVERIFY(!ServiceSql::build(u"a ? b ?", {qint64(1)}, &error));
    }

    void serviceUrl_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("url"); // empty: refused
        // The host may carry a port, and the path /chatt/proceed.asmx is always appended.
        QTest::newRow("address") << "10.0.0.5"
                                 << "http://10.0.0.5/chatt/proceed.asmx";
        QTest::newRow("with port") << "127.0.0.1:8080"
                                   << "http://127.0.0.1:8080/chatt/proceed.asmx";
        // Blanks around the name are trimmed before the URL is built.
        QTest::newRow("name, blanks trimmed") << " chat.example.org "
                                              << "http://chat.example.org/chatt/proceed.asmx";
        QTest::newRow("ipv6") << "[::1]:8080"
                              << "http://[::1]:8080/chatt/proceed.asmx";
        QTest::newRow("empty") << ""
                               << "";
        // Anything beyond a host and port is refused, whether a path, a query, a fragment or user
        // info.
        QTest::newRow("path") << "evil.org/x"
                              << "";
        QTest::newRow("query") << "evil.org?x=1"
                               << "";
        QTest::newRow("fragment") << "evil.org#x"
                                  << "";
        QTest::newRow("user") << "me@evil.org"
                              << "";
        QTest::newRow("blank inside") << "a b"
                                      << "";
        // 99999 lies outside the 0–65535 port range.
        QTest::newRow("bad port") << "host:99999"
                                  << "";
        QTest::newRow("port only") << ":80"
                                   << "";
    }
    void serviceUrl()
    {
        QFETCH(QString, host);
        QFETCH(QString, url);
        QString error;
        const std::optional<QUrl> built = protocol::serviceUrl(host, &error);
        if (url.isEmpty()) {
            // On a wrong success, the message shows the URL that was built.
            QVERIFY2(!built, qPrintable(built ? built->toString() : QString()));
            QVERIFY(!error.isEmpty());
        } else {
            QVERIFY2(built, qPrintable(error));
            // FullyEncoded makes the comparison exact to the byte.
            QCOMPARE(built->toString(QUrl::FullyEncoded), url);
        }
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestServiceSql>(argc, argv);
}
#include "service_sql_test.moc"
