#pragma once

#include "strokes/StrokeData.h"

#include <QString>
#include <QStringView>
#include <optional>

// The one-line page that hands a stroke list to the stroke player as its
// parameter "StrokeData". The page is what the databases and "strokes.html"
// hold; here it is only ever taken apart, never shown as a page.
namespace strokes {

class AnimationPage {
public:
    // The fixed text before the stroke data, and after it.
    static QString opening();
    static QString closing();

    // The page around a stroke list, kept as given (hand-typed text too).
    static QString wrap(const QString& strokeDataText);

    // The stroke list text of a page. Blanks and line ends around the page
    // are allowed (the page file ends with CR LF); anything else that differs
    // from the fixed text gives nothing and `error` says why.
    static std::optional<QString> strokeDataText(QStringView page, QString* error = nullptr);

    // The stroke list of a page, read strictly.
    static std::optional<StrokeData> read(QStringView page, QString* error = nullptr);
};

} // namespace strokes
