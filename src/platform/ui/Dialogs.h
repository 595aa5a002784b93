#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QPagedPaintDevice;
class QWidget;

// Message boxes and the font and colour dialogs, behind one interface so that
// windows can be tested without ever meeting a modal box.
namespace platform {

class Dialogs {
public:
    enum class Icon { None, Information, Warning, Critical, Question };

    virtual ~Dialogs() = default;

    // A box with an OK button only.
    virtual void message(QWidget* parent, const QString& title, const QString& text, Icon icon = Icon::None) = 0;
    // Yes and No; true for Yes.
    virtual bool question(QWidget* parent, const QString& title, const QString& text) = 0;
    // Empty when the user cancels.
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) = 0;
    virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) = 0;
    // A file to write; empty when the user cancels. `filter` as Qt's file
    // dialogs take it ("PDF files (*.pdf)").
    virtual std::optional<QString> saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                                const QString& filter) = 0;
    // Lets the user choose a printer, then has `render` paint every page on
    // it. False when the user cancels or the pages could not be printed.
    using PageRenderer = std::function<bool(QPagedPaintDevice& device)>;
    virtual bool print(QWidget* parent, const QString& title, const PageRenderer& render) = 0;
};

// The real dialogs, on Qt's own boxes.
class QtDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& title, const QString& text, Icon icon) override;
    bool question(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) override;
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) override;
    std::optional<QString> saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                        const QString& filter) override;
    bool print(QWidget* parent, const QString& title, const PageRenderer& render) override;
};

} // namespace platform
