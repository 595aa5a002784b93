#pragma once

#include <QString>

namespace chat::classroom {

// The stores report why a step failed through an optional error text.
inline void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace chat::classroom
