#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QFrame;
class QLabel;
class QScrollBar;

namespace shell {

// The "Translator" tab: the tile area in which the page translator lays out
// a pasted page word by word, with its scroll bar. The window's resize lays
// the area out.
class TranslatorTab : public QWidget {
    Q_OBJECT
public:
    explicit TranslatorTab(QWidget* parent = nullptr);

    // The state a window load starts the translator from.
    void startFresh();
    // Fits the tile area to the window's size (the window's Form_Resize).
    void layOutTileArea(const QWidget* window);
    void SetTileScrollRange();

    // The window's colours and Chinese typeface reach the first tile, from
    // which the translator makes the others; without tiles nothing changes.
    void showTileColors(const std::optional<QColor>& back, const std::optional<QColor>& fore);
    void setTileFontFamily(const QString& family);

    QFrame* OuterPict;
    QWidget* innerpict;
    QScrollBar* VBar;

    qint16 ReadingPosition = 0;
    qint16 NextTileIndex = 1;
    float NextTileLeft = 615;
    qint16 TileCount = 0;

private:
    QLabel* m_firstTile = nullptr; // Label1(0), made by the translator
};

} // namespace shell
