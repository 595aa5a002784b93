/*
 * Builds and runs the character card window. The constructor lays out a fixed-size borderless
 * window with a hint line and ten caption and value label pairs. showWord replaces the row of
 * large character tiles with one tile per entry that CharacterCard::labels returns, and
 * ShowCharacterInfo fills the value lines for one entry of the stored list. Each tile carries its
 * entry index in an "entry" property and is filtered by the window itself, so a left-button
 * release inside a tile calls ShowCharacterInfo with that index. Clicks read m_found and
 * m_characters, which only showWord sets.
 */
#include "dictionary/ui/FrmInfo.h"

#include "dictionary/ui/FrmInfoControls.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "widgets/BorderlessSkin.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace dictionary {

namespace {

// Tile geometry in twips: the tiles are squares of kLabelSize, all on one row at kLabelTop.
constexpr double kLabelTop = 720;
constexpr double kLabelSize = 615;
constexpr double kFirstLabelLeft = 480;
constexpr double kSecondLabelLeft = 1335;

// The captions' bold face, at a size whose widest caption ("Japanese kun")
// fits before the value lines in the fonts Linux offers for MS Sans Serif.
QFont boldCaptionFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}

} // namespace

FrmInfo::FrmInfo(platform::AppContext& context)
    : windows::CharacterCardWindow(context)
    , m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("FrmInfo"));
    setWindowTitle(QStringLiteral("Info"));
    // The window is fixed at 8985 by 5400 twips, converted for this widget's screen, so the
    // twips-placed controls below keep their places.
    setFixedSize(platform::twipsToPixels(this, 8985), platform::twipsToPixels(this, 5400));

    // The skin is kept so onLoad can centre the window through it.
    m_skin = new widgets::BorderlessSkin(this, QStringLiteral("Info"));

    m_ui->Label2 = new platform::PlainLabel(QStringLiteral("Click on each character for more info."), this);
    m_ui->Label2->setObjectName(QStringLiteral("Label2"));
    m_ui->Label2->setAlignment(Qt::AlignCenter);
    m_ui->Label2->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));
    platform::place(m_ui->Label2, 1080, 360, 7215, 255);

    // Caption, then the line's top, by line index.
    const struct {
        const char* caption;
        double top;
        double height;
    } lines[CharacterCard::kLineCount] = {
        {"Translation", 1320, 255},  {"Pinyin", 1680, 255},
        {"Radical Nr", 2040, 255},   {"Strokes(trad) exl. radical", 2400, 615},
        {"Korean", 3360, 255},       {"Japanese on", 3720, 255},
        {"Japanese kun", 4080, 255}, {"Cantonese", 4440, 255},
        {"Tang", 4800, 255},         {"Strokes(trad)", 3000, 255},
    };
    for (int n = 0; n < CharacterCard::kLineCount; ++n) {
        QLabel*& caption = m_ui->Label10[n];
        caption = new platform::PlainLabel(QString::fromUtf8(lines[n].caption), this);
        caption->setObjectName(QStringLiteral("Label10_%1").arg(n));
        caption->setFont(boldCaptionFont());
        caption->setWordWrap(true);
        caption->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));
        platform::place(caption, 360, lines[n].top, 1440, lines[n].height);
        // Top-left alignment keeps a wrapped caption starting level with its value line.
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);

        QLabel*& value = m_ui->LblTxt[n];
        value = new platform::PlainLabel(this);
        value->setObjectName(QStringLiteral("LblTxt_%1").arg(n));
        value->setStyleSheet(QStringLiteral("color: #ffff80; background: transparent;"));
        platform::place(value, 1800, lines[n].top, 6855, 255);
    }
}

FrmInfo::~FrmInfo() = default;

void FrmInfo::onLoad()
{
    m_skin->centreOnScreen();
}

void FrmInfo::showWord(const QStringList& found, const platform::Database* characters)
{
    // Kept for ShowCharacterInfo, which later tile clicks call with an index into this list.
    m_found = found;
    m_characters = characters;
    // The previous word's tiles are deleted and the vector cleared, so object names restart at
    // Label1_0 and the row restarts at the first position.
    for (QLabel* label : m_ui->Label1)
        delete label;
    m_ui->Label1.clear();

    QFont large(QStringLiteral("Times New Roman"));
    large.setPointSizeF(21.75);
    // One label per entry that names a character; an empty entry gets none,
    // and each label keeps the entry it stands for.
    double left = kFirstLabelLeft;
    for (const CardLabel& card : CharacterCard::labels(found)) {
        auto* label = new platform::PlainLabel(card.character, this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(m_ui->Label1.size()));
        label->setFont(large);
        label->setAlignment(Qt::AlignCenter);
        // Dark blue characters on pale tiles: the dark skin would swallow them.
        label->setStyleSheet(QStringLiteral("color: #000040; background: #fff8e0; border: 1px solid #c8b88a;"));
        label->setCursor(Qt::PointingHandCursor);
        label->setProperty("entry", card.entry);
        platform::place(label, left, kLabelTop, kLabelSize, kLabelSize);
        label->installEventFilter(this);
        label->show();
        m_ui->Label1.push_back(label);
        // After the first tile the next one jumps to kSecondLabelLeft, and each later tile abuts
        // the one before it. For example, tiles start at 480, 1335, 1950 and 2565, leaving a
        // 240-twip gap after the first tile (480 + 615 = 1095).
        left = m_ui->Label1.size() == 1 ? kSecondLabelLeft : left + kLabelSize;
    }
    // The first tile's entry is shown at once. With no tiles, entry 0 is used, and if found is
    // empty too, ShowCharacterInfo gets an empty value.
    ShowCharacterInfo(m_ui->Label1.empty() ? 0 : m_ui->Label1.front()->property("entry").toInt());
}

void FrmInfo::ShowCharacterInfo(int entry)
{
    // An index outside m_found gives an empty value instead of an out-of-range read. Every one of
    // the ten lines is then set, so none keeps text from the previous character.
    const QString value = entry >= 0 && entry < m_found.size() ? m_found[entry] : QString();
    const CharacterCard::Lines lines = CharacterCard::values(value, m_characters);
    for (int n = 0; n < CharacterCard::kLineCount; ++n)
        m_ui->LblTxt[n]->setText(lines[n]);
}

bool FrmInfo::eventFilter(QObject* watched, QEvent* event)
{
    // A click acts on button-up and only if the pointer is still inside the tile, so a drag off
    // the tile does nothing. Only objects carrying an "entry" property count as tiles.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* label = qobject_cast<QLabel*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (label && mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())
            && label->property("entry").isValid()) {
            ShowCharacterInfo(label->property("entry").toInt());
            // The release is consumed here, so it never reaches the base filter.
            return true;
        }
    }
    // All other events and objects go to CharacterCardWindow's filter.
    return windows::CharacterCardWindow::eventFilter(watched, event);
}

} // namespace dictionary
