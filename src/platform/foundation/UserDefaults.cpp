#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemLog.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

namespace orvane::platform {

namespace {

// Why the file could not hold `value` at `depth` (the file's object is level 1) and still read back
// at the next launch, or nothing when it can.
std::optional<std::string> unwritable(const Json& value, int depth) {
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        return "a number that is not finite has no JSON form";
    if (value.is_structured()) {
        if (depth > json::maximumDepth)
            return "a value nested deeper than " + std::to_string(json::maximumDepth) + " levels cannot be read back";
        for (const auto& item : value) {
            if (auto reason = unwritable(item, depth + 1)) return reason;
        }
    }
    return std::nullopt;
}

std::optional<double> numberAsDouble(const Json& value) {
    if (value.is_number_float() || value.is_number_integer()) return value.get<double>();  // unsigned too
    return std::nullopt;
}

std::atomic<UserDefaults*> standardOverride{nullptr};

} // namespace

struct UserDefaults::Impl {
    std::optional<std::filesystem::path> file;
    mutable std::mutex mutex;
    std::map<std::string, Json> values;  // ordered, so the file lists keys in order
    bool lastWriteSucceeded = true;

    void load() {
        auto reading = paths::readRegularFile(*file, maximumFileBytes);
        if (reading.found == paths::FileReading::Found::refused) {
            // Set aside as a damaged file is: we start empty and the next write replaces it.
            SystemLog::shared().log(LogLevel::error, "Kestrune", "defaults", "ignoring " + file->string() + ", which " + reading.problem);
            return;
        }
        if (!reading.wasRead()) return;
        try {
            Json object = json::parseObject(reading.contents);
            for (auto& [key, value] : object.items()) {
                if (!value.is_null()) values[key] = std::move(value);
            }
        } catch (const json::DecodingError& error) {
            // A damaged file is set aside in memory: we start empty and the next write replaces it.
            values.clear();
            SystemLog::shared().log(LogLevel::error, "Kestrune", "defaults",
                                    "ignoring damaged " + file->string() + ": " + error.what());
        }
    }

    // Called with the mutex held, so writes reach the file in the order the changes were made.
    void store() {
        if (!file) return;
        Json object = Json::object();
        for (const auto& [key, value] : values) object[key] = value;
        // Compact, so the file grows with what it holds and not with how deep it nests.
        lastWriteSucceeded = paths::writeFileAtomically(*file, json::dump(object) + "\n");
    }

    std::optional<Json> find(const std::string& key) const {
        std::lock_guard lock(mutex);
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

UserDefaults::UserDefaults() : impl_(std::make_unique<Impl>()) {}

UserDefaults::UserDefaults(std::filesystem::path file) : impl_(std::make_unique<Impl>()) {
    impl_->file = std::move(file);
    impl_->load();
}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard() {
    if (auto* replaced = standardOverride.load()) return *replaced;
    static UserDefaults defaults(paths::configDirectory() / "defaults.json");
    return defaults;
}

UserDefaults* UserDefaults::setStandardForTesting(UserDefaults* defaults) { return standardOverride.exchange(defaults); }

const std::optional<std::filesystem::path>& UserDefaults::file() const { return impl_->file; }

bool UserDefaults::contains(const std::string& key) const { return impl_->find(key).has_value(); }

void UserDefaults::remove(const std::string& key) { change(key, std::nullopt); }

std::optional<bool> UserDefaults::boolValue(const std::string& key) const {
    auto value = impl_->find(key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::optional<std::int64_t> UserDefaults::integerValue(const std::string& key) const {
    auto value = impl_->find(key);
    if (!value) return std::nullopt;
    if (value->is_number_unsigned()) {
        auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value->is_number_integer()) return value->get<std::int64_t>();
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const std::string& key) const {
    auto value = impl_->find(key);
    return value ? numberAsDouble(*value) : std::nullopt;
}

std::optional<std::string> UserDefaults::stringValue(const std::string& key) const {
    auto value = impl_->find(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::vector<double>> UserDefaults::doubleArray(const std::string& key) const {
    auto value = impl_->find(key);
    if (!value || !value->is_array()) return std::nullopt;
    std::vector<double> numbers;
    numbers.reserve(value->size());
    for (const auto& item : *value) {
        auto number = numberAsDouble(item);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

std::optional<std::string> UserDefaults::dataValue(const std::string& key) const {
    auto text = stringValue(key);
    return text ? base64Decode(*text) : std::nullopt;
}

void UserDefaults::set(const std::string& key, bool value) { change(key, Json(value)); }

void UserDefaults::set(const std::string& key, std::int64_t value) { change(key, Json(value)); }

void UserDefaults::set(const std::string& key, double value) {
    change(key, std::isfinite(value) ? std::optional<Json>(Json(value)) : std::nullopt);
}

void UserDefaults::set(const std::string& key, const std::string& value) { change(key, Json(value)); }

void UserDefaults::set(const std::string& key, const std::vector<double>& value) {
    Json array = Json::array();
    for (double number : value) {
        if (!std::isfinite(number)) return change(key, std::nullopt);
        array.push_back(number);
    }
    change(key, std::move(array));
}

void UserDefaults::setData(const std::string& key, const std::string& bytes) { change(key, Json(base64Encode(bytes))); }

std::optional<Json> UserDefaults::json(const std::string& key) const { return impl_->find(key); }

void UserDefaults::setJson(const std::string& key, const Json& value) {
    if (auto reason = unwritable(value, 2)) throw json::EncodingError(key + ": " + *reason);
    change(key, value.is_null() ? std::nullopt : std::optional<Json>(value));
}

bool UserDefaults::lastWriteSucceeded() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lastWriteSucceeded;
}

void UserDefaults::change(const std::string& key, std::optional<Json> value) {
    {
        std::lock_guard lock(impl_->mutex);
        auto& values = impl_->values;
        auto it = values.find(key);
        // Compared by text: JSON equality holds 1 and 1.0 equal, but they read differently here.
        bool differs = value ? (it == values.end() || json::dump(it->second) != json::dump(*value)) : it != values.end();
        if (!differs) {
            // Nothing new, but a file that could not be written before gets another chance.
            if (!impl_->lastWriteSucceeded) impl_->store();
            return;
        }
        if (value) {
            values[key] = std::move(*value);
        } else {
            values.erase(it);
        }
        impl_->store();
    }
    changed.emit(key);
}

} // namespace orvane::platform
