/*
 * Shows one character, very large, in a borderless tool window, then grabs the window as a picture
 * and writes it as BMP to the capture file in the work folder. captureCharacter sets the text,
 * centres the window on the primary screen, shows it and captures at once. m_busy makes a capture
 * that starts while grab() runs get a message instead. If the write fails, the old capture file is
 * removed. In every case the window is then unloaded through the registry, when there is one.
 */
#include "authoring/ui/createanimation.h"

#include "authoring/CaptureFont.h"
#include "authoring/Log.h"
#include "authoring/WorkFolder.h"
#include "authoring/ui/createanimationControls.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>

namespace authoring {

namespace {

// Fonts that hold the CJK glyphs, tried after the named one, so a missing
// font never gives empty boxes.
const QStringList kFallbackFonts{QStringLiteral("AR PL UMing CN"), QStringLiteral("HanaMinA"),
                                 QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Serif CJK SC")};

} // namespace

createanimation::createanimation(platform::AppContext& context)
    : windows::CharacterCaptureWindow(context)
    , m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("createanimation"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    m_ui->TextBox1 = new platform::PlainLabel(this);
    m_ui->TextBox1->setObjectName(QStringLiteral("TextBox1"));
    m_ui->TextBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_ui->TextBox1->setForegroundRole(QPalette::Text);
    // The label is placed in twips like the window's size below, so it spans the whole capture
    // area.
    platform::place(m_ui->TextBox1, 0, 0, 7000, 7000);
    m_ui->cmdCaptureActive = new QPushButton(QStringLiteral("Screen capture"), this);
    m_ui->cmdCaptureActive->setObjectName(QStringLiteral("cmdCaptureActive"));
    // The button stays hidden because grab() draws visible children, and a shown button would end
    // up in the picture; captures start from code instead.
    m_ui->cmdCaptureActive->hide();
    setFixedSize(platform::twipsToPixels(this, 7005), platform::twipsToPixels(this, 6990));
    connect(m_ui->cmdCaptureActive, &QPushButton::clicked, this, [this] { cmdCaptureActive_Click(); });
}

createanimation::~createanimation() = default;

void createanimation::onLoad()
{
    QFont font;
    const QString named = captureFontName();
    // Qt tries the families in order: the configured capture font (or the designed one when none
    // is named), then each fallback.
    font.setFamilies(QStringList{named.isEmpty() ? designedFontName() : named} + kFallbackFonts);
    // At 6405 of the label's 7000 twips, the one character nearly fills the picture.
    font.setPixelSize(platform::twipsToPixels(this, 6405));
    font.setWeight(QFont::Light);
    m_ui->TextBox1->setFont(font);
}

bool createanimation::captureCharacter(const QString& text)
{
    m_ui->TextBox1->setText(text);
    // With no primary screen, the window is shown where it already is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    return cmdCaptureActive_Click();
}

bool createanimation::cmdCaptureActive_Click(QString* error)
{
    if (m_busy != 0) {
        if (context().dialogs)
            context().dialogs->message(this, QStringLiteral("ZIVEve"),
                                       QStringLiteral("Wait for prior operation to finish"));
        return false;
    }
    // m_busy is nonzero only for the length of the grab.
    m_busy = -1;
    const QImage picture = grab().toImage();
    m_busy = 0;

    bool saved = false;
    QString why;
    if (const std::optional<QString> folder = ensureWorkFolder(context().folder.path(), &why)) {
        QSaveFile file(captureFilePath(context().folder.path()));
        // The chain stops at the first failure. QSaveFile writes to a temporary file and only
        // commit replaces the target, so a failed write leaves any earlier file untouched. That is
        // why it is removed below.
        saved = file.open(QIODevice::WriteOnly) && picture.save(&file, "BMP") && file.commit();
        if (!saved)
            why = file.errorString();
    }
    if (!saved) {
        qCWarning(lcAuthoring) << "capture not written:" << why;
        // An older capture left in place would put another character under
        // the contributor's pen.
        QFile::remove(captureFilePath(context().folder.path()));
        if (error)
            *error = why;
    }
    // The window is unloaded whether or not the save succeeded.
    if (context().windows)
        context().windows->unload(this);
    return saved;
}

} // namespace authoring
