// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <variant>

namespace platform {

// A failure a caller can handle: where it came from, what went wrong and how to mend it.
struct Error {
    QString domain;
    qint64 code = 0;
    QString failureReason;
    QString recoverySuggestion;
    QVariantMap userInfo;

    QString description() const {
        return recoverySuggestion.isEmpty() ? failureReason
                                            : failureReason + QLatin1Char(' ') + recoverySuggestion;
    }
};

// Writes `error` through an optional out-parameter, the shape of operations ending in "error:".
inline void setError(Error* out, Error error) {
    if (out)
        *out = std::move(error);
}

// A value or the error that prevented it.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<T>(m_state); }
    T& value() & { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<Error>(m_state); }

private:
    std::variant<T, Error> m_state;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

} // namespace platform
