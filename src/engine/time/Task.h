#pragma once
// Task<T>: a routine written as a C++20 coroutine.
//
//   pg::Task<int> CountDown() { co_await pg::Delay(1.0); co_return 3; }
//   pg::Task<> Open() { int n = co_await CountDown(); ... }
//
// A task starts running as soon as it is called (up to its first wait) and is awaitable from
// another task. The Task object owns the coroutine: destroying it ends the routine where it waits
// (its pending waits are withdrawn, nothing resumes it later). To let a routine run on its own,
// hand it to the scheduler with StartRoutine (engine/time/Routines.h), optionally for an owner.
//
// An exception escaping a routine ends that routine. It is rethrown to a task that co_awaits it,
// and logged (once) when nobody awaits it, so it never ends the program.
//
// Compiler caveat (g++ 12): a lambda with captures that have destructors (std::string,
// shared_ptr, ...) or a braced aggregate temporary with such members, written inside the same
// expression as a co_await, is destroyed twice (a double free). Name it first:
//     auto job = [path] { return Read(path); };   co_await pg::RunInBackground(job);
// or pass arguments: co_await pg::RunInBackground(Read, path). The engine's awaitables refuse
// such temporaries at compile time (see detail::SafeTemporary); plain lambdas capturing by
// reference, `this` or numbers are fine inline.
#include <cassert>
#include <coroutine>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace pg {

template <class T = void>
class Task;

namespace detail {

// True when an argument of type T&& can be written as a temporary inside a co_await expression
// without meeting the g++ 12 double-destruction bug described above: lvalues are never
// temporaries; rvalues must be trivially destructible, or be class types built by a constructor
// (not braced aggregates) that are not lambdas. Lambdas cannot be told apart from other classes,
// so any rvalue callable with a destructor is refused by the awaitables that take callables.
template <class T>
inline constexpr bool SafeTemporary =
    std::is_lvalue_reference_v<T> || std::is_trivially_destructible_v<std::remove_reference_t<T>> ||
    !std::is_aggregate_v<std::remove_cvref_t<T>>;
template <class F>
inline constexpr bool SafeCallableTemporary =
    std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_reference_t<F>>;

// Logs an exception that ended a routine, unless the same exception was logged already (it is
// rethrown up a chain of awaiting tasks, and only the first routine that nobody awaits logs it).
void LogRoutineException(const std::exception_ptr& error) noexcept;

struct PromiseBase {
    std::coroutine_handle<> Continuation;
    std::exception_ptr Error;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) const noexcept {
            std::coroutine_handle<> next = self.promise().Continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept {
        Error = std::current_exception();
        if (!Continuation) LogRoutineException(Error);
    }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> Value;
    Task<T> get_return_object() noexcept;
    template <class U = T>
    void return_value(U&& value) { Value.emplace(std::forward<U>(value)); }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() const noexcept {}
};

} // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle handle) : handle_(handle) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    // False for a default-constructed or moved-from task.
    bool Valid() const { return static_cast<bool>(handle_); }
    // The routine has finished, by returning or by an exception. An empty task counts as done.
    bool Done() const { return !handle_ || handle_.done(); }
    bool Failed() const { return handle_ && handle_.done() && handle_.promise().Error; }
    std::exception_ptr Exception() const { return handle_ ? handle_.promise().Error : nullptr; }

    // The returned value of a finished task; rethrows its exception. Check Done() (and Failed())
    // first: asking an unfinished task is a programming error.
    decltype(auto) Result() & { return Get(); }
    decltype(auto) Result() && { return std::move(*this).GetMoved(); }

    // Ends the routine now (same as destroying the task).
    void Reset() {
        if (handle_) std::exchange(handle_, {}).destroy();
    }
    // Gives up ownership of the coroutine (the scheduler takes it over for StartRoutine).
    std::coroutine_handle<> Release() { return std::exchange(handle_, {}); }

    struct Awaiter {
        Handle Child;
        bool await_ready() const noexcept { return !Child || Child.done(); }
        void await_suspend(std::coroutine_handle<> parent) const noexcept {
            assert(!Child.promise().Continuation && "a task can be awaited by one routine at a time");
            Child.promise().Continuation = parent;
        }
    };
    auto operator co_await() & noexcept {
        struct LvalueAwaiter : Awaiter {
            Task* Self;
            decltype(auto) await_resume() const { return Self->Get(); }
        };
        return LvalueAwaiter{{handle_}, this};
    }
    auto operator co_await() && noexcept {
        struct RvalueAwaiter : Awaiter {
            Task* Self;
            decltype(auto) await_resume() const { return std::move(*Self).GetMoved(); }
        };
        return RvalueAwaiter{{handle_}, this};
    }

private:
    void Check() const {
        if (!handle_) throw std::logic_error("Result() of an empty task");
        assert(handle_.done() && "Result() of an unfinished task: wait for Done() first");
        if (!handle_.done()) throw std::logic_error("Result() of an unfinished task");
        if (handle_.promise().Error) std::rethrow_exception(handle_.promise().Error);
    }
    decltype(auto) Get() const {
        Check();
        if constexpr (std::is_void_v<T>) return;
        else return static_cast<T&>(*handle_.promise().Value);
    }
    decltype(auto) GetMoved() && {
        Check();
        if constexpr (std::is_void_v<T>) return;
        else return T(std::move(*handle_.promise().Value));
    }

    Handle handle_;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
} // namespace detail

} // namespace pg
