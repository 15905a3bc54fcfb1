/*
 * Carries either a value or an Error back to the caller and gives macros to pass errors upward.
 * Callers test Ok() before reading either side. PG_TRY returns a fresh Error rather than the
 * failed Result, so the enclosing function may return a Result of another type.
 */
#pragma once
// Success-or-error results for code that must not throw across a layer.
//   Result<int> Parse(...);  return 5;  return Error("bad digit");
//   PG_TRY(value, Parse(text));   // passes the error up in one line
#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace pg {

struct Error {
    std::string Message;
    Error() = default;
    // Explicit, so in a function returning Result<std::string> a plain string becomes the value
    // and not an error.
    explicit Error(std::string message) : Message(std::move(message)) {}
};

template <class T>
class [[nodiscard]] Result {
public:
    // Both constructors are implicit so that a return statement can name a value or an Error
    // directly. The alternative is picked by index, which Ok() then reads.
    Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}

    bool Ok() const { return data_.index() == 0; }
    explicit operator bool() const { return Ok(); }

    T& Value() & { assert(Ok() && "Value() of a failed Result: check Ok() first"); return std::get<0>(data_); }
    const T& Value() const& { assert(Ok() && "Value() of a failed Result: check Ok() first"); return std::get<0>(data_); }
    // Called on an expiring Result, this hands out the value for moving, so move-only types work;
    // PG_TRY relies on it.
    T&& Value() && { assert(Ok() && "Value() of a failed Result: check Ok() first"); return std::get<0>(std::move(data_)); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

    const Error& Err() const { assert(!Ok() && "Err() of a successful Result"); return std::get<1>(data_); }
    const std::string& Message() const { return Err().Message; }
    // Copies the stored value and leaves the Result intact. The fallback is built by the caller
    // even when it goes unused.
    T ValueOr(T fallback) const& { return Ok() ? std::get<0>(data_) : std::move(fallback); }

private:
    std::variant<T, Error> data_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    // A default-constructed Result<void> is a success, so `return {};` reports one.
    Result() = default;
    Result(Error error) : error_(std::move(error)), ok_(false) {}

    bool Ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const Error& Err() const { assert(!ok_ && "Err() of a successful Result"); return error_; }
    const std::string& Message() const { return Err().Message; }

private:
    Error error_;
    bool ok_ = true;
};

} // namespace pg

#define PG_CONCAT_INNER(a, b) a##b
#define PG_CONCAT(a, b) PG_CONCAT_INNER(a, b)

// PG_TRY(name, expr): evaluates expr (a Result<T>); on error returns that error from the enclosing
// function, otherwise declares `auto name` holding the value.
#define PG_TRY(name, expr)                                             \
    auto PG_CONCAT(pg_try_, __LINE__) = (expr);                        \
    if (!PG_CONCAT(pg_try_, __LINE__).Ok())                            \
        return ::pg::Error(PG_CONCAT(pg_try_, __LINE__).Err());        \
    auto name = std::move(PG_CONCAT(pg_try_, __LINE__)).Value()

// PG_TRY_VOID(expr): for Result<void>.
#define PG_TRY_VOID(expr)                                              \
    do {                                                               \
        auto pg_try_void_ = (expr);                                    \
        if (!pg_try_void_.Ok()) return ::pg::Error(pg_try_void_.Err()); \
    } while (0)
