#pragma once

#include <QString>

namespace exchange {

// `text` as a sentence of its own: ended with a full stop unless it already
// ends with one (or with "!" or "?"), so that a reason quoted from elsewhere
// (a network or database error) does not run into the next sentence.
QString sentence(const QString& text);

} // namespace exchange
