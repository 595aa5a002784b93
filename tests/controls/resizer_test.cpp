#include "controls/resizer/ResizeTag.h"
#include "controls/resizer/Resizer.h"
#include "support/HeadlessTestMain.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace controls;
using namespace controls::resizer;

namespace {

// A form as a designer leaves it: controls at fixed places, a resizer on it.
// Sizes in pixels; 15 twips to a pixel offscreen.
struct Form {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("OK"), &window);
    QLabel* label = new QLabel(QStringLiteral("Name"), &window);
    QFrame* frame = new QFrame(&window);
    QLabel* inner = new QLabel(QStringLiteral("in"), frame);
    Resizer* resizer = new Resizer(&window);

    Form()
    {
        window.resize(280, 200);
        button->setGeometry(8, 16, 67, 20);
        QFont font = button->font();
        font.setPointSizeF(8);
        button->setFont(font);
        label->setGeometry(100, 100, 40, 10);
        frame->setGeometry(140, 40, 100, 100);
        inner->setGeometry(10, 20, 30, 10);
    }

    // Resize events of a shown window come through the window system.
    void resizeTo(int w, int h)
    {
        window.resize(w, h);
        QTRY_COMPARE(window.size(), QSize(w, h));
        QCoreApplication::processEvents();
    }
};

} // namespace

class ResizerTest : public QObject {
    Q_OBJECT

private slots:
    void parseTag_data();
    void parseTag();
    void persistence();
    void firstResizeCapturesThenScales();
    void tagsRemovedAndAddedControls();
    void keepRatioAndFonts();
    void unboundOrUncapturedChangesNothing();
};

void ResizerTest::parseTag_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("scaled"); // L T W H
    QTest::newRow("empty") << ""
                           << "LTWH";
    QTest::newRow("other text") << "note: keep"
                                << "LTWH";
    QTest::newRow("prefix alone") << "ZVBRESIZE"
                                  << "";
    QTest::newRow("YYNN") << "ZVBRESIZEYYNN"
                          << "LT";
    QTest::newRow("lower prefix NNYY") << "zvbresizeNNYY"
                                       << "WH";
    QTest::newRow("lower y") << "ZVBRESIZEyyyy"
                             << "";
    QTest::newRow("one Y") << "ZVBRESIZEY"
                           << "L";
    QTest::newRow("extra ignored") << "ZvbResizeNYNYtrailing"
                                   << "TH";
}

void ResizerTest::parseTag()
{
    QFETCH(QString, tag);
    QFETCH(QString, scaled);
    const ResizeFlags flags = ParseResizeTag(tag);
    QString got;
    if (flags.left)
        got += u'L';
    if (flags.top)
        got += u'T';
    if (flags.width)
        got += u'W';
    if (flags.height)
        got += u'H';
    QCOMPARE(got, scaled);
}

