#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/DefaultsText.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/WriteObstacle.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

namespace orvane::platform {

namespace fs = std::filesystem;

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

bool isLinkToNothing(const fs::path& file) {
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(file, error)) && fs::status(file, error).type() == fs::file_type::not_found;
}

} // namespace

struct UserDefaults::Impl {
    std::optional<std::filesystem::path> file;
    mutable std::mutex mutex;
    std::map<std::string, Json> values;  // ordered, so the file lists keys in order
    bool lastWriteSucceeded = true;
    std::optional<WriteFailure> writeFailure;

    std::optional<Unusable> unusable;
    // The file could not be kept aside: it stays as it is, and nothing is written over it.
    bool writesHeld = false;

    void load() {
        auto reading = paths::readRegularFile(*file, maximumFileBytes);
        // A link to a file not made yet (the person's dotfiles folder, set up before the first
        // run) holds no settings yet, and is theirs: the first change writes the file where it
        // points, making its folder.
        if (reading.found == paths::FileReading::Found::missing || isLinkToNothing(*file)) return;
        std::string problem = reading.problem;
        // What goes aside: the entry itself where it is no file to read (a pipe, a folder, a loop of
        // links, a link to a device), else the file that holds the damage, at the link's target.
        fs::path damaged = *file;
        if (reading.wasRead()) {
            DefaultsText read = DefaultsText::read(std::move(reading.contents));
            values = std::move(read.values);
            if (read.problem.empty()) return;
            problem = std::move(read.problem);
            damaged = paths::linkTarget(*file);
        }
        auto kept = paths::keepAside(damaged, damaged);
        writesHeld = !kept;
        unusable = Unusable{*file, kept.value_or(*file), problem, values.size()};
        SystemLog::shared().log(LogLevel::error, "Kestrune", "defaults", unusable->sentence());
        // What was kept becomes the file now: a run that changes nothing must not leave the next
        // launch with no file, and every setting back at its default.
        if (kept) store();
    }

    // Called with the mutex held, so writes reach the file in the order the changes were made.
    void store() {
        if (!file) return;
        if (writesHeld) {
            lastWriteSucceeded = false;
            return;
        }
        std::string detail;
        std::error_code code;
        // A failure names where the write went: a link's target, whose folder may be read-only.
        const fs::path written = paths::linkTarget(*file);
        lastWriteSucceeded = paths::writeFileAtomically(written, DefaultsText::write(values), &detail, &code);
        if (lastWriteSucceeded) {
            writeFailure.reset();
            return;
        }
        // Logged when the failure starts or its reason changes, not for every change that follows.
        if (!writeFailure || writeFailure->code != code)
            SystemLog::shared().log(LogLevel::error, "Kestrune", "defaults", "cannot save the settings: " + detail);
        writeFailure = WriteFailure{written, code, std::move(detail)};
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
    static UserDefaults defaults(paths::configDirectory() / fileName);
    return defaults;
}

UserDefaults* UserDefaults::setStandardForTesting(UserDefaults* defaults) { return standardOverride.exchange(defaults); }

const std::optional<std::filesystem::path>& UserDefaults::file() const { return impl_->file; }

const std::optional<UserDefaults::Unusable>& UserDefaults::unusable() const { return impl_->unusable; }

std::string UserDefaults::Unusable::sentence() const {
    if (keptAs == file)
        return "The settings in " + file.string() + " cannot be used: it " + reason + ". ORVANE uses " +
               (settingsKept ? "what could still be read of them and its defaults for the rest" : "its default settings") +
               ", and leaves the file as it is: changes are not saved until it is moved or removed.";
    if (settingsKept)
        return "Some of the settings in " + file.string() + " cannot be used: it " + reason + ". It is kept as " +
               keptAs.string() + "; the settings that could still be read are kept, and the others are back at their defaults.";
    return "The settings in " + file.string() + " cannot be used: it " + reason + ". It is kept as " + keptAs.string() +
           ", and ORVANE uses its default settings until you choose yours again.";
}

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

std::optional<UserDefaults::WriteFailure> UserDefaults::lastWriteFailure() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->writeFailure;
}

std::string UserDefaults::WriteFailure::sentence() const {
    auto cause = writeFailureCause(code, file.parent_path());
    std::string why = cause ? *cause : file.string() + " cannot be written (" + (code ? code.message() : detail) + ")";
    return "Your changes to the settings are not being saved, because " + why +
           ". They are kept while ORVANE runs, and saved as soon as the file can be written again.";
}

bool UserDefaults::retryWrite() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->lastWriteSucceeded || impl_->writesHeld) return true;
    impl_->store();
    return impl_->lastWriteSucceeded;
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
