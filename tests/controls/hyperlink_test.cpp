/*
 * Tests a hyperlink control that shows its caption in a LinkLabel. The checks cover saving and
 * loading through a PropertyBag (only values that differ from the stored defaults are written,
 * keys are read without regard to case, and a read stops at the first bad value), setters that
 * refuse bad values, the control's size following the label while AutoSize is on, the order of
 * mouse events and the open, which addresses get opened, the disabled state, and a hover that a 50
 * ms timer ends. A RecordingOpener replaces the desktop opener, so opens are logged instead of
 * performed. It can share one log list with signal handlers, which lets a test check the relative
 * order of signals and opens. Each slot whose name ends in _data supplies rows for the slot of the
 * same name without that ending, and main runs every slot headless.
 */
#include "controls/hyperlink/Hyperlink.h"
#include "controls/hyperlink/LinkLabel.h"
#include "controls/hyperlink/LinkOpener.h"
#include "support/HeadlessTestMain.h"

#include <QApplication>
#include <QCursor>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace controls;
using namespace controls::hyperlink;

namespace {

// Stands in for the desktop: records what would have been opened and when.
struct RecordingOpener : LinkOpener {
    // Optional list shared with the test's signal handlers. It is null where only the opened
    // addresses matter, which is why open() tests it before appending.
    QStringList* log;
    // Every address handed to open(), in call order. Tests compare these against QUrl values built
    // from the same text.
    QList<QUrl> opened;
    explicit RecordingOpener(QStringList* l) : log(l) {}
    // Records the address and reports success on every call, so no real browser or mail program
    // starts.
    bool open(const QUrl& address) override
    {
        opened << address;
        if (log)
            *log << QStringLiteral("open");
        return true;
    }
};

} // namespace

// A QtTest object whose private slots each run as one test case.
class HyperlinkTest : public QObject {
    Q_OBJECT

private slots:
    void newInstanceStoresOnlyWhatDiffers();
    void roundTripThroughFile();
    void readsKeysWithoutCaseAndDefaultsForAbsentOnes();
    void badStoredValueStopsAtThatKey();
    void targetIsTrimmedOfSpacesOnly_data();
    void targetIsTrimmedOfSpacesOnly();
    void refusedWritesChangeNothing_data();
    void refusedWritesChangeNothing();
    void sizeFollowsLabel();
    void onlyLayoutWritersRefit_data();
    void onlyLayoutWritersRefit();
    void clickOrderAndPointer();
    void onlyWebAndMailAddressesOpen_data();
    void onlyWebAndMailAddressesOpen();
    void disabledLabelRaisesNothing();
    void hoverStartsOnceAndEndsAtTick();
};

// After initProperties, HyperLink and HoverColor hold the same values as the stored defaults, so
// only Font and ForeColor are written. For ForeColor, 0xFF0000 from initProperties differs from
// the stored default 0x404040.
void HyperlinkTest::newInstanceStoresOnlyWhatDiffers()
{
    QWidget host;
    Hyperlink link(&host);
    link.initProperties();
    QCOMPARE(link.HyperLink(), Hyperlink::kDefaultAddress);
    QCOMPARE(link.HoverColor(), 255u);
    QCOMPARE(link.ForeColor(), 0xFF0000u);

    PropertyBag bag;
    link.writeProperties(bag);
    QCOMPARE(bag.keys(), QStringList({"Font", "ForeColor"}));

    // Everything at its stored default: nothing is written at all.
    Hyperlink plain(&host);
    // Reading an empty bag puts every checked property at its stored default: ForeColor becomes
    // 0x404040, and Font becomes the host's font.
    QVERIFY(plain.readProperties(PropertyBag()).ok());
    PropertyBag empty;
    plain.writeProperties(empty);
    QVERIFY(empty.isEmpty());
    QCOMPARE(plain.ForeColor(), 0x404040u);
    QCOMPARE(plain.Font(), host.font());
}

