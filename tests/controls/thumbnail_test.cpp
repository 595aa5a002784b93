/*
 * Tests a thumbnail grid control: its defaults and its persistence through PropertyBag, where its
 * scroll bar, progress bar and grid area sit, the limits and fitting of thumb sizes, where a
 * picture is placed on a thumb, paging through a folder, a load that stops at a broken picture,
 * presses during and after a load, and deletion and index errors. Each test builds its own grid,
 * often with a temporary folder of generated pictures. Sizes given to resize are turned from twips
 * into pixels with px, while every area and size read back from the grid is in twips. ShowThumb
 * loads the folder and returns how many thumbs it shows: -1 when nothing is listed, and 0 when the
 * load is cancelled.
 */
#include "controls/thumbnail/ClickArea.h"
#include "controls/thumbnail/FitPicture.h"
#include "controls/thumbnail/ThumbButton.h"
#include "controls/thumbnail/Thumbnail.h"
#include "support/Controls.h"
#include "support/HeadlessTestMain.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace controls;
using namespace controls::thumbnail;

namespace {

// Sizes are twips; 15 to a pixel on the offscreen screen.
constexpr int px(int twips)
{
    // Integer division. Every size passed below is a multiple of 15, for example 3690 to 246 and
    // 2355 to 157, so nothing is lost.
    return twips / 15;
}

void writePicture(const QString& path, QSize size, QColor colour, const char* format = "BMP")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // A failing QVERIFY here returns only from this helper. The failure is still recorded against
    // the running slot.
    QVERIFY(image.save(path, format));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The QFile destructor closes the file at the end of scope, so the bytes are on disk before
    // any grid reads the folder.
    f.write(bytes);
}

// The grid's own parts, by the names the design gives them.
QScrollBar* scrollBar(const Thumbnail& grid)
{
    return testsupport::control<QScrollBar>(grid, "vsThumb");
}

QProgressBar* progressBar(const Thumbnail& grid)
{
    return testsupport::control<QProgressBar>(grid, "pbThumb");
}

ClickArea* background(const Thumbnail& grid)
{
    return testsupport::control<ClickArea>(grid, "picboxBG");
}

} // namespace

class ThumbnailTest : public QObject {
    Q_OBJECT

private slots:
    void newInstanceAndEmptyBag();
    void roundTripThroughFile();
    void storedValuesAreTakenAsStored();
    void layoutOfParts_data();
    void layoutOfParts();
    void thumbSizeBoundsAndFits();
    void fitPicture_data();
    void fitPicture();
    void pagingAndCaptions();
    void loadsFolderAndStopsAtBrokenPicture();
    void cancelAndPresses();
    void deleteThumbAndIndexErrors();
    void gridTooSmallOrOutOfStepStaysUsable();
};

void ThumbnailTest::newInstanceAndEmptyBag()
{
    QWidget host;
    Thumbnail grid(&host);
    // initProperties and reading an empty bag give different defaults. The first gives "/" and
    // kNewFilter, the second gives an empty path and kStoredFilterDefault. That is why the bag
    // written after initProperties holds only those two keys.
    grid.initProperties();
    QCOMPARE(grid.Path(), QStringLiteral("/"));
    QCOMPARE(grid.PictureFilter(), Thumbnail::kNewFilter);
    QCOMPARE(grid.ThumbXSize(), 500);
    QCOMPARE(grid.CurrentThumbIndex(), -1);
    QCOMPARE(grid.Enabled(), false);
    PropertyBag bag;
    grid.writeProperties(bag);
    QCOMPARE(bag.keys(), QStringList({"Path", "PictureFilter"}));

    Thumbnail fresh(&host);
    QVERIFY(fresh.readProperties(PropertyBag()).ok());
    QCOMPARE(fresh.Path(), QString());
    QCOMPARE(fresh.PictureFilter(), Thumbnail::kStoredFilterDefault);
    QCOMPARE(fresh.ThumbYSize(), 500);
    QCOMPARE(fresh.MaxThumbIndex(), 0);
    QCOMPARE(fresh.CurrentThumbIndex(), -1);
    QCOMPARE(fresh.ShowThumb().value(), -1); // an empty folder name lists nothing
}

