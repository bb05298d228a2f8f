#pragma once

#include <stdexcept>

namespace orvane {

// Thrown by every save after a failed read: the store keeps what it has rather than write over
// data it could not read.
class WorldStoreReadError : public std::runtime_error {
public:
    enum class Kind { writesBlocked };

    explicit WorldStoreReadError(Kind kind = Kind::writesBlocked)
        : std::runtime_error("Writes to local data are paused after a failed read."), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

} // namespace orvane