// Every property is moved off its default, so all twelve names are written. The bag then goes
// through a real file in a temporary directory before a fresh control reads it back.
void HyperlinkTest::roundTripThroughFile()
{
    QWidget host;
    Hyperlink source(&host);
    source.initProperties();
    source.letCaption(QStringLiteral("汉字 help"));
    source.letHyperLink(QStringLiteral("mailto:teacher@example.org"));
    source.letBackColor(0x8000000Fu);
    source.letForeColor(0x00123456u);
    source.letHoverColor(0x80000012u);
    source.letAutoToolTip(false);
    QVERIFY(source.letAlignment(2).ok());
    QVERIFY(source.letBorderStyle(1).ok());
    QVERIFY(source.letAppearance(0).ok());
    source.letAutoSize(false);
    source.letEnabled(false);
    QFont font(QStringLiteral("Serif"), 9);
    font.setItalic(true);
    source.letFont(font);

    PropertyBag bag;
    source.writeProperties(bag);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("link.bag"));
    QVERIFY(bag.save(path).ok());
    const auto loaded = PropertyBag::load(path);
    QVERIFY(loaded.ok());

    Hyperlink copy(&host);
    QVERIFY(copy.readProperties(loaded.value()).ok());
    // Both controls are read by name through the Qt property system, so each name must be a
    // property that both controls expose.
    for (const char* name : {"Enabled", "Font", "HyperLink", "Caption", "Alignment", "AutoSize", "HoverColor",
                             "Appearance", "BorderStyle", "ForeColor", "BackColor", "AutoToolTip"})
        QCOMPARE(copy.property(name), source.property(name));
}

// Keys are written in lower case and values as text. For example, "16711680" is decimal for
// 0xFF0000. HoverColor and BackColor are absent, so they come back as their stored defaults, 255
// and 0x8000000F.
void HyperlinkTest::readsKeysWithoutCaseAndDefaultsForAbsentOnes()
{
    PropertyBag bag;
    bag.write(QStringLiteral("caption"), QStringLiteral("Mail us"), QString());
    bag.write(QStringLiteral("hyperlink"), QStringLiteral("  http://a.example/  "), QString());
    bag.write(QStringLiteral("forecolor"), QStringLiteral("16711680"), QString());
    bag.write(QStringLiteral("autotooltip"), QStringLiteral("False"), QString());

    QWidget host;
    Hyperlink link(&host);
    QSignalSpy notes(&link, &Hyperlink::propertyChanged);
    QSignalSpy changes(&link, &Hyperlink::Change);
    QVERIFY(link.readProperties(bag).ok());
    QCOMPARE(link.Caption(), QStringLiteral("Mail us"));
    // Unlike letHyperLink, which trims spaces from the address, a read keeps the stored text
    // exactly as it was.
    QCOMPARE(link.HyperLink(), QStringLiteral("  http://a.example/  ")); // stored text is not trimmed
    QCOMPARE(link.ForeColor(), 0xFF0000u);
    QCOMPARE(link.AutoToolTip(), false);
    QCOMPARE(link.HoverColor(), 255u);
    QCOMPARE(link.BackColor(), 0x8000000Fu);
    // A read raises no per-property propertyChanged notes but exactly one Change for the whole
    // load.
    QCOMPARE(notes.count(), 0);
    QCOMPARE(changes.count(), 1);

    // An empty stored target differs from the default and stays empty.
    PropertyBag cleared;
    link.letHyperLink(QString());
    link.writeProperties(cleared);
    // The key is looked up in upper case. An empty address differs from the default, so it is
    // written and must survive the round trip as empty.
    QVERIFY(cleared.contains(QStringLiteral("HYPERLINK")));
    Hyperlink again(&host);
    QVERIFY(again.readProperties(cleared).ok());
    QCOMPARE(again.HyperLink(), QString());
}

