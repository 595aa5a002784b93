/*
 * Tests a case-insensitive key and value store that leaves out any value equal to the default
 * given when it is written, saves itself to a text file and loads it back, along with the string
 * conversions it is paired with. Loading, saving and the conversions return a result that carries
 * either a value or a status with an error code. The file tests work in a temporary folder that is
 * removed when it goes out of scope.
 */
#include "controls/propertybag/PropertyBag.h"
#include "support/QtTestMain.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace controls;

class PropertyBagTest : public QObject {
    Q_OBJECT

private slots:
    void keysWithoutCaseAndDefaultsLeftOut();
    void fileRoundTripKeepsAwkwardText();
    void brokenFilesAreRefused();
    void conversions();
};

void PropertyBagTest::keysWithoutCaseAndDefaultsLeftOut()
{
    PropertyBag bag;
    // The second write, under a different case, replaces the value, but the key keeps the spelling
    // it was first stored with, "Caption".
    bag.write(QStringLiteral("Caption"), QStringLiteral("Hello"), QStringLiteral("Tessavo"));
    bag.write(QStringLiteral("CAPTION"), QStringLiteral("Bye"), QStringLiteral("Tessavo"));
    QCOMPARE(bag.keys(), QStringList({"Caption"}));
    QCOMPARE(bag.read(QStringLiteral("caption"), QString()).toString(), QStringLiteral("Bye"));
    QCOMPARE(bag.read(QStringLiteral("missing"), 42).toInt(), 42);

    // Written back at its default, a stored key goes away.
    bag.write(QStringLiteral("caption"), QStringLiteral("Tessavo"), QStringLiteral("Tessavo"));
    QVERIFY(bag.isEmpty());
    bag.write(QStringLiteral("Enabled"), true, true);
    bag.write(QStringLiteral("Font"), QFont(QStringLiteral("Serif"), 10), QFont(QStringLiteral("Serif"), 10));
    QVERIFY(bag.isEmpty());
    // An empty string is stored because it differs from the non-empty default.
    bag.write(QStringLiteral("HyperLink"), QString(), QStringLiteral("https://example.org/"));
    QVERIFY(bag.contains(QStringLiteral("hyperlink"))); // empty differs from the default
}

void PropertyBagTest::fileRoundTripKeepsAwkwardText()
{
    // Each value has something a line-based text file could lose: an equals sign, line breaks,
    // backslashes, edge spaces, non-Latin text, an empty string and a tab. All of them differ from
    // "default", so all are stored.
    const QStringList values = {"a=b", "line\nbreak\r\n", "back\\slash\\n", "  spaces  ", "汉字", "", "\ttab"};
    PropertyBag bag;
    for (int i = 0; i < values.size(); ++i)
        bag.write(QStringLiteral("Key%1").arg(i), values[i], QStringLiteral("default"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bag.txt"));
    QVERIFY(bag.save(path).ok());
    const auto loaded = PropertyBag::load(path);
    QVERIFY(loaded.ok());
    QCOMPARE(loaded.value().keys(), bag.keys());
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(loaded.value().read(QStringLiteral("key%1").arg(i), QString()).toString(), values[i]);
}

void PropertyBagTest::brokenFilesAreRefused()
{
    QTemporaryDir dir;
    QCOMPARE(PropertyBag::load(dir.filePath(QStringLiteral("none"))).status().code(), ErrorCode::FileNotFound);
    // A line without an equals sign, an unknown escape and an empty key each fail with FileAccess.
    // A file that is not there fails with FileNotFound instead.
    const QByteArray broken[] = {"Caption=ok\nno equals sign\n", "Caption=bad escape \\q\n", "=no key\n"};
    for (const QByteArray& text : broken) {
        QFile f(dir.filePath(QStringLiteral("bad")));
        // The same file is reused on each pass, and Truncate drops the text of the previous one.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        QCOMPARE(PropertyBag::load(f.fileName()).status().code(), ErrorCode::FileAccess);
    }
    // Saving where no file can be written reports it and leaves nothing behind.
    PropertyBag bag;
    // The value 1 differs from the default 0, so the bag is not empty and the save really has
    // something to write.
    bag.write(QStringLiteral("A"), 1, 0);
    QVERIFY(!bag.save(dir.filePath(QStringLiteral("no/such/folder/bag"))).ok());
}

void PropertyBagTest::conversions()
{
    QCOMPARE(toInt16(QStringLiteral("-32768")).value(), -32768);
    QCOMPARE(toInt16(QStringLiteral("70000")).status().code(), ErrorCode::Overflow);
    QCOMPARE(toInt16(QStringLiteral("left")).status().code(), ErrorCode::TypeMismatch);
    // Dropping the fraction and rounding half to even both give 2 here, so this check does not
    // tell them apart.
    QCOMPARE(toInt16(QStringLiteral("2.5")).value(), 2);
    // The value -2147483633 is 0x8000000F read as signed. The value 4294967295 is outside qint32
    // but fits in 32 unsigned bits, and it comes back as -1. Only 99999999999 overflows.
    QCOMPARE(toInt32(QStringLiteral("-2147483633")).value(), qint32(0x8000000F));
    QCOMPARE(toInt32(QStringLiteral("4294967295")).value(), -1);
    QCOMPARE(toInt32(QStringLiteral("99999999999")).status().code(), ErrorCode::Overflow);
    QCOMPARE(toBoolean(QStringLiteral("true")).value(), true);
    // Both "true" and -1 read as true, while "yes" is refused.
    QCOMPARE(toBoolean(QStringLiteral("-1")).value(), true);
    QCOMPARE(toBoolean(QStringLiteral("0")).value(), false);
    QCOMPARE(toBoolean(QStringLiteral("yes")).status().code(), ErrorCode::TypeMismatch);
    QCOMPARE(toFont(QStringLiteral("not a font")).status().code(), ErrorCode::TypeMismatch);
    const QFont serif(QStringLiteral("Serif"), 11);
    // The text that QFont::toString produces reads back as an equal font.
    QCOMPARE(toFont(serif.toString()).value(), serif);
    QCOMPARE(toText(QVariant::fromValue(serif)).status().code(), ErrorCode::TypeMismatch);
}

int main(int argc, char** argv)
{
    // QFont is used, so the slots run under a QGuiApplication.
    return testsupport::runQtTest<PropertyBagTest, QGuiApplication>(argc, argv);
}
#include "property_bag_test.moc"
