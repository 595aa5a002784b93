#pragma once

#include <QString>
#include <optional>
#include <utility>

// How the user controls report a failure. Every property write and method
// that can fail returns a Status (or a Result when it also gives a value); a
// failed call carries the error number the control's hosts know and a text,
// and leaves the control exactly as it was. Nothing here throws.
namespace controls {

enum class ErrorCode {
    None = 0,
    DivisionByZero = 11,
    Overflow = 6,
    TypeMismatch = 13,
    FileNotFound = 53,
    PermissionDenied = 70,
    FileAccess = 75,
    PathNotFound = 76,
    ElementMissing = 340,
    InvalidPropertyValue = 380,
    InvalidPicture = 481,
};

class Status {
public:
    Status() = default;
    static Status success() { return {}; }
    static Status failure(ErrorCode code, QString text) { return Status(code, std::move(text)); }

    bool ok() const { return m_code == ErrorCode::None; }
    explicit operator bool() const { return ok(); }
    ErrorCode code() const { return m_code; }
    const QString& text() const { return m_text; }

private:
    Status(ErrorCode code, QString text) : m_code(code), m_text(std::move(text)) {}
    ErrorCode m_code = ErrorCode::None;
    QString m_text;
};

template <typename T>
class Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Status failed) : m_status(std::move(failed)) {}

    bool ok() const { return m_status.ok() && m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    const Status& status() const { return m_status; }

private:
    std::optional<T> m_value;
    Status m_status;
};

} // namespace controls