// Keys are read in a fixed order. Caption comes before the bad Alignment, so it is applied.
// HoverColor comes after it, so it stays at the constructed value 0 instead of taking its stored
// default 255, and HyperLink stays empty.
void HyperlinkTest::badStoredValueStopsAtThatKey()
{
    PropertyBag bag;
    bag.write(QStringLiteral("Caption"), QStringLiteral("Read"), QString());
    bag.write(QStringLiteral("Alignment"), QStringLiteral("middle"), QString());
    bag.write(QStringLiteral("HoverColor"), QStringLiteral("12"), QString());

    QWidget host;
    Hyperlink link(&host);
    const Status status = link.readProperties(bag);
    QCOMPARE(status.code(), ErrorCode::TypeMismatch);
    QCOMPARE(link.Caption(), QStringLiteral("Read"));
    QCOMPARE(link.HoverColor(), 0u);
    QCOMPARE(link.HyperLink(), QString());

    PropertyBag wide;
    wide.write(QStringLiteral("Appearance"), QStringLiteral("70000"), QString());
    // 70000 is refused as too large for the stored integer. That is a different error from a value
    // such as 3, which fits but is not an allowed choice.
    QCOMPARE(link.readProperties(wide).code(), ErrorCode::Overflow);

    // Stopped at "BackColor": the text colour read before it is shown, not
    // only held.
    PropertyBag late;
    // 65280 is 0x00FF00. Because ForeColor is read before BackColor fails, the label's palette
    // already shows pure green.
    late.write(QStringLiteral("forecolor"), QStringLiteral("65280"), QString());
    late.write(QStringLiteral("backcolor"), QStringLiteral("grey"), QString());
    Hyperlink green(&host);
    QCOMPARE(green.readProperties(late).code(), ErrorCode::TypeMismatch);
    QCOMPARE(green.ForeColor(), 0x00FF00u);
    QCOMPARE(green.label()->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    // BackColor keeps the value the control was built with, because the failed read assigned
    // nothing to it.
    QCOMPARE(green.BackColor(), 0x8000000Fu);
}

// Only the space character is trimmed. Tabs and newlines stay, and an address of nothing but
// spaces becomes empty.
void HyperlinkTest::targetIsTrimmedOfSpacesOnly_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("held");
    QTest::newRow("spaces") << "  http://x.example/a b  "
                            << "http://x.example/a b";
    QTest::newRow("only spaces") << "    "
                                 << "";
    QTest::newRow("tab and newline stay") << "\thttp://x.example/\n"
                                          << "\thttp://x.example/\n";
}

void HyperlinkTest::targetIsTrimmedOfSpacesOnly()
{
    QFETCH(QString, given);
    QFETCH(QString, held);
    Hyperlink link;
    QSignalSpy notes(&link, &Hyperlink::propertyChanged);
    link.letHyperLink(given);
    QCOMPARE(link.HyperLink(), held);
    // Each call raises exactly one propertyChanged naming HyperLink, including the call that ends
    // with an empty address.
    QCOMPARE(notes.count(), 1);
    QCOMPARE(notes.at(0).at(0).toString(), QStringLiteral("HyperLink"));
}

// Rows pair an out-of-range integer (Overflow) with in-range integers that are not allowed choices
// (InvalidPropertyValue).
void HyperlinkTest::refusedWritesChangeNothing_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("value");
    QTest::addColumn<ErrorCode>("error");
    QTest::newRow("alignment overflow") << "Alignment" << 70000 << ErrorCode::Overflow;
    QTest::newRow("alignment 3") << "Alignment" << 3 << ErrorCode::InvalidPropertyValue;
    QTest::newRow("alignment -1") << "Alignment" << -1 << ErrorCode::InvalidPropertyValue;
    QTest::newRow("appearance 2") << "Appearance" << 2 << ErrorCode::InvalidPropertyValue;
    QTest::newRow("border overflow") << "BorderStyle" << -40000 << ErrorCode::Overflow;
}

