#pragma once
// The Serializer's operations on a background worker; each routine resumes on the main thread.
// The stream overloads work on the caller's stream, which must outlive the task and must not be
// touched meanwhile.
#include "data/serialization/Serializer.h"
#include "engine/time/Background.h"
#include "engine/time/Task.h"

#include <filesystem>
#include <optional>

namespace pg {

class SerializerAsync {
public:
    // A failure is logged and otherwise swallowed.
    template <class T>
    static Task<> Serialize(std::ostream& stream, T value) {
        auto job = [&stream, &value] { return Serializer::Serialize(stream, value); };
        Result<void> written = co_await RunInBackground(job);
        if (!written) Log::Error("[Serializer] write to stream failed: " + written.Message());
    }

    // The result of Serializer::Serialize(path, value).
    template <class T>
    static Task<bool> Serialize(std::filesystem::path path, T value) {
        auto job = [&path, &value] { return Serializer::Serialize(path, value); };
        co_return co_await RunInBackground(job);
    }

    // None on any failure.
    template <class T>
    static Task<std::optional<T>> Deserialize(std::istream& stream) {
        auto job = [&stream] { return Serializer::Deserialize<T>(stream); };
        Result<T> read = co_await RunInBackground(job);
        if (!read) co_return std::nullopt;
        co_return std::optional<T>(std::move(read).Value());
    }

    // The result of Serializer::Deserialize(path, fallback).
    template <class T>
    static Task<T> Deserialize(std::filesystem::path path, T fallback) {
        auto job = [&path, &fallback] { return Serializer::Deserialize<T>(path, std::move(fallback)); };
        co_return co_await RunInBackground(job);
    }
};

} // namespace pg