void ThumbnailTest::roundTripThroughFile()
{
    QTemporaryDir dir;
    QWidget host;
    Thumbnail source(&host);
    source.initProperties();
    source.letBackColor(0x123456);
    // -2147483633 is 0x8000000F as a signed value, the same number the conversion test reads.
    source.letForeColor(-2147483633);
    source.letEnabled(true);
    source.letFont(QFont(QStringLiteral("Serif"), 15));
    QVERIFY(source.letBackStyle(1).ok());
    // A negative border style and, further down, a negative thumb height are accepted as given.
    QVERIFY(source.letBorderStyle(-3).ok());
    QVERIFY(source.letPath(dir.path()).ok());
    source.letThumbXSize(700);
    source.letThumbYSize(-10);
    source.letPictureFilter(QStringLiteral("*.png"));
    QVERIFY(source.letMaxThumbIndex(4).ok());
    QVERIFY(source.SelectThumb(2).ok());

    PropertyBag bag;
    source.writeProperties(bag);
    // All twelve properties listed below differ from their defaults, so each of them is written.
    QCOMPARE(bag.keys().size(), 12);
    const QString path = dir.filePath(QStringLiteral("grid.bag"));
    QVERIFY(bag.save(path).ok());
    const auto loaded = PropertyBag::load(path);
    QVERIFY(loaded.ok());
    Thumbnail copy(&host);
    QVERIFY(copy.readProperties(loaded.value()).ok());
    for (const char* name : {"BackColor", "ForeColor", "Enabled", "Font", "BackStyle", "BorderStyle", "Path",
                             "ThumbXSize", "ThumbYSize", "PictureFilter", "MaxThumbIndex", "CurrentThumbIndex"})
        QCOMPARE(copy.property(name), source.property(name));
    QCOMPARE(copy.thumbCount(), 0); // thumbs themselves are not stored
}

void ThumbnailTest::storedValuesAreTakenAsStored()
{
    PropertyBag bag;
    // Stored values are taken without the checks of the let setters. Width 5000 is kept, though
    // letThumbXSize holds it to 1950 on a grid area 2000 wide. A missing folder is kept, though
    // letPath refuses one. No propertyChanged is emitted.
    bag.write(QStringLiteral("thumbxsize"), QStringLiteral("5000"), QString());
    bag.write(QStringLiteral("PATH"), QStringLiteral("/no/such/folder"), QString());
    bag.write(QStringLiteral("picturefilter"), QStringLiteral("*.jpg"), QString());
    Thumbnail grid;
    grid.resize(px(2355), px(3240)); // a grid area 2000 wide
    QSignalSpy notes(&grid, &Thumbnail::propertyChanged);
    QVERIFY(grid.readProperties(bag).ok());
    QCOMPARE(grid.ThumbXSize(), 5000);
    QCOMPARE(grid.Path(), QStringLiteral("/no/such/folder"));
    QCOMPARE(grid.PictureFilter(), QStringLiteral("*.jpg"));
    QCOMPARE(notes.count(), 0);
    QCOMPARE(grid.ShowThumb().value(), -1);

    PropertyBag bad;
    bad.write(QStringLiteral("BackColor"), QStringLiteral("7"), QString());
    // 40000 does not fit in 16 bits, so reading fails with Overflow. BackColor has been applied by
    // then, and ThumbYSize stays at 500.
    bad.write(QStringLiteral("BackStyle"), QStringLiteral("40000"), QString());
    bad.write(QStringLiteral("ThumbYSize"), QStringLiteral("900"), QString());
    Thumbnail other;
    QCOMPARE(other.readProperties(bad).code(), ErrorCode::Overflow);
    QCOMPARE(other.BackColor(), 7);
    QCOMPARE(other.ThumbYSize(), 500);
}