void HyperlinkTest::refusedWritesChangeNothing()
{
    QFETCH(QString, property);
    QFETCH(int, value);
    QFETCH(ErrorCode, error);
    Hyperlink link;
    // The value is read by property name so that one check covers all three setters.
    const QVariant before = link.property(property.toLatin1());
    const QSize size = link.size();
    QSignalSpy notes(&link, &Hyperlink::propertyChanged);
    Status status;
    if (property == u"Alignment")
        status = link.letAlignment(value);
    else if (property == u"Appearance")
        status = link.letAppearance(value);
    else
        status = link.letBorderStyle(value);
    QCOMPARE(status.code(), error);
    QCOMPARE(link.property(property.toLatin1()), before);
    // A refused write must not refit the control either. Size and notification count are compared
    // with their values from before the call.
    QCOMPARE(link.size(), size);
    QCOMPARE(notes.count(), 0);
}

void HyperlinkTest::sizeFollowsLabel()
{
    QWidget host;
    Hyperlink link(&host);
    // The host is shown so that the label has a laid-out size to compare against.
    host.show();
    QCOMPARE(link.size(), link.label()->size());

    // The host sees the new size when Change arrives.
    QSize seenAtChange;
    // The handler runs inside letCaption. Matching the final size shows that the refit happens
    // before Change is raised.
    connect(&link, &Hyperlink::Change, &link, [&] { seenAtChange = link.size(); });
    const int before = link.width();
    link.letCaption(QStringLiteral("A much longer caption than before"));
    QVERIFY(link.width() > before);
    QCOMPARE(seenAtChange, link.size());
    QCOMPARE(link.size(), link.label()->sizeHint());

    // A size set by the host snaps back to the label's.
    link.resize(400, 200);
    QCOMPARE(link.size(), link.label()->size());
    const QSize fitted = link.size();
    // A fixed single border makes the label wider than the borderless fit.
    QVERIFY(link.letBorderStyle(vbFixedSingle).ok());
    QVERIFY(link.width() > fitted.width());

    // Without AutoSize the label fills the control whatever its caption.
    link.letAutoSize(false);
    link.resize(300, 90);
    QCOMPARE(link.label()->size(), QSize(300, 90));
    link.letCaption(QStringLiteral("x"));
    QCOMPARE(link.size(), QSize(300, 90));
    QCOMPARE(link.label()->size(), QSize(300, 90));
}

// Rows split the properties into those that affect layout (refits is true) and those that only
// change colour, state or address.
void HyperlinkTest::onlyLayoutWritersRefit_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("refits");
    QTest::newRow("Caption") << "Caption" << QVariant(QStringLiteral("Next")) << true;
    QTest::newRow("Font") << "Font" << QVariant(QFont(QStringLiteral("Serif"), 20)) << true;
    QTest::newRow("Alignment") << "Alignment" << QVariant(1) << true;
    QTest::newRow("AutoSize") << "AutoSize" << QVariant(true) << true;
    QTest::newRow("Appearance") << "Appearance" << QVariant(0) << true;
    QTest::newRow("BorderStyle") << "BorderStyle" << QVariant(1) << true;
    QTest::newRow("Enabled") << "Enabled" << QVariant(false) << false;
    QTest::newRow("ForeColor") << "ForeColor" << QVariant(7u) << false;
    QTest::newRow("BackColor") << "BackColor" << QVariant(7u) << false;
    QTest::newRow("HoverColor") << "HoverColor" << QVariant(7u) << false;
    QTest::newRow("HyperLink") << "HyperLink" << QVariant(QStringLiteral("http://a.example/")) << false;
    QTest::newRow("AutoToolTip") << "AutoToolTip" << QVariant(false) << false;
}

void HyperlinkTest::onlyLayoutWritersRefit()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(bool, refits);
    Hyperlink link;
    link.show();
    const QSize before = link.size();
    // The label is set to 5x5 so that any refit visibly moves the control to that size, while a
    // property that does not refit leaves the control at its earlier size.
    link.label()->resize(5, 5); // out of step, so that a re-fit shows
    QSignalSpy notes(&link, &Hyperlink::propertyChanged);
    // Each write through setProperty must raise exactly one propertyChanged carrying that
    // property's name.
    QVERIFY(link.setProperty(property.toLatin1(), value));
    QCOMPARE(notes.count(), 1);
    QCOMPARE(notes.at(0).at(0).toString(), property);
    if (refits)
        QCOMPARE(link.size(), link.label()->size());
    else
        QCOMPARE(link.size(), before);
}

