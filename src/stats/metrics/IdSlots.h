#pragma once

// Distinct ids (projects, worlds) numbered in the order they are met, so an index can keep a small
// number per session. A handful of ids is searched in place; a damaged history with thousands of
// ids still costs one hash look-up each.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace orvane {

template <class Key, class Hash = std::hash<Key>>
class IdSlots {
public:
    std::uint32_t slot(const Key& key) {
        if (!keys_.empty() && keys_[last_] == key) return last_;
        if (byKey_.empty()) {
            for (std::size_t i = 0; i < keys_.size(); ++i)
                if (keys_[i] == key) return last_ = static_cast<std::uint32_t>(i);
        } else if (auto found = byKey_.find(key); found != byKey_.end()) {
            return last_ = found->second;
        }
        last_ = static_cast<std::uint32_t>(keys_.size());
        keys_.push_back(key);
        if (!byKey_.empty()) byKey_.emplace(key, last_);
        else if (keys_.size() > searchedInPlace)
            for (std::size_t i = 0; i < keys_.size(); ++i) byKey_.emplace(keys_[i], static_cast<std::uint32_t>(i));
        return last_;
    }

    const std::vector<Key>& keys() const { return keys_; }
    std::size_t size() const { return keys_.size(); }

private:
    static constexpr std::size_t searchedInPlace = 32;
    std::vector<Key> keys_;
    std::unordered_map<Key, std::uint32_t, Hash> byKey_;
    std::uint32_t last_ = 0;
};

} // namespace orvane
