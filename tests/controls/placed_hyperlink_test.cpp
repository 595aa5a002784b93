// The hyperlink label on every window that places it, opened as a user opens
// it and at its opening size: there whole and uncovered, with its caption, in
// blue until the pointer is over it, red while it is, blue again at the first
// hover check after the pointer has left, its address as tool tip where the
// window shows one, and a click opens its address.
#include "chat/ClientWindowSupport.h"
#include "chat/ServerWindowSupport.h"
#include "controls/hyperlink/Hyperlink.h"
#include "controls/hyperlink/LinkLabel.h"
#include "shell/MainWindowFixture.h"
#include "support/Controls.h"
#include "windows/StrokeOrderChartWindow.h"
#include "windows/StrokeOrderViewerWindow.h"

#include <QApplication>
#include <QCursor>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using controls::hyperlink::Hyperlink;
using testsupport::control;

namespace {

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// Every window that places the label, each opened on its own as a user
// opens it; the chat windows on loopback ports of their own.
struct Windows {
    testsupport::MainWindowFixture program;
    std::unique_ptr<chattest::TeacherMachine> teacher;
    std::unique_ptr<chattest::StudentMachine> student;

    QWidget* open(const std::string& which)
    {
        if (which == "omvandling")
            return withTab(&program.main(), "Help");
        if (which == "Strokeorder") {
            auto& viewer = program.windows.get<windows::StrokeOrderViewerWindow>();
            viewer.Writehtml(QStringLiteral("&H6C49"));
            viewer.show();
            return &viewer;
        }
        if (which == "Strokeorderchart") {
            auto& chart = program.windows.get<windows::StrokeOrderChartWindow>();
            chart.show();
            return &chart;
        }
        if (which == "frmMain") {
            teacher = std::make_unique<chattest::TeacherMachine>();
            teacher->window->show();
            return withTab(teacher->window.get(), "Settings");
        }
        student = std::make_unique<chattest::StudentMachine>(0);
        student->window->onLoad();
        student->window->show();
        return withTab(student->window.get(), "Settings");
    }

    // Clicks the tab of the window's tab strip that carries the caption.
    static QWidget* withTab(QWidget* window, const char* caption)
    {
        auto* tabs = control<QTabWidget>(window, "SSTab1");
        QTabBar* bar = tabs->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == QLatin1String(caption))
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        EXPECT_EQ(tabs->tabText(tabs->currentIndex()), caption);
        return window;
    }
};

QColor shown(const Hyperlink* link, QPalette::ColorRole role)
{
    return link->label()->palette().color(QPalette::Active, role);
}

struct Row {
    const char* window;
    const char* name;
    const char* caption;
    const char* target;
    bool addressAsToolTip;
    QColor back;
};

} // namespace

TEST(PlacedHyperlink, EveryWindowShowsItsLabelThatHoversRedAndOpensItsAddress)
{
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    const QColor white(255, 255, 255);
    const char* cedict = "https://cc-cedict.org/";
    const char* unihan = "https://www.unicode.org/charts/unihan.html";
    const char* rules = "https://en.wikipedia.org/wiki/Stroke_order";
    const Row rows[] = {
        {"omvandling", "HyperLink1", "Dictionary source: CC-CEDICT", cedict, true, buttonFace},
        {"Strokeorder", "HyperLink1", "Stroke rules", rules, false, white},
        {"Strokeorderchart", "HyperLink1", "Stroke rules", rules, false, white},
        {"frmMain", "HyperLink1", "CC-CEDICT", cedict, true, buttonFace},
        {"frmMain", "HyperLink2", "Unicode Han Database", unihan, true, buttonFace},
        {"frmMain2", "HyperLink1", "CC-CEDICT", cedict, true, buttonFace},
        {"frmMain2", "HyperLink2", "Unicode Han Database", unihan, true, buttonFace},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.window) + " " + row.name);
        Windows w;
        QWidget* window = w.open(row.window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        auto* link = control<Hyperlink>(window, row.name);
        QLabel* label = link->label();

        // There at the opening size, whole, and the widget under the pointer.
        ASSERT_TRUE(link->isVisible());
        const QRect onWindow(link->mapTo(window, QPoint(0, 0)), link->size());
        EXPECT_TRUE(window->rect().contains(onWindow));
        EXPECT_EQ(link->size(), label->size());
        EXPECT_GE(label->width(), label->sizeHint().width());
        const QPoint centre = label->rect().center();
        EXPECT_EQ(QApplication::widgetAt(label->mapToGlobal(centre)), label);
        // Nor does it stand over another control of the window.
        QStringList under;
        for (const QWidget* other : window->findChildren<QWidget*>())
            if (other->isVisible() && other != link && !other->isAncestorOf(link) && !link->isAncestorOf(other)
                && QRect(other->mapTo(window, QPoint(0, 0)), other->size()).intersects(onWindow))
                under << other->objectName() + QLatin1Char(' ') + QLatin1String(other->metaObject()->className());
        EXPECT_EQ(under.join(QStringLiteral(", ")).toStdString(), "");

        EXPECT_EQ(link->Caption(), row.caption);
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(shown(link, QPalette::WindowText), kBlue);
        EXPECT_EQ(shown(link, QPalette::Window), row.back);

        QCursor::setPos(label->mapToGlobal(centre));
        QTest::mouseMove(label, centre);
        EXPECT_EQ(shown(link, QPalette::WindowText), kRed);
        EXPECT_EQ(label->toolTip(), row.addressAsToolTip ? QString::fromLatin1(row.target) : QString());

        auto* check = link->findChild<QTimer*>(QStringLiteral("myTimer"));
        ASSERT_NE(check, nullptr);
        QSignalSpy ticks(check, &QTimer::timeout);
        QCursor::setPos(window->mapToGlobal(QPoint(window->width() + 40, window->height() + 40)));
        ASSERT_TRUE(ticks.wait(1000));
        EXPECT_FALSE(link->isHovering());
        EXPECT_EQ(shown(link, QPalette::WindowText), kBlue);

        w.program.opened.clear();
        QTest::mouseClick(label, Qt::LeftButton, {}, centre);
        EXPECT_EQ(w.program.opened, QList<QUrl>{QUrl(QString::fromLatin1(row.target))});
    }
}
