/*
 * A small window that shows one stored thumb font setting (name, size, bold, italic and colour)
 * and lets the user change it only through the font and colour dialogs. The constructor lays out a
 * menu with one exit action and a fixed-size client of twip-placed controls. onLoad reads the
 * chosen ThumbSettings set into those controls, and each dialog pick updates them and writes
 * straight back to that set. Thumb and Thumb2 differ only in the set, the exit caption and the
 * object name, and both share one last-choice record.
 */
#include "shell/ui/ThumbFontWindow.h"

#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/ui/ThumbFontWindowControls.h"
#include "widgets/ColorSwatch.h"
#include "widgets/TileBackground.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace shell {

namespace {

// The last font choice of either window (the module's size and name).
struct LastChoice {
    // Both windows share this record through the function-local static. chooseFont writes it and
    // then saves from it, so the stored size is the rounded one.
    qint16 size = 0;
    QString name;
};
LastChoice& lastChoice()
{
    static LastChoice choice;
    return choice;
}

QPushButton* highlightButton(QWidget* parent, const char* name, const QString& text)
{
    // The button takes the palette's highlight colours for its face and its caption.
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, palette.color(QPalette::Highlight));
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
    button->setPalette(palette);
    return button;
}

} // namespace

ThumbFontWindow::ThumbFontWindow(platform::AppContext& context, ThumbSettings::Set set, const QString& exitCaption)
    : platform::Window(context)
    , m_ui(std::make_unique<Controls>())
    , m_set(set)
{
    setWindowTitle(QStringLiteral("Thumb font"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("file"));
    QAction* exit = file->addAction(exitCaption);
    exit->setObjectName(QStringLiteral("Exit"));
    // Exit unloads this window through the registry.
    connect(exit, &QAction::triggered, this, [this] { this->context().windows->unload(this); });
    layout->setMenuBar(menu);
    m_ui->client = new QWidget(this);
    m_ui->client->setObjectName(QStringLiteral("client"));
    layout->addWidget(m_ui->client);

    m_ui->Image15 = new platform::PlainLabel(m_ui->client);
    m_ui->Image15->setObjectName(QStringLiteral("Image15"));
    platform::place(m_ui->Image15, 0, 0, 1095, 495);

    auto label = [this](const char* name, const QString& text, double l, double t, double w, double h) {
        auto* l1 = new platform::PlainLabel(text, m_ui->client);
        l1->setObjectName(QLatin1String(name));
        l1->setStyleSheet(QStringLiteral("background: transparent;"));
        platform::place(l1, l, t, w, h);
        return l1;
    };
    m_ui->Label1 = label("Label1", QStringLiteral("Chinese Font Name"), 120, 240, 4455, 375);
    m_ui->TxtChineseFontName = new QLineEdit(m_ui->client);
    m_ui->TxtChineseFontName->setObjectName(QStringLiteral("TxtChineseFontName"));
    // The text boxes and check boxes are disabled, so they only show values; those values change
    // through the dialogs.
    m_ui->TxtChineseFontName->setEnabled(false);
    platform::place(m_ui->TxtChineseFontName, 120, 600, 4455, 495);
    m_ui->Label2 = label("Label2", QStringLiteral("Chinese Font Size"), 120, 1200, 4455, 375);
    m_ui->TxtChineseFontSize = new QLineEdit(m_ui->client);
    m_ui->TxtChineseFontSize->setObjectName(QStringLiteral("TxtChineseFontSize"));
    m_ui->TxtChineseFontSize->setEnabled(false);
    platform::place(m_ui->TxtChineseFontSize, 120, 1560, 4455, 495);
    m_ui->bold = new QCheckBox(QStringLiteral("Bold"), m_ui->client);
    m_ui->bold->setObjectName(QStringLiteral("bold"));
    m_ui->bold->setEnabled(false);
    platform::place(m_ui->bold, 120, 2160, 1215, 255);
    m_ui->italic = new QCheckBox(QStringLiteral("Italic"), m_ui->client);
    m_ui->italic->setObjectName(QStringLiteral("italic"));
    m_ui->italic->setEnabled(false);
    platform::place(m_ui->italic, 120, 2400, 1215, 255);
    m_ui->Command1 = highlightButton(m_ui->client, "Command1", QStringLiteral("Choose Chinese Font settings"));
    platform::place(m_ui->Command1, 1440, 2160, 3135, 495);
    m_ui->Label3 = label("Label3", QStringLiteral("Font Color"), 4800, 1800, 1095, 255);
    m_ui->color = new widgets::ColorSwatch(m_ui->client);
    m_ui->color->setObjectName(QStringLiteral("color"));
    platform::place(m_ui->color, 4800, 2160, 1095, 495);
    m_ui->Command2 = highlightButton(m_ui->client, "Command2", QStringLiteral("Choose color"));
    QFont small = m_ui->Command2->font();
    // The colour button's caption is set at 85% of its default size.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_ui->Command2->setFont(small);
    platform::place(m_ui->Command2, 6000, 2160, 1095, 495);

    // This is the dialog's starting font until onLoad replaces its family, size and styles from
    // the stored set.
    m_ui->cd1 = QFont(QStringLiteral("Arial Unicode MS"));
    connect(m_ui->Command1, &QPushButton::clicked, this, &ThumbFontWindow::chooseFont);
    connect(m_ui->Command2, &QPushButton::clicked, this, &ThumbFontWindow::chooseColor);

    // The client gets a fixed twip size, and adjustSize then fits the window to it plus the menu
    // bar.
    m_ui->client->setFixedSize(platform::twipsToPixels(this, 7125), platform::twipsToPixels(this, 2940));
    adjustSize();
}

ThumbFontWindow::~ThumbFontWindow() = default;

void ThumbFontWindow::onLoad()
{
    // The window is centred on the primary screen's free area before the tiled background is
    // drawn.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    widgets::TileFormBackground(m_ui->client, m_ui->Image15, context().folder.path());
    QString error;
    const auto values = ThumbSettings::load(context().folder.path(), m_set, &error);
    // On a read failure the warning is shown, the controls keep their constructor defaults and the
    // window stays open.
    if (!values) {
        context().dialogs->message(this, QStringLiteral("Thumb font"),
                                   QStringLiteral("The font settings could not be read: %1").arg(error),
                                   platform::Dialogs::Icon::Warning);
        return;
    }
    m_ui->cd1.setFamily(values->fontName);
    // A size of zero or less leaves the dialog font's size as it was, though the size box still
    // shows the stored number, for example 0.
    if (values->fontSize > 0)
        m_ui->cd1.setPointSize(values->fontSize);
    m_ui->cd1.setBold(values->bold);
    m_ui->cd1.setItalic(values->italic);
    m_ui->color->setFillColor(values->color);
    m_ui->TxtChineseFontSize->setText(QString::number(values->fontSize));
    m_ui->TxtChineseFontName->setText(values->fontName);
    m_ui->bold->setChecked(values->bold);
    m_ui->italic->setChecked(values->italic);
}

void ThumbFontWindow::chooseFont()
{
    // Cancelling the dialog changes nothing and stores nothing.
    const auto chosen = context().dialogs->chooseFont(this, m_ui->cd1);
    if (!chosen)
        return;
    m_ui->cd1 = *chosen;
    // The size box shows the dialog's exact size while the stored size is rounded: 10.5 shows as
    // 10.5 but is stored as 10, and 11.5 is stored as 12.
    const double size = chosen->pointSizeF();
    m_ui->TxtChineseFontName->setText(chosen->family());
    m_ui->TxtChineseFontSize->setText(QString::number(size));
    // Halves go to the even whole number, as the stored size is whole.
    lastChoice().size = static_cast<qint16>(std::nearbyint(size));
    lastChoice().name = chosen->family();
    m_ui->italic->setChecked(chosen->italic());
    m_ui->bold->setChecked(chosen->bold());
    QString error;
    // Bold and italic are read back from the boxes just set, so they match the dialog's choice. A
    // failed write only warns, and the controls keep showing the new font.
    if (!ThumbSettings::saveFont(context().folder.path(), m_set, lastChoice().name, lastChoice().size,
                                 m_ui->bold->isChecked(), m_ui->italic->isChecked(), &error))
        context().dialogs->message(this, QStringLiteral("Thumb font"),
                                   QStringLiteral("The font could not be stored: %1").arg(error),
                                   platform::Dialogs::Icon::Warning);
}

void ThumbFontWindow::chooseColor()
{
    // The dialog opens on the swatch's current colour, resolved against this window's palette.
    const auto chosen = context().dialogs->chooseColor(this, m_ui->color->fillColor().toQColor(palette()));
    if (!chosen)
        return;
    const platform::OleColor value = platform::OleColor::fromQColor(*chosen);
    // The swatch is updated before saving, so a failed save leaves it showing a colour that was
    // not stored.
    m_ui->color->setFillColor(value);
    QString error;
    if (!ThumbSettings::saveColor(context().folder.path(), m_set, value, &error))
        context().dialogs->message(this, QStringLiteral("Thumb font"),
                                   QStringLiteral("The colour could not be stored: %1").arg(error),
                                   platform::Dialogs::Icon::Warning);
}

Thumb::Thumb(platform::AppContext& context)
    : ThumbFontWindow(context, ThumbSettings::Set::First, QStringLiteral("Exit"))
{
    setObjectName(QStringLiteral("Thumb"));
}

Thumb2::Thumb2(platform::AppContext& context)
    : ThumbFontWindow(context, ThumbSettings::Set::Second, QStringLiteral("Return"))
{
    setObjectName(QStringLiteral("Thumb2"));
}

} // namespace shell
