#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace orvane::platform {

// A named cache of values that can be made again: it holds entries while they fit a total cost
// (and, when given, a number of entries) and lets the least recently used go first. Costs are the
// caller's estimate, usually bytes. An entry that alone exceeds the limit stays until the next
// insertion pushes it out. Main thread only.
template <class Value>
class ObjectCache {
public:
    // A count limit of 0 means no limit on the number of entries.
    ObjectCache(std::string name, std::uint64_t totalCostLimit, std::size_t countLimit = 0)
        : name_(std::move(name)), totalCostLimit_(totalCostLimit), countLimit_(countLimit) {}
    ObjectCache(const ObjectCache&) = delete;
    ObjectCache& operator=(const ObjectCache&) = delete;

    const std::string& name() const { return name_; }
    std::uint64_t totalCostLimit() const { return totalCostLimit_; }
    std::size_t countLimit() const { return countLimit_; }

    // The value under `key` (now the most recently used), or a default-made value.
    Value object(const std::string& key) {
        auto found = entries_.find(key);
        if (found == entries_.end()) return Value{};
        ages_.splice(ages_.begin(), ages_, found->second.age);
        return found->second.value;
    }
    bool contains(const std::string& key) const { return entries_.count(key) > 0; }

    void setObject(const std::string& key, Value value, std::uint64_t cost) {
        removeObject(key);
        ages_.push_front(key);
        entries_.emplace(key, Entry{std::move(value), cost, ages_.begin()});
        totalCost_ = saturatingAdd(totalCost_, cost);
        evict();
    }
    void removeObject(const std::string& key) {
        auto found = entries_.find(key);
        if (found == entries_.end()) return;
        totalCost_ -= std::min(found->second.cost, totalCost_);
        ages_.erase(found->second.age);
        entries_.erase(found);
    }
    // Drops every entry `unwanted(key, value)` picks.
    template <class Predicate>
    void removeObjectsIf(Predicate unwanted) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            auto next = std::next(it);
            if (unwanted(it->first, it->second.value)) removeObject(it->first);
            it = next;
        }
    }
    void removeAllObjects() {
        entries_.clear();
        ages_.clear();
        totalCost_ = 0;
    }

    std::size_t count() const { return entries_.size(); }
    std::uint64_t totalCost() const { return totalCost_; }

private:
    struct Entry {
        Value value;
        std::uint64_t cost;
        std::list<std::string>::iterator age;
    };

    static std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
        return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
    }
    bool overLimit() const {
        return totalCost_ > totalCostLimit_ || (countLimit_ > 0 && entries_.size() > countLimit_);
    }
    void evict() {
        while (entries_.size() > 1 && overLimit()) removeObject(ages_.back());
    }

    std::string name_;
    std::uint64_t totalCostLimit_;
    std::size_t countLimit_;
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> ages_;  // most recently used first
    std::uint64_t totalCost_ = 0;
};

} // namespace orvane::platform
