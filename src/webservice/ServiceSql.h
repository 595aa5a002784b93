#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <variant>

// Every statement the program sends to the exchange service is built here.
// Values never reach a statement except through quote(): text goes between
// single quotes with each quote doubled, numbers go in as decimal digits, so
// nothing typed or downloaded can change what a statement does.
namespace webservice {

class ServiceSql {
public:
    using Value = std::variant<QString, qint64>;

    // The value as it stands in a statement, or nothing (with a reason) when
    // the text holds a character that a statement cannot carry intact:
    // control characters and characters XML cannot hold.
    static std::optional<QString> quote(const Value& value, QString* error = nullptr);

    // Fills each "?" of a fixed statement with the next value, quoted.
    // Fails when a value is refused or the counts differ.
    static std::optional<QString> build(QStringView pattern, const QList<Value>& values, QString* error = nullptr);
};

} // namespace webservice
