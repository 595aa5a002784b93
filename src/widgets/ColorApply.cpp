#include "widgets/ColorApply.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>
#include <QWidget>

namespace widgets {

QColor colorOf(platform::OleColor color)
{
    return color.toQColor(QGuiApplication::palette());
}

bool isColoredControl(const QWidget* widget)
{
    if (!widget)
        return false;
    const QVariant forced = widget->property("velmoraColored");
    if (forced.isValid())
        return forced.toBool();
    if (widget->property("velmoraPictureBox").toBool())
        return true;
    if (qobject_cast<const QTextBrowser*>(widget) || widget->property("velmoraRichText").toBool())
        return false;
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
           || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QComboBox*>(widget)
           || qobject_cast<const QListView*>(widget);
}

void setBackColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setForeColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void colorControls(QWidget* root, const std::optional<QColor>& back, const std::optional<QColor>& fore)
{
    if (!root)
        return;
    const QList<QWidget*> children = root->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (!isColoredControl(child))
            continue;
        if (back)
            setBackColor(child, *back);
        if (fore)
            setForeColor(child, *fore);
    }
}

} // namespace widgets
