#pragma once

#include <utility>
#include <variant>

namespace glintfold {

// The outcome of an operation that can fail with a typed error. Success holds a T, failure an E;
// reading the wrong side is a programming error (std::get throws).
template<typename T, typename E> class [[nodiscard]] Result {
public:
    Result(T value)
        : m_value(std::in_place_index<0>, std::move(value)) {}
    Result(E error)
        : m_value(std::in_place_index<1>, std::move(error)) {}

    [[nodiscard]] bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }

    [[nodiscard]] const T& value() const& { return std::get<0>(m_value); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(m_value)); }
    [[nodiscard]] const E& error() const { return std::get<1>(m_value); }

    friend bool operator==(const Result&, const Result&) = default;

private:
    std::variant<T, E> m_value;
};

// Success without a value.
struct Done {
    friend bool operator==(Done, Done) = default;
};

} // namespace glintfold
