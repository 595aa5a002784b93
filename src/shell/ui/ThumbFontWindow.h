#pragma once

#include "platform/ui/Window.h"
#include "shell/ThumbSettings.h"

#include <memory>

namespace shell {

// A "Thumb font" window: one Chinese display font and one colour kept in
// "settings.mdb". `Thumb` edits the plain columns, `Thumb2` those ending in "2".
class ThumbFontWindow : public platform::Window {
    Q_OBJECT
public:
    ThumbFontWindow(platform::AppContext& context, ThumbSettings::Set set, const QString& exitCaption);
    ~ThumbFontWindow() override;

    void onLoad() override;

    // "Choose Chinese Font settings" and "Choose color".
    void chooseFont();
    void chooseColor();

private:
    struct Controls;

    std::unique_ptr<Controls> m_ui;
    ThumbSettings::Set m_set;
};

class Thumb : public ThumbFontWindow {
    Q_OBJECT
public:
    explicit Thumb(platform::AppContext& context);
};

class Thumb2 : public ThumbFontWindow {
    Q_OBJECT
public:
    explicit Thumb2(platform::AppContext& context);
};

} // namespace shell