void ResizerTest::persistence()
{
    QWidget form;
    Resizer resizer(&form);
    PropertyBag bag;
    resizer.writeProperties(bag);
    QVERIFY(bag.isEmpty());
    resizer.letKeepRatio(true);
    resizer.writeProperties(bag);
    QCOMPARE(bag.keys(), QStringList({"KeepRatio"}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("resizer.bag"));
    QVERIFY(bag.save(path).ok());
    auto loaded = PropertyBag::load(path);
    QVERIFY(loaded.ok());
    PropertyBag stored = loaded.value();
    stored.write(QStringLiteral("RESIZEFONT"), true, false);
    Resizer copy(&form);
    QVERIFY(copy.readProperties(stored).ok());
    QCOMPARE(copy.KeepRatio(), true);
    QCOMPARE(copy.ResizeFont(), true);
    QCOMPARE(copy.parentForm(), &form);

    PropertyBag bad;
    bad.write(QStringLiteral("keepratio"), QStringLiteral("maybe"), QString());
    Resizer other(&form);
    QCOMPARE(other.readProperties(bad).code(), ErrorCode::TypeMismatch);
}

void ResizerTest::firstResizeCapturesThenScales()
{
    Form form;
    QVERIFY(form.resizer->readProperties(PropertyBag()).ok());
    form.resizer->letResizeFont(true);
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QVERIFY(form.resizer->recordCount() >= 5);
    QCOMPARE(form.button->geometry(), QRect(8, 16, 67, 20)); // captured, not moved

    // 4200 x 3000 twips to 8400 x 4500: x ratio 2, y ratio 1.5, fonts 1.5.
    form.resizeTo(560, 300);
    QCOMPARE(form.button->geometry(), QRect(16, 24, 134, 30));
    QCOMPARE(form.button->font().pointSizeF(), 12.0);
    QCOMPARE(form.frame->geometry(), QRect(280, 60, 200, 150));
    QCOMPARE(form.inner->geometry(), QRect(20, 30, 60, 15)); // within its scaled container
    QCOMPARE(form.resizer->size(), QSize(32, 32));

    // Back to the captured size: every control is where it started.
    form.resizeTo(280, 200);
    QCOMPARE(form.button->geometry(), QRect(8, 16, 67, 20));
    QCOMPARE(form.button->font().pointSizeF(), 8.0);
    QCOMPARE(form.label->geometry(), QRect(100, 100, 40, 10));
}

void ResizerTest::tagsRemovedAndAddedControls()
{
    Form form;
    QVERIFY(form.resizer->readProperties(PropertyBag()).ok());
    form.button->setProperty("Tag", QStringLiteral("ZVBRESIZEYYNN"));
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));

    delete form.label;
    auto* late = new QLabel(QStringLiteral("late"), &form.window);
    late->setGeometry(4, 4, 10, 10);
    form.resizeTo(560, 400);
    QCOMPARE(form.button->geometry(), QRect(16, 32, 67, 20)); // only its place scaled
    QCOMPARE(late->geometry(), QRect(4, 4, 10, 10));

    // A tag changed after the capture counts from the next rescale; a
    // rebuild takes the current layout as the new reference.
    form.button->setProperty("Tag", QStringLiteral("zvbresizeNNYY"));
    form.resizer->Rebuild();
    form.resizeTo(280, 200);
    QCOMPARE(form.button->geometry(), QRect(16, 32, 34, 10));
    QCOMPARE(late->geometry(), QRect(2, 2, 5, 5));
}

void ResizerTest::keepRatioAndFonts()
{
    Form form;
    form.window.resize(400, 300); // 6000 x 4500 twips when it loads
    QVERIFY(form.resizer->readProperties(PropertyBag()).ok());
    form.resizer->letKeepRatio(true);
    form.resizer->letResizeFont(true);
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    const QRect outer = form.window.frameGeometry(); // the outer size counts
    QCOMPARE(form.resizer->aspectRatio(), float(outer.height()) / float(outer.width()));

    // Dragged wider only: the height follows; the fonts follow the smaller ratio.
    form.window.resize(600, 300);
    QTRY_COMPARE(form.window.size(), QSize(600, 450));
    QCOMPARE(form.button->font().pointSizeF(), 12.0);
    form.window.resize(600, 200); // the bottom edge alone snaps back
    QTRY_COMPARE(form.window.size(), QSize(600, 450));

    // A resizer that never saw its form load takes no ratio and leaves the
    // height alone.
    QWidget other;
    other.resize(300, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    auto* late = new Resizer(&other);
    late->letKeepRatio(true);
    late->Rebuild();
    QCOMPARE(late->parentForm(), &other);
    other.resize(400, 100);
    QTRY_COMPARE(other.size(), QSize(400, 100));
    late->Refresh();
    QCOMPARE(other.size(), QSize(400, 100));
}

void ResizerTest::unboundOrUncapturedChangesNothing()
{
    QWidget form;
    auto* holder = new QFrame(&form);
    auto* inFrame = new Resizer(holder); // its parent is no form
    auto* child = new QLabel(QStringLiteral("x"), holder);
    child->setGeometry(1, 2, 3, 4);
    inFrame->Rebuild();
    QCOMPARE(inFrame->parentForm(), nullptr);
    QCOMPARE(inFrame->recordCount(), 0);
    inFrame->Refresh();
    QCOMPARE(child->geometry(), QRect(1, 2, 3, 4));

    auto* onForm = new Resizer(&form);
    QVERIFY(onForm->readProperties(PropertyBag()).ok());
    onForm->Refresh(); // nothing captured yet
    QCOMPARE(holder->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(child->geometry(), QRect(1, 2, 3, 4));
}

int main(int argc, char** argv)
{
    return testsupport::runHeadless<ResizerTest>(argc, argv);
}
#include "resizer_test.moc"
