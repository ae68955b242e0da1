// Result<T>: a value, or the reason there is none.
//
// The core reports every failure this one way: a parser gives the parsed
// value or a message, an I/O step (Result<void>) succeeds or says why not.
// The message is for a person and names what failed (a file, a key, a
// line); the core never prints it. The front ends decide whether it is an
// error, a warning or nothing.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace glyphmint {

// The failure side of a Result, made by Fail(message) so that a function
// returning Result<T> can return either a T or Fail(...).
struct Failure {
    std::string Message;
};

inline Failure Fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : error_(std::move(failure.Message)) {}

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }

    // Only when Ok().
    T& Value() & { return *value_; }
    const T& Value() const& { return *value_; }
    T&& Value() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }

    // "" when Ok().
    const std::string& Error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : error_(std::move(failure.Message)), ok_(false) {}

    bool Ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& Error() const { return error_; }

private:
    std::string error_;
    bool ok_ = true;
};

using Status = Result<void>;

} // namespace glyphmint
