/*
 * Wraps Qt's standard modal dialogs. Each method runs its dialog to the end, and a cancel becomes
 * false or an empty optional. Message and question boxes show their text as plain text.
 */
#include "platform/ui/Dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {

void QtDialogs::message(QWidget* parent, const QString& title, const QString& text, Icon icon)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    // Messages quote outside text (answers, faults, names); none may become
    // markup or a live link.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // Icon::None leaves the box without an icon.
    switch (icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool QtDialogs::question(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Only Yes counts; No or closing the box gives false.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QFont> QtDialogs::chooseFont(QWidget* parent, const QFont& initial)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent);
    // ok stays false when the user cancels.
    if (!ok)
        return std::nullopt;
    return font;
}

std::optional<QColor> QtDialogs::chooseColor(QWidget* parent, const QColor& initial)
{
    const QColor color = QColorDialog::getColor(initial, parent);
    // QColorDialog returns an invalid colour when cancelled.
    if (!color.isValid())
        return std::nullopt;
    return color;
}

std::optional<QString> QtDialogs::saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                               const QString& filter)
{
    const QString path = QFileDialog::getSaveFileName(parent, title, suggested, filter);
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool QtDialogs::print(QWidget* parent, const QString& title, const PageRenderer& render)
{
    // High resolution lets the renderer draw at the printer's full resolution.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Returns false on cancel; otherwise returns whatever the renderer returns.
    return render(printer);
}

} // namespace platform