void ThumbnailTest::layoutOfParts_data()
{
    QTest::addColumn<QSize>("control");
    QTest::addColumn<QRect>("scroll");
    QTest::addColumn<QRect>("progress");
    QTest::addColumn<QRect>("grid");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    // Sizes are in twips. Scroll x = width - 50 - 255, so 3385. Grid width = scroll x - 50, so
    // 3335. Progress width = grid width - 50, so 3285. Progress top = height - 50 - 195, so 2995.
    // Grid height = progress top - 50, so 2945. Every row matches 550 twips for each thumb: 6 x
    // 550 = 3300 fits in 3335, and 5 x 550 = 2750 fits in 2945.
    QTest::newRow("design size") << QSize(3690, 3240) << QRect(3385, 50, 255, 3140) << QRect(50, 2995, 3285, 195)
                                 << QRect(50, 50, 3335, 2945) << 6 << 5;
    // At the smallest size the same formulas bring the progress bar to width 0 and the grid to 50
    // x 5, and no thumb fits.
    QTest::newRow("smallest") << QSize(405, 300) << QRect(100, 50, 255, 200) << QRect(50, 55, 0, 195)
                              << QRect(50, 50, 50, 5) << 0 << 0;
    QTest::newRow("wide") << QSize(6000, 1500) << QRect(5695, 50, 255, 1400) << QRect(50, 1255, 5595, 195)
                          << QRect(50, 50, 5645, 1205) << 10 << 2;
}

void ThumbnailTest::layoutOfParts()
{
    QFETCH(QSize, control);
    QFETCH(QRect, scroll);
    QFETCH(QRect, progress);
    QFETCH(QRect, grid);
    QFETCH(int, cols);
    QFETCH(int, rows);
    Thumbnail thumbs;
    thumbs.resize(px(control.width()), px(control.height()));
    QCOMPARE(thumbs.scrollBarArea(), scroll);
    QCOMPARE(thumbs.progressBarArea(), progress);
    QCOMPARE(thumbs.gridArea(), grid);
    thumbs.DeleteAllThumbs(); // the template takes the 500 x 500 thumb size
    QCOMPARE(thumbs.GetColsFit(), cols);
    QCOMPARE(thumbs.GetRowsFit(), rows);
}

void ThumbnailTest::thumbSizeBoundsAndFits()
{
    Thumbnail grid;
    // 2355 gives a grid area 2000 wide, and 2220 puts the progress bar top at 1975.
    grid.resize(px(2355), px(2220)); // grid 2000 wide; progress bar top 1975
    QCOMPARE(grid.gridArea().width(), 2000);
    const struct {
        int given, held;
    } widths[] = {{1950, 1950}, {1951, 1950}, {5000, 1950}, {-10, -10}, {0, 0}};
    for (const auto& w : widths) {
        grid.letThumbXSize(w.given);
        QCOMPARE(grid.ThumbXSize(), w.held);
    }

    QSignalSpy notes(&grid, &Thumbnail::propertyChanged);
    QVERIFY(grid.FitToRows(3).value());
    QCOMPARE(grid.ThumbYSize(), 575); // 1875 / 3 - 50
    QVERIFY(grid.FitToRows(2).value());
    QCOMPARE(grid.ThumbYSize(), 888); // 887.5, halves to even
    QVERIFY(grid.FitToCols(4).value());
    QCOMPARE(grid.ThumbXSize(), 438); // (2050 - 100) / 4 - 50 = 437.5
    // Each successful fit sends one propertyChanged, and the first of them names ThumbYSize.
    QCOMPARE(notes.count(), 3);
    QCOMPARE(notes.at(0).at(0).toString(), QStringLiteral("ThumbYSize"));

    notes.clear();
    // A count of zero fails with DivisionByZero. It leaves both sizes alone and sends no
    // notification.
    QCOMPARE(grid.FitToRows(0).status().code(), ErrorCode::DivisionByZero);
    QCOMPARE(grid.FitToCols(0).status().code(), ErrorCode::DivisionByZero);
    QCOMPARE(grid.ThumbYSize(), 888);
    QCOMPARE(grid.ThumbXSize(), 438);
    QCOMPARE(notes.count(), 0);
}

