#pragma once
// The outcome of every load: success with data, or failure with no data. Made once, never changed.
//   AsyncResult<LibraryInfo> r = co_await storage.GetLocalVersion<LibraryInfo>("library.bin");
//   if (r.Success()) Use(*r.Data());
#include <cassert>
#include <optional>
#include <utility>

namespace pg {

template <class T>
class AsyncResult {
public:
    // A failure.
    AsyncResult() = default;
    // As the loaders build it: the data is kept only when success is true.
    AsyncResult(bool success, T data) : success_(success) {
        if (success) data_.emplace(std::move(data));
    }

    static AsyncResult Succeeded(T data) { return AsyncResult(true, std::move(data)); }
    static AsyncResult Failed() { return AsyncResult(); }

    bool Success() const { return success_; }
    explicit operator bool() const { return success_; }

    // None when Success is false.
    const std::optional<T>& Data() const& { return data_; }
    std::optional<T>&& Data() && { return std::move(data_); }

    // The data of a successful result (check Success first).
    const T& Value() const& { assert(success_ && "Value() of a failed AsyncResult: check Success() first"); return *data_; }
    T&& Value() && { assert(success_ && "Value() of a failed AsyncResult: check Success() first"); return std::move(*data_); }

private:
    bool success_ = false;
    std::optional<T> data_;
};

} // namespace pg
