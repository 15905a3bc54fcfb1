#pragma once
// Little-endian binary writing and reading for the game's stored records: fixed-width integers
// and floats, one-byte bools, and strings as a UTF-8 byte count in 7-bit groups (low group first,
// high bit set on every byte but the last) followed by the bytes.
//
// The reader never reads past its input: the first failed read marks it failed, keeps the first
// error text, and every later read returns zero values. Check Ok() (or Finish()) before trusting
// what was read; use ReadCount() before allocating for a stored count.
#include "base/Result.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pg::binary {

class Writer {
public:
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void Bool(bool v) { bytes_.push_back(v ? 1 : 0); }
    void I32(std::int32_t v) { Little(std::uint32_t(v), 4); }
    void U32(std::uint32_t v) { Little(v, 4); }
    void I64(std::int64_t v) { Little(std::uint64_t(v), 8); }
    void F32(float v) { Little(std::bit_cast<std::uint32_t>(v), 4); }
    void F64(double v) { Little(std::bit_cast<std::uint64_t>(v), 8); }
    void VarU32(std::uint32_t v) {
        while (v >= 0x80) {
            bytes_.push_back(std::uint8_t(v | 0x80));
            v >>= 7;
        }
        bytes_.push_back(std::uint8_t(v));
    }
    void String(std::string_view text) {
        VarU32(std::uint32_t(text.size()));
        Raw({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    void Raw(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    void Reserve(std::size_t bytes) { bytes_.reserve(bytes_.size() + bytes); }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    void Little(std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) bytes_.push_back(std::uint8_t(v >> (8 * i)));
    }

    std::vector<std::uint8_t> bytes_;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    bool Ok() const { return error_.empty(); }
    const std::string& ErrorText() const { return error_; }
    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return data_.size() - position_; }

    // Marks the reader failed (keeps the first reason) and stops every later read.
    void Fail(std::string reason) {
        if (error_.empty()) error_ = std::move(reason) + " at byte " + std::to_string(position_);
        position_ = data_.size();
    }

    std::uint8_t U8() { return Need(1, "byte") ? data_[position_++] : 0; }
    bool Bool() { return U8() != 0; }
    std::int32_t I32() { return std::int32_t(Little(4, "int32")); }
    std::uint32_t U32() { return std::uint32_t(Little(4, "uint32")); }
    std::int64_t I64() { return std::int64_t(Little(8, "int64")); }
    float F32() { return std::bit_cast<float>(std::uint32_t(Little(4, "float"))); }
    double F64() { return std::bit_cast<double>(Little(8, "double")); }

    // At most five bytes; a value that does not fit 32 bits fails.
    std::uint32_t VarU32() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            std::uint8_t b = U8();
            if (!Ok()) return 0;
            if (shift == 28 && b > 0x0f) break;
            value |= std::uint32_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return value;
        }
        Fail("bad 7-bit encoded length");
        return 0;
    }
    std::string String() {
        std::uint32_t length = VarU32();
        if (!Ok()) return {};
        if (length > INT32_MAX || !Need(length, "string")) return Fail("string longer than the data"), std::string();
        std::string text(reinterpret_cast<const char*>(data_.data() + position_), length);
        position_ += length;
        return text;
    }
    std::span<const std::uint8_t> Raw(std::size_t count) {
        if (!Need(count, "bytes")) return {};
        auto out = data_.subspan(position_, count);
        position_ += count;
        return out;
    }

    // Reads an int32 element count and checks it against the bytes left, given the smallest
    // stored size of one element: a negative count, or one that cannot fit, fails and gives 0.
    std::int32_t ReadCount(std::size_t minElementBytes, const char* what) {
        std::int32_t count = I32();
        if (!Ok()) return 0;
        if (count < 0) return Fail(std::string("negative ") + what + " count"), 0;
        if (minElementBytes > 0 && std::uint64_t(count) * minElementBytes > Remaining())
            return Fail(std::string(what) + " count " + std::to_string(count) + " exceeds the data"), 0;
        return count;
    }

    // Success when every read so far worked.
    Result<void> Finish() const {
        if (Ok()) return {};
        return Error(error_);
    }

private:
    bool Need(std::size_t count, const char* what) {
        if (!Ok()) return false;
        if (count > Remaining()) {
            Fail(std::string("data ends inside a ") + what);
            return false;
        }
        return true;
    }
    std::uint64_t Little(int width, const char* what) {
        if (!Need(std::size_t(width), what)) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i) v |= std::uint64_t(data_[position_ + i]) << (8 * i);
        position_ += std::size_t(width);
        return v;
    }

    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
    std::string error_;
};

} // namespace pg::binary