void ThumbnailTest::fitPicture_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSizeF>("surface");
    QTest::addColumn<QRectF>("drawn");
    // A picture wider than tall takes the full surface width and is centred vertically. 200 x 100
    // becomes 400 x 200 at y 100. A taller picture takes the full height and is centred across.
    QTest::newRow("landscape") << QSize(200, 100) << QSizeF(400, 400) << QRectF(0, 100, 400, 200);
    QTest::newRow("portrait") << QSize(100, 200) << QSizeF(400, 400) << QRectF(100, 0, 200, 400);
    QTest::newRow("square") << QSize(50, 50) << QSizeF(400, 400) << QRectF(0, 0, 400, 400);
    // The width rule holds even when it overflows the height. 110 x 100 on 1400 x 1200 becomes
    // 1400 x 14000/11 (about 1272.7), so y is about -36.4.
    QTest::newRow("cut at top and bottom")
        << QSize(110, 100) << QSizeF(1400, 1200) << QRectF(0, (1200 - 14000.0 / 11) / 2, 1400, 14000.0 / 11);
    // A picture with no height gives a null rectangle.
    QTest::newRow("empty picture") << QSize(10, 0) << QSizeF(400, 400) << QRectF();
}

void ThumbnailTest::fitPicture()
{
    QFETCH(QSize, picture);
    QFETCH(QSizeF, surface);
    QFETCH(QRectF, drawn);
    QCOMPARE(controls::thumbnail::fitPicture(picture, surface), drawn);
}

void ThumbnailTest::pagingAndCaptions()
{
    QTemporaryDir dir;
    for (int i = 1; i <= 31; ++i)
        writePicture(dir.filePath(QStringLiteral("p%1.bmp").arg(i, 2, 10, QChar(u'0'))), QSize(8, 4), Qt::blue);
    Thumbnail grid;
    grid.initProperties();
    QVERIFY(grid.letPath(dir.path()).ok());
    grid.show();

    QCOMPARE(grid.ShowThumb().value(), 31);
    // With 31 thumbs and a page of 30, the scroll bar stops at 2. The 30 slots show thumbs 2 to
    // 31, and thumb 1 is hidden.
    QCOMPARE(scrollBar(grid)->value(), 2);
    QCOMPARE(scrollBar(grid)->pageStep(), 30);
    QCOMPARE(scrollBar(grid)->maximum(), 31);
    QVERIFY(scrollBar(grid)->isVisible());
    QVERIFY(!progressBar(grid)->isVisible());
    QVERIFY(!grid.thumb(1)->isVisible());
    QVERIFY(grid.thumb(2)->isVisible());
    QCOMPARE(grid.thumbGeometry(2), QRect(50, 50, 500, 500));
    // Thumb 8 sits in slot 6 and at y 600, 550 below the first row, so the grid has six columns.
    // Together with the page of 30 that means five rows.
    QCOMPARE(grid.thumbGeometry(8).topLeft(), QPoint(50, 600)); // slot 6 starts row 2
    // The file name is the folder and the name joined with a slash.
    QCOMPARE(grid.GetPicFileName(1).value(), dir.path() + QStringLiteral("/p01.bmp"));
    QVERIFY(grid.thumb(3)->text().isEmpty());

    // Drawn 400 x 200 on the 400 x 400 surface: background above, picture in the middle.
    const QImage face = grid.thumb(3)->icon().pixmap(grid.thumb(3)->iconSize()).toImage();
    // The 400-twip surface is 27 pixels across (26.7 rounded). The 8 x 4 picture covers its middle
    // band, so row 2 is above it.
    QCOMPARE(face.size(), QSize(qRound(400 / 15.0), qRound(400 / 15.0)));
    QCOMPARE(face.pixelColor(13, 13), QColor(Qt::blue));
    QVERIFY(face.pixelColor(13, 2) != QColor(Qt::blue));

    // Scrolling by one moves every thumb one slot on.
    scrollBar(grid)->setValue(1);
    // Value 1 shows thumbs 1 to 30, which pushes thumb 31 out of view.
    QVERIFY(grid.thumb(1)->isVisible());
    QVERIFY(!grid.thumb(31)->isVisible());

    // From a button 1400 wide on, thumbs carry their file name.
    grid.resize(px(4500), px(3240));
    grid.letThumbXSize(1400);
    grid.letThumbYSize(1500);
    QCOMPARE(grid.ShowThumb().value(), 31);
    QVERIFY(grid.largeThumbs());
    QCOMPARE(grid.thumb(31)->text(), QStringLiteral("p31.bmp"));
    // A large thumb's icon is 100 twips narrower and 300 shorter than its 1400 x 1500 button, so
    // 1300 x 1200.
    QCOMPARE(grid.thumb(31)->iconSize(), QSize(qRound(1300 / 15.0), px(1200)));
    // 1395 is below 1400, so the thumbs go back to small, without a caption.
    grid.letThumbXSize(1395);
    QCOMPARE(grid.ShowThumb().value(), 31);
    QVERIFY(!grid.largeThumbs());
    QVERIFY(grid.thumb(31)->text().isEmpty());
}

