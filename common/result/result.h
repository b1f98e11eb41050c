#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace support {

// Error
//
// The text of a failed step. Commands turn it into their answer through the
// failure convention; nothing else is carried.
struct Error {
    std::string text;
};

// Result<T, E>
//
// The value of a step that can fail, or the error of its failure.
// `Result<void>` carries only the outcome. With the default E, `error()` is the
// error text; a module with typed errors passes its own E and gets it back whole.
template <typename T, typename E = Error> class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(E error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    decltype(auto) error() const {
        if constexpr (std::is_same_v<E, Error>) {
            return (std::get<1>(state_).text);
        } else {
            return (std::get<1>(state_));
        }
    }

  private:
    std::variant<T, E> state_;
};

template <typename E> class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;
    Result(E error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }

    decltype(auto) error() const {
        if constexpr (std::is_same_v<E, Error>) {
            return (error_->text);
        } else {
            return (*error_);
        }
    }

  private:
    std::optional<E> error_;
};

inline Error fail(std::string text) {
    return Error{std::move(text)};
}

} // namespace support
