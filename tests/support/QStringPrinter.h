#pragma once

// GoogleTest prints a failed comparison of texts as the texts, not as their
// code units.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