void ThumbnailTest::loadsFolderAndStopsAtBrokenPicture()
{
    QTemporaryDir dir;
    writePicture(dir.filePath(QStringLiteral("a.bmp")), QSize(20, 10), Qt::red);
    writePicture(dir.filePath(QStringLiteral("b.JPG")), QSize(10, 20), Qt::green, "JPG");
    writeFile(dir.filePath(QStringLiteral("c.gif")), QByteArray()); // an empty picture
    writeFile(dir.filePath(QStringLiteral("d.jpg")), "not a picture at all");
    writePicture(dir.filePath(QStringLiteral("e.bmp")), QSize(5, 5), Qt::red);
    writePicture(dir.filePath(QStringLiteral("f.png")), QSize(5, 5), Qt::red, "PNG"); // not in the filter

    Thumbnail grid;
    // The stored default filter takes .bmp, .jpg in either case and .gif, but not .png. Files load
    // in name order: a, b, c, then d fails.
    grid.letPictureFilter(Thumbnail::kStoredFilterDefault);
    QVERIFY(grid.letPath(dir.path()).ok());
    grid.show();
    const auto failed = grid.ShowThumb();
    // The load stops at d.jpg. Its name is in the status text, and the three thumbs before it
    // stay. The loading flag, the progress bar and the wait cursor are all cleared.
    QCOMPARE(failed.status().code(), ErrorCode::InvalidPicture);
    QVERIFY(failed.status().text().contains(QStringLiteral("d.jpg")));
    QCOMPARE(grid.thumbCount(), 3);
    QCOMPARE(grid.MaxThumbIndex(), 3);
    QVERIFY(!grid.isLoading());
    QVERIFY(!progressBar(grid)->isVisible());
    QVERIFY(!QGuiApplication::overrideCursor());

    // The empty picture got a clean face, not the picture before it.
    const QImage empty = grid.thumb(3)->icon().pixmap(grid.thumb(3)->iconSize()).toImage();
    // Green is b.JPG's colour, so the empty picture does not reuse the face drawn before it.
    QVERIFY(empty.pixelColor(13, 13) != QColor(Qt::green));

    // Still usable: a right press reports instead of cancelling.
    QSignalSpy clicks(&grid, &Thumbnail::ThumbClick);
    QTest::mousePress(grid.thumb(1), Qt::RightButton);
    // The load has failed, so the grid is idle and the right press emits ThumbClick.
    QCOMPARE(clicks.count(), 1);

    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("d.jpg"))));
    // Without d.jpg, e.bmp loads as thumb 4, and f.png stays out.
    QCOMPARE(grid.ShowThumb().value(), 4);
    QCOMPARE(grid.GetPicFileName(2).value(), dir.path() + QStringLiteral("/b.JPG"));
    QVERIFY(!progressBar(grid)->isVisible());

    // A folder with nothing that matches leaves the thumbs as they were.
    grid.letPictureFilter(QStringLiteral("*.tga"));
    QCOMPARE(grid.ShowThumb().value(), -1);
    // ShowThumb returns -1 and the four thumbs from before stay.
    QCOMPARE(grid.thumbCount(), 4);

    // One file: the progress bar runs 0 to 1 and is gone at the end.
    grid.letPictureFilter(QStringLiteral("a.bmp"));
    QList<int> maxima;
    connect(&grid, &Thumbnail::propertyChanged, &grid, [&](const QString& name) {
        if (name == u"MaxThumbIndex" && grid.MaxThumbIndex() == 1)
            maxima << progressBar(grid)->maximum() << int(progressBar(grid)->isVisible());
    });
    QCOMPARE(grid.ShowThumb().value(), 1);
    QCOMPARE(maxima, QList<int>({1, 1}));
    QVERIFY(!progressBar(grid)->isVisible());
}

