#pragma once
// Typed preferences: one object per key with its default. The value is read from the store on
// first use and cached; later changes of the same key made elsewhere are not seen. The encodings
// below are what earlier releases wrote, so they must not change:
//   PrefsInt    integer                         PrefsBool     integer 1 / 0 (true only for 1)
//   PrefsFloat  text, fixed point, 20 decimals  PrefsString   text
//   PrefsDateTime text, the 64-bit binary date in decimal
//   PrefsEnum   integer, the enumerator's number
#include "engine/Event.h"
#include "base/DateTime.h"
#include "platform/prefs/PreferenceStore.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace pg::prefs {

template <class T>
class PrefsValue {
public:
    PrefsValue(PreferenceStore& store, std::string key, T defaultValue, bool autoSave)
        : store_(store), key_(std::move(key)), value_(defaultValue), default_(std::move(defaultValue)),
          autoSave_(autoSave) {}
    virtual ~PrefsValue() = default;
    PrefsValue(const PrefsValue&) = delete;
    PrefsValue& operator=(const PrefsValue&) = delete;

    const std::string& Key() const { return key_; }
    const T& Default() const { return default_; }

    const T& Value() {
        if (!loaded_) {
            if (store_.HasKey(key_)) {
                value_ = Load(default_);
            } else {
                value_ = default_;
                if (autoSave_) Save();
            }
            loaded_ = true;
        }
        return value_;
    }

    // Stores the value and raises OnChange.
    virtual void Set(T v) {
        value_ = std::move(v);
        loaded_ = true;
        Save();
        OnChange.Raise();
    }

    bool Exists() const { return store_.HasKey(key_); }

    Event<> OnChange;

protected:
    virtual void Save() = 0;
    virtual T Load(const T& defaultValue) = 0;

    // Set for value types: only a different value is stored and announced, but the key is written
    // at least once, so setting the default still creates it.
    void SetIfChanged(T v) {
        if (!(v == Value())) PrefsValue::Set(std::move(v));
        if (!Exists()) Save();
    }

    PreferenceStore& store_;
    std::string key_;
    T value_;

private:
    T default_;
    bool autoSave_;
    bool loaded_ = false;
};

class PrefsInt final : public PrefsValue<std::int32_t> {
public:
    PrefsInt(PreferenceStore& store, std::string key, std::int32_t defaultValue = 0)
        : PrefsValue(store, std::move(key), defaultValue, false) {}
    void Set(std::int32_t v) override { SetIfChanged(v); }
    void Increment(std::int32_t amount = 1) { Set(Value() + amount); }
    void Decrement(std::int32_t amount = 1) { Set(Value() - amount); }

protected:
    void Save() override;
    std::int32_t Load(const std::int32_t& defaultValue) override;
};

class PrefsFloat final : public PrefsValue<float> {
public:
    PrefsFloat(PreferenceStore& store, std::string key, float defaultValue = 0)
        : PrefsValue(store, std::move(key), defaultValue, false) {}
    void Set(float v) override { SetIfChanged(v); }
    void Increment(float amount) { Set(Value() + amount); }
    void Decrement(float amount) { Set(Value() - amount); }

    static std::string Encode(float v);                // fixed point, 20 decimals, "." separator
    static std::optional<float> Decode(std::string_view text);

protected:
    void Save() override;
    float Load(const float& defaultValue) override;
};

class PrefsBool final : public PrefsValue<bool> {
public:
    PrefsBool(PreferenceStore& store, std::string key, bool defaultValue = false, bool autoSave = false)
        : PrefsValue(store, std::move(key), defaultValue, autoSave) {}
    void Set(bool v) override { SetIfChanged(v); }

protected:
    void Save() override;
    bool Load(const bool& defaultValue) override;
};

class PrefsString final : public PrefsValue<std::string> {
public:
    PrefsString(PreferenceStore& store, std::string key, std::string defaultValue = {})
        : PrefsValue(store, std::move(key), std::move(defaultValue), false) {}

protected:
    void Save() override;
    std::string Load(const std::string& defaultValue) override;
};

class PrefsDateTime final : public PrefsValue<DateTime> {
public:
    PrefsDateTime(PreferenceStore& store, std::string key, DateTime defaultValue = DateTime::MinValue())
        : PrefsValue(store, std::move(key), defaultValue, false) {}

protected:
    void Save() override;
    // Text that is not a 64-bit decimal number or not a valid binary date reads as the default.
    DateTime Load(const DateTime& defaultValue) override;
};

template <class E>
    requires std::is_enum_v<E>
class PrefsEnum final : public PrefsValue<E> {
public:
    PrefsEnum(PreferenceStore& store, std::string key, E defaultValue)
        : PrefsValue<E>(store, std::move(key), defaultValue, false) {}
    void Set(E v) override { this->SetIfChanged(v); }

protected:
    void Save() override { (void)this->store_.SetInt(this->key_, static_cast<std::int32_t>(this->value_)); }
    E Load(const E& defaultValue) override {
        auto stored = this->store_.GetInt(this->key_);
        return stored ? static_cast<E>(*stored) : defaultValue;
    }
};

} // namespace pg::prefs