void HyperlinkTest::clickOrderAndPointer()
{
    QWidget host;
    Hyperlink link(&host);
    link.initProperties();
    QStringList log;
    auto opener = std::make_shared<RecordingOpener>(&log);
    link.setLinkOpener(opener);
    connect(&link, &Hyperlink::MouseDown, &link,
            [&](int b, int, float x, float y) { log << QStringLiteral("down %1 %2 %3").arg(b).arg(x).arg(y); });
    connect(&link, &Hyperlink::MouseUp, &link,
            [&](int b, int s, float, float) { log << QStringLiteral("up %1 %2").arg(b).arg(s); });
    connect(&link, &Hyperlink::Click, &link, [&] {
        const QCursor* pointer = QGuiApplication::overrideCursor();
        log << (pointer ? QStringLiteral("click %1").arg(pointer->shape()) : QStringLiteral("click"));
    });
    host.show();

    // A pointer the host had set is still set afterwards.
    QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    QTest::mousePress(link.label(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 4));
    QTest::mouseRelease(link.label(), Qt::LeftButton, Qt::ShiftModifier, QPoint(2, 4));
    // The expected order is MouseDown, then MouseUp, then the open, then Click.
    QCOMPARE(log,
             QStringList({"down 1 30 60", "up 1 1", "open", QStringLiteral("click %1").arg(Qt::PointingHandCursor)}));
    QCOMPARE(opener->opened, QList<QUrl>{QUrl(Hyperlink::kDefaultAddress)});
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    QGuiApplication::restoreOverrideCursor();

    // An empty target raises Click only; a right button never clicks.
    log.clear();
    // With an empty address, a left click raises Click without opening anything, and a right click
    // raises no Click at all.
    link.letHyperLink(QString());
    QTest::mouseClick(link.label(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::mouseClick(link.label(), Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    // Only Click entries contain "click". The down and up entries do not, so the filter counts
    // Click signals.
    QCOMPARE(log.filter(QStringLiteral("click")).size(), 1);
    QCOMPARE(log.count(QStringLiteral("open")), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Only http and https addresses with a host (scheme in any case) and mailto addresses with
// something after the colon are opened. Every other scheme and every bare path is refused, yet
// Click is still raised.
void HyperlinkTest::onlyWebAndMailAddressesOpen_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://example.org/汉字?q=学" << true;
    QTest::newRow("http upper scheme") << "HTTP://example.org/" << true;
    QTest::newRow("mailto") << "mailto:laoshi@example.org" << true;
    QTest::newRow("space in path") << "https://example.org/a b" << true;
    QTest::newRow("bare mailto") << "mailto:" << false;
    QTest::newRow("no scheme") << "www.example.org" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("path") << "/usr/bin/xterm" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("ftp") << "ftp://example.org/" << false;
    QTest::newRow("no host") << "http://" << false;
}

void HyperlinkTest::onlyWebAndMailAddressesOpen()
{
    QFETCH(QString, target);
    QFETCH(bool, opened);
    Hyperlink link;
    auto opener = std::make_shared<RecordingOpener>(nullptr);
    link.setLinkOpener(opener);
    link.letHyperLink(target);
    QSignalSpy clicks(&link, &Hyperlink::Click);
    link.show();
    QTest::mouseClick(link.label(), Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(opener->opened.size(), opened ? 1 : 0);
    // The address must equal QUrl(target) and its text must hold no '%'. This shows that Chinese
    // characters and spaces reach the opener as Unicode, not percent-escaped.
    if (opened) { // passed on as Unicode, not squeezed through a code page
        QCOMPARE(opener->opened.first(), QUrl(target));
        QVERIFY(!opener->opened.first().toString().contains(u'%'));
    }
}

void HyperlinkTest::disabledLabelRaisesNothing()
{
    Hyperlink link;
    link.initProperties();
    auto opener = std::make_shared<RecordingOpener>(nullptr);
    link.setLinkOpener(opener);
    link.letEnabled(false);
    // letEnabled changes the control's Enabled property only. The QWidget itself stays enabled, so
    // the label still gets mouse events and must ignore them.
    QVERIFY(link.isEnabled()); // the control's own surface stays enabled
    QSignalSpy clicks(&link, &Hyperlink::Click);
    QSignalSpy downs(&link, &Hyperlink::MouseDown);
    QSignalSpy moves(&link, &Hyperlink::MouseMove);
    link.show();
    QTest::mouseMove(link.label(), QPoint(3, 3));
    QTest::mouseClick(link.label(), Qt::LeftButton);
    // The sum is zero only if none of the three signals fired.
    QCOMPARE(clicks.count() + downs.count() + moves.count(), 0);
    QVERIFY(!link.isHovering());
    QVERIFY(opener->opened.isEmpty());
}

void HyperlinkTest::hoverStartsOnceAndEndsAtTick()
{
    QWidget host;
    host.resize(400, 300);
    Hyperlink link(&host);
    link.move(10, 10);
    link.initProperties();
    link.letHyperLink(QStringLiteral("https://example.org/"));
    link.letForeColor(0x00FF0000u);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // The hover timer is found by its object name and must stay idle until the pointer enters.
    auto* timer = link.findChild<QTimer*>(QStringLiteral("myTimer"));
    QVERIFY(timer);
    QVERIFY(!timer->isActive());

    QSignalSpy moves(&link, &Hyperlink::MouseMove);
    QCursor::setPos(link.label()->mapToGlobal(QPoint(3, 3)));
    QTest::mouseMove(link.label(), QPoint(3, 3));
    QVERIFY(link.isHovering());
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 50);
    // While hovering, ForeColor reads back as the hover colour 255, and the tooltip shows the
    // address because AutoToolTip is on.
    QCOMPARE(link.ForeColor(), 255u);
    QCOMPARE(link.label()->toolTip(), QStringLiteral("https://example.org/"));
    // Each move raises MouseMove, but only the first move starts the timer.
    QCOMPARE(moves.count(), 1);

    // A colour set while hovering shows at once but the saved one comes back.
    link.letForeColor(0x0000FF00u);
    link.letHoverColor(0x00FFFFFFu);
    QTest::mouseMove(link.label(), QPoint(5, 4));
    QCOMPARE(moves.count(), 2);
    QCOMPARE(link.ForeColor(), 0x0000FF00u);

    // Still over the control at the tick: the hover goes on.
    QSignalSpy ticks(timer, &QTimer::timeout);
    // The check waits up to 1000 ms for one 50 ms tick. The pointer is still over the label, so
    // the hover continues.
    QVERIFY(ticks.wait(1000));
    QVERIFY(link.isHovering());

    // Left between two ticks: the next tick ends the hover.
    QCursor::setPos(host.mapToGlobal(QPoint(390, 290)));
    QVERIFY(ticks.wait(1000));
    QVERIFY(!link.isHovering());
    QVERIFY(!timer->isActive());
    QCOMPARE(link.ForeColor(), 0x00FF0000u);
    QCOMPARE(link.label()->toolTip(), QStringLiteral("https://example.org/"));

    // Without AutoToolTip the next hover shows the host's tooltip text.
    link.letAutoToolTip(false);
    link.setToolTip(QStringLiteral("Open the site"));
    QCursor::setPos(link.label()->mapToGlobal(QPoint(3, 3)));
    QTest::mouseMove(link.label(), QPoint(3, 3));
    QCOMPARE(link.ForeColor(), 0x00FFFFFFu);
    QCOMPARE(link.label()->toolTip(), QStringLiteral("Open the site"));
}

int main(int argc, char** argv)
{
    // Runs every slot of HyperlinkTest without a visible display and returns the combined result.
    return testsupport::runHeadless<HyperlinkTest>(argc, argv);
}
#include "hyperlink_test.moc"
