#pragma once

// What a user would see cut off on a window as it is shown: controls that run
// past their parent or the window, and captions wider or taller than the room
// their control gives them, at the fonts the controls really have.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QWidget>

namespace testsupport {

namespace captions {

inline QString nameOf(const QWidget* w)
{
    const QString text = [w] {
        if (auto* b = qobject_cast<const QAbstractButton*>(w))
            return b->text();
        if (auto* l = qobject_cast<const QLabel*>(w))
            return l->text();
        if (auto* g = qobject_cast<const QGroupBox*>(w))
            return g->title();
        return QString();
    }();
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(QString(text).replace(QLatin1Char('\n'), QLatin1Char('|')));
    return name;
}

// The widest line and the height of all lines of a caption.
inline QSize textSize(const QFontMetrics& fm, const QString& text)
{
    int width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    return {width, int(lines.size()) * fm.height()};
}

// The controls a user reads or types into, not the parts Qt builds them from.
inline bool isControl(const QWidget* w)
{
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return false;
    const QWidget* parent = w->parentWidget();
    if (!parent || parent->objectName().startsWith(QLatin1String("qt_")))
        return false;
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        area && area->viewport() == parent)
        return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w)
           || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w)
           || qobject_cast<const QComboBox*>(w) || qobject_cast<const QSlider*>(w) || qobject_cast<const QGroupBox*>(w);
}

// The room a control gives its caption; empty when it shows none.
inline std::optional<QRect> captionRoom(const QWidget* w, QString* text)
{
    QStyle* style = w->style();
    if (auto* b = qobject_cast<const QPushButton*>(w); b && !b->text().isEmpty()) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        *text = b->text();
        return style->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    }
    if (auto* b = qobject_cast<const QCheckBox*>(w); b && !b->text().isEmpty()) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        *text = b->text();
        return style->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    }
    if (auto* b = qobject_cast<const QRadioButton*>(w); b && !b->text().isEmpty()) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        *text = b->text();
        return style->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    }
    if (auto* l = qobject_cast<const QLabel*>(w);
        l && !l->text().isEmpty() && !l->wordWrap() && l->pixmap().isNull() && l->textFormat() != Qt::RichText
        && !(l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
        *text = l->text();
        const int margin = l->margin() + std::max(0, l->indent());
        return l->contentsRect().adjusted(margin, margin, -margin, -margin);
    }
    if (auto* g = qobject_cast<const QGroupBox*>(w); g && !g->title().isEmpty()) {
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        *text = g->title();
        // The label's room is the frame's width, less the indent the style gives it.
        const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        return QRect(label.left(), label.top(), g->width() - label.left(), label.height());
    }
    return std::nullopt;
}

// Whether the control sits on the contents of a scroll area, where running
// past the visible part is what scrolling is for (hiddenInScrollAreas looks
// at what must be seen without scrolling sideways).
inline bool isScrolled(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p && p->parentWidget(); p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()->parentWidget());
            area && area->viewport() == p->parentWidget())
            return true;
    return false;
}

} // namespace captions

// Every problem on the shown part of `root`: one line per control.
inline QStringList cutOffControls(QWidget* root)
{
    QStringList problems;
    const QRect window = root->rect();
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || !captions::isControl(w))
            continue;
        const QRect inWindow(w->mapTo(root, QPoint(0, 0)), w->size());
        if (!captions::isScrolled(w)
            && (!w->parentWidget()->rect().contains(w->geometry()) || !window.contains(inWindow)))
            problems << captions::nameOf(w) + QStringLiteral(" runs past its parent or the window");
        QString text;
        if (const auto room = captions::captionRoom(w, &text)) {
            const QSize needed = captions::textSize(w->fontMetrics(), text);
            if (needed.width() > room->width() || needed.height() > room->height())
                problems << captions::nameOf(w)
                                + QStringLiteral(" needs %1x%2 for its caption, has %3x%4")
                                      .arg(needed.width())
                                      .arg(needed.height())
                                      .arg(room->width())
                                      .arg(room->height());
        }
    }
    // Buttons side by side must not run into each other.
    const QList<QAbstractButton*> buttons = root->findChildren<QAbstractButton*>();
    for (qsizetype i = 0; i < buttons.size(); ++i)
        for (qsizetype j = i + 1; j < buttons.size(); ++j) {
            QAbstractButton* a = buttons[i];
            QAbstractButton* b = buttons[j];
            if (a->isVisible() && b->isVisible() && a->parentWidget() == b->parentWidget() && captions::isControl(a)
                && captions::isControl(b) && a->geometry().intersects(b->geometry()))
                problems << captions::nameOf(a) + QStringLiteral(" runs into ") + captions::nameOf(b);
        }
    return problems;
}

// What a user cannot read inside the scroll areas of `root` without
// scrolling sideways: shown controls that reach under a scroll area's
// vertical bar or past its right side, and read-only boxes too narrow for
// their text.
inline QStringList hiddenInScrollAreas(QWidget* root)
{
    QStringList problems;
    for (QAbstractScrollArea* area : root->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisible() || captions::nameOf(area).startsWith(QLatin1String("qt_")))
            continue;
        QWidget* viewport = area->viewport();
        for (QWidget* w : viewport->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->isWindow() || w->parentWidget() == viewport)
                continue;
            const int right = w->mapTo(viewport, QPoint(w->width(), 0)).x();
            if (right > viewport->width())
                problems << captions::nameOf(w)
                                + QStringLiteral(" reaches %1 px past the visible width of %2")
                                      .arg(right - viewport->width())
                                      .arg(captions::nameOf(area));
            if (auto* box = qobject_cast<QLineEdit*>(w); box && box->isReadOnly() && !box->text().isEmpty()) {
                const QMargins margins = box->textMargins();
                // The frame and the style's own inner margin of a line edit.
                const int room = box->width() - margins.left() - margins.right() - 2 * 2
                                 - 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
                const int needed = box->fontMetrics().horizontalAdvance(box->text());
                if (needed > room)
                    problems << captions::nameOf(w)
                                    + QStringLiteral(" needs %1 px for \"%2\", has %3")
                                          .arg(needed)
                                          .arg(box->text())
                                          .arg(room);
            }
        }
    }
    return problems;
}

} // namespace testsupport