void ThumbnailTest::cancelAndPresses()
{
    QTemporaryDir dir;
    for (int i = 0; i < 6; ++i)
        writePicture(dir.filePath(QStringLiteral("%1.bmp").arg(i)), QSize(4, 4), Qt::gray);
    Thumbnail grid;
    QVERIFY(grid.letPath(dir.path()).ok());
    // The path is set before the filter. The load happens only when ShowThumb is called.
    grid.letPictureFilter(QStringLiteral("*.bmp"));
    grid.show();

    // A right press on a thumb during the load stops it and clears the grid;
    // a left press during the load still selects.
    auto onThird = connect(&grid, &Thumbnail::propertyChanged, &grid, [&](const QString& name) {
        // When MaxThumbIndex reaches 4, thumb 3 exists. The left press selects it without a
        // ThumbClick, and the right press cancels, so ShowThumb returns 0 with the scroll bar
        // hidden.
        if (name == u"MaxThumbIndex" && grid.MaxThumbIndex() == 4) {
            QTest::mousePress(grid.thumb(3), Qt::LeftButton);
            QTest::mousePress(grid.thumb(3), Qt::RightButton);
        }
    });
    QSignalSpy clicks(&grid, &Thumbnail::ThumbClick);
    QCOMPARE(grid.ShowThumb().value(), 0);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(grid.CurrentThumbIndex(), 3);
    QVERIFY(!scrollBar(grid)->isVisible());
    QVERIFY(!progressBar(grid)->isVisible());
    QVERIFY(!grid.isLoading());
    // Disconnecting keeps the presses from firing again in the later loads.
    disconnect(onThird);

    // The background cancels too, but only while loading.
    auto onSecond = connect(&grid, &Thumbnail::propertyChanged, &grid, [&](const QString& name) {
        if (name == u"MaxThumbIndex" && grid.MaxThumbIndex() == 2)
            QTest::mouseClick(background(grid), Qt::LeftButton, {}, QPoint(1, 1));
    });
    // A background click when MaxThumbIndex reaches 2 cancels the load, which returns 0. Once the
    // handler is gone all six load, and an idle background click leaves them.
    QCOMPARE(grid.ShowThumb().value(), 0);
    disconnect(onSecond);
    QCOMPARE(grid.ShowThumb().value(), 6);
    QTest::mouseClick(background(grid), Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(grid.thumbCount(), 6);

    // Idle: right press reports the thumb, left press selects it.
    QTest::mousePress(grid.thumb(4), Qt::RightButton);
    QCOMPARE(clicks.count(), 1);
    // The right press reports index 4 but leaves the selection on 3. Only the left press selects.
    QCOMPARE(clicks.at(0).at(0).toInt(), 4);
    QCOMPARE(grid.CurrentThumbIndex(), 3);
    QTest::mousePress(grid.thumb(4), Qt::LeftButton);
    QCOMPARE(grid.CurrentThumbIndex(), 4);
}

void ThumbnailTest::deleteThumbAndIndexErrors()
{
    QTemporaryDir dir;
    // An icon and a bitmap under the run-length name read like any bitmap.
    writePicture(dir.filePath(QStringLiteral("a.bmp")), QSize(6, 3), Qt::yellow);
    writePicture(dir.filePath(QStringLiteral("b.ico")), QSize(16, 16), Qt::yellow, "ICO");
    // c.rle holds BMP data, because writePicture's default format is BMP. The filter joins three
    // patterns with semicolons.
    writePicture(dir.filePath(QStringLiteral("c.rle")), QSize(6, 3), Qt::yellow);
    Thumbnail grid;
    QVERIFY(grid.letPath(dir.path()).ok());
    grid.letPictureFilter(QStringLiteral("*.bmp;*.ico;*.rle"));
    QCOMPARE(grid.ShowThumb().value(), 3);

    // DeleteThumb removes the file from disk and empties the thumb's file name. The slot and
    // MaxThumbIndex stay, and the face shows red at its centre.
    QVERIFY(grid.DeleteThumb(2).ok());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("b.ico"))));
    QCOMPARE(grid.GetPicFileName(2).value(), QString());
    QCOMPARE(grid.MaxThumbIndex(), 3);
    const QImage cross = grid.thumb(2)->icon().pixmap(QSize(100, 100)).toImage();
    QCOMPARE(cross.pixelColor(50, 50), QColor(Qt::red));
    // The name is now empty, so a second delete finds no file.
    QCOMPARE(grid.DeleteThumb(2).code(), ErrorCode::FileNotFound);
    QCOMPARE(grid.GetPicFileName(0).value(), QString());

    const struct {
        int index;
        ErrorCode error;
    } missing[] = {{-1, ErrorCode::ElementMissing}, {4, ErrorCode::ElementMissing}, {0, ErrorCode::FileNotFound}};
    for (const auto& m : missing)
        QCOMPARE(grid.DeleteThumb(m.index).code(), m.error);
    QCOMPARE(grid.GetPicFileName(9).status().code(), ErrorCode::ElementMissing);

    // SelectThumb does not check the index against the thumbs, so 99 is held. DeleteCurrentThumb
    // then fails, and so does -1.
    QVERIFY(grid.SelectThumb(99).ok());
    QCOMPARE(grid.CurrentThumbIndex(), 99);
    QCOMPARE(grid.DeleteCurrentThumb().code(), ErrorCode::ElementMissing);
    QVERIFY(grid.SelectThumb(-1).ok());
    QCOMPARE(grid.DeleteCurrentThumb().code(), ErrorCode::ElementMissing);
    // 40000 does not fit in 16 bits. The call fails and the selection stays at -1.
    QCOMPARE(grid.SelectThumb(40000).code(), ErrorCode::Overflow);
    QCOMPARE(grid.CurrentThumbIndex(), -1);

    // The selection outlives a reload.
    QVERIFY(grid.SelectThumb(2).ok());
    QCOMPARE(grid.ShowThumb().value(), 2);
    QCOMPARE(grid.CurrentThumbIndex(), 2);
    // The missing folder is refused and the previous path is kept.
    QVERIFY(grid.letPath(dir.filePath(QStringLiteral("gone"))).code() == ErrorCode::PathNotFound);
    QCOMPARE(grid.Path(), dir.path());
}

