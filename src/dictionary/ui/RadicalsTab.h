#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace platform {
class Database;
}

namespace dictionary {

// The "Radicals" tab: the chart of the 214 radicals, the meaning of the one
// under the mouse in Txtradical, a click that speaks the radical, a right
// press that shows its number, strokes, meaning and pinyin in the "Info"
// frame, the switch between the traditional and simplified charts, and the
// picture of the forms radicals take inside characters.
class RadicalsTab : public QWidget {
    Q_OBJECT
public:
    explicit RadicalsTab(QWidget* parent = nullptr);
    ~RadicalsTab() override;

    struct Hooks {
        std::function<const platform::Database*()> characters; // the character database, or none
        std::function<void(const QString&)> speak;             // says a text with the window's voice
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    void radikal_MouseMove(int index);
    void radikal_MouseDown(int index, Qt::MouseButton button);
    void radikal_Click(int index);

private:
    struct Controls;

    const platform::Database* characters() const;

    std::unique_ptr<Controls> m_ui;
    Hooks m_hooks;
};

} // namespace dictionary
