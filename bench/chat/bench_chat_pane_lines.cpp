// What one line costs a chat pane to show, by what the line holds: the
// student's window (frmMain2), shown offscreen with the tab of each pane in
// front, takes one line from a classmate into an emptied pane, lays it out
// and paints it, through the window's own pane code and fonts. Each kind of
// line is timed at 16 KiB and at 64 KiB of UTF-8 (the most a chat line may
// carry), beside a plain line of words of the same bytes, so that how the
// time grows with the length (x4 is in proportion, x16 a square) and what a
// line costs beside plain words read off the table. The teacher's window
// shows lines through the same pane code.
//
//   bench_chat_pane_lines [--reps N] [--kinds a,b,...] [--panes txtChat,...]
//
// Times are the least of N runs (3 by default), in milliseconds.
#include "chat/client/ui/frmMain2.h"
#include "chat/protocol/PaneLine.h"
#include "support/BareWindowContext.h"
#include "support/Controls.h"
#include "support/CostlyLines.h"

#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace {

using chat::client::Pane;

// A line of `bytes` UTF-8 bytes at most, made by repeating `unit` after
// `start`.
QString filled(const QString& start, const QString& unit, qsizetype bytes)
{
    QString line = start;
    qsizetype size = start.toUtf8().size();
    const qsizetype unitSize = unit.toUtf8().size();
    while (size + unitSize <= bytes) {
        line += unit;
        size += unitSize;
    }
    return line;
}

struct Kind {
    const char* name;
    std::function<QString(qsizetype)> line;
};

// Plain words, honest Chinese and Thai, and each costly kind.
const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all = [] {
        std::vector<Kind> k{
            {"plain", [](qsizetype b) { return filled({}, QStringLiteral("abcd "), b); }},
            {"chinese", [](qsizetype b) { return filled({}, QStringLiteral(u"\u4F60\u597D"), b); }},
            {"thai-unspaced",
             [](qsizetype b) { return filled({}, QStringLiteral(u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22"), b); }},
        };
        for (const testsupport::CostlyLine& c : testsupport::costlyLines())
            k.push_back({c.name, [c](qsizetype b) { return filled(c.start, c.unit, b); }});
        return k;
    }();
    return all;
}

struct PaneOf {
    const char* name;
    Pane pane;
};

const PaneOf kPanes[]{
    {"txtChat", Pane::Chat},
    {"txtChinaChat", Pane::Chinese},
    {"Txtpinyin", Pane::Pinyin},
    {"TextBox7", Pane::Multi},
};

QTextDocument* documentOf(QWidget* pane)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(pane))
        return plain->document();
    return qobject_cast<QTextEdit*>(pane)->document();
}

void bringToFront(QWidget& window, QWidget* pane)
{
    for (QWidget* w = pane; w && w != &window; w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
    QCoreApplication::processEvents();
}

// Milliseconds from handing the window the line to the pane having laid it
// out and painted it; the least of `reps`.
double timeLine(chat::client::frmMain2& window, const PaneOf& at, QWidget* pane, const QString& text, int reps)
{
    const QString line = chat::protocol::paneLine(u"Kim", u" :", text);
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < reps; ++i) {
        QTextDocument* document = documentOf(pane);
        document->clear();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        window.appendToPane(at.pane, line);
        QCoreApplication::processEvents();
        document->documentLayout()->documentSize();
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
            document->documentLayout()->blockBoundingRect(b);
        qobject_cast<QAbstractScrollArea*>(pane)->viewport()->repaint();
        best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
    }
    return best;
}

QStringList listArg(const QStringList& args, const QString& flag)
{
    const qsizetype i = args.indexOf(flag);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].split(u',') : QStringList{};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QStringList onlyKinds = listArg(args, QStringLiteral("--kinds"));
    const QStringList onlyPanes = listArg(args, QStringLiteral("--panes"));
    const QStringList reps = listArg(args, QStringLiteral("--reps"));
    const int runs = reps.isEmpty() ? 3 : std::max(1, reps.first().toInt());

    testsupport::BareWindowContext bare;
    {
        chat::client::ClientOptions options;
        options.peer.listenPort = 0;
        chat::client::frmMain2 window(bare.context, options);
        window.onLoad();
        window.resize(800, 600);
        window.show();
        QCoreApplication::processEvents();

        constexpr qsizetype kSmall = 16 * 1024;
        constexpr qsizetype kLarge = 64 * 1024;
        std::printf("%-13s %-16s %10s %10s %10s %7s %9s\n", "pane", "kind", "16KiB ms", "64KiB ms", "plain64 ms",
                    "64/16", "64/plain");
        for (const PaneOf& at : kPanes) {
            if (!onlyPanes.isEmpty() && !onlyPanes.contains(QLatin1String(at.name)))
                continue;
            QWidget* pane = testsupport::control<QWidget>(window, at.name);
            bringToFront(window, pane);
            timeLine(window, at, pane, kinds().front().line(kLarge), 1); // the pane's first line warms it
            const double plain = timeLine(window, at, pane, kinds().front().line(kLarge), runs);
            for (const Kind& kind : kinds()) {
                if (!onlyKinds.isEmpty() && !onlyKinds.contains(QLatin1String(kind.name)))
                    continue;
                const double small = timeLine(window, at, pane, kind.line(kSmall), runs);
                const double large = timeLine(window, at, pane, kind.line(kLarge), runs);
                std::printf("%-13s %-16s %10.1f %10.1f %10.1f %7.2f %9.2f\n", at.name, kind.name, small, large, plain,
                            large / small, large / plain);
                std::fflush(stdout);
            }
            documentOf(pane)->clear();
        }
    }
    bare.registry.unloadAll();
    return 0;
}