void ThumbnailTest::gridTooSmallOrOutOfStepStaysUsable()
{
    QTemporaryDir dir;
    for (int i = 0; i < 3; ++i)
        writePicture(dir.filePath(QStringLiteral("%1.bmp").arg(i)), QSize(3, 3), Qt::black);
    PropertyBag bag;
    bag.write(QStringLiteral("MaxThumbIndex"), 40, 0); // stored while thumbs were shown
    bag.write(QStringLiteral("Path"), dir.path(), QString());
    bag.write(QStringLiteral("PictureFilter"), QStringLiteral("*.bmp"), QString());
    Thumbnail grid;
    QVERIFY(grid.readProperties(bag).ok());
    // A stored MaxThumbIndex is taken as is. DeleteAllThumbs resets it to 0, and the count after
    // ShowThumb comes from the folder, not from the 12 set before.
    QCOMPARE(grid.MaxThumbIndex(), 40);
    grid.DeleteAllThumbs();
    QCOMPARE(grid.MaxThumbIndex(), 0);
    QVERIFY(grid.letMaxThumbIndex(12).ok());
    QCOMPARE(grid.ShowThumb().value(), 3);

    // No column fits: the thumbs exist but none is shown.
    grid.resize(px(600), px(600));
    QCOMPARE(grid.ShowThumb().value(), 3);
    QCOMPARE(grid.GetColsFit(), 0);
    for (int i = 1; i <= 3; ++i)
        QVERIFY(!grid.thumb(i)->isVisible());
    // Moving the scroll bar while no column fits must not fail.
    scrollBar(grid)->setValue(3);

    // Sizes that leave no surface still load.
    grid.resize(px(3690), px(3240));
    grid.letThumbXSize(40);
    grid.letThumbYSize(-200);
    QCOMPARE(grid.ShowThumb().value(), 3);
    // Only zero is refused. A negative column count is accepted, and the next load still shows all
    // three.
    QCOMPARE(grid.FitToCols(-3).value(), true);
    QCOMPARE(grid.ShowThumb().value(), 3);
}

int main(int argc, char** argv)
{
    // runHeadless runs every slot of ThumbnailTest and returns the result.
    return testsupport::runHeadless<ThumbnailTest>(argc, argv);
}

#include "thumbnail_test.moc"
