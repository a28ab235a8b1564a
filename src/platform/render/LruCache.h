#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace rt {

/// Values by key within a budget of bytes: when the values held come to more
/// than the budget, the least recently used go first. A look-up or an insert
/// makes its entry the most recently used. The entry just inserted is never
/// the one dropped, so a single value larger than the whole budget is still
/// held (alone) until something else comes in.
template <class Value>
class LruCache {
 public:
  explicit LruCache(size_t budgetBytes) : budget_(budgetBytes) {}

  /// The value under `key`, now the most recently used; null when absent.
  Value* find(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->value;
  }

  /// Holds `value` under `key` (replacing what was there), counted as
  /// `bytes`, then drops the least recently used others until the rest fit.
  Value& insert(const std::string& key, Value value, size_t bytes) {
    erase(key);
    order_.push_front(Entry{key, std::move(value), bytes});
    index_.emplace(key, order_.begin());
    bytes_ += bytes;
    trim();
    return order_.front().value;
  }

  void erase(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    bytes_ -= it->second->bytes;
    order_.erase(it->second);
    index_.erase(it);
  }

  /// A new budget; entries over it are dropped at once, least recently used first.
  void setBudget(size_t budgetBytes) {
    budget_ = budgetBytes;
    trim();
  }

  void clear() {
    index_.clear();
    order_.clear();
    bytes_ = 0;
  }

  size_t size() const { return index_.size(); }
  size_t bytes() const { return bytes_; }
  size_t budget() const { return budget_; }
  /// Entries dropped to keep within the budget since the cache was made.
  uint64_t evictions() const { return evictions_; }

 private:
  struct Entry {
    std::string key;
    Value value;
    size_t bytes;
  };

  void trim() {
    while (bytes_ > budget_ && order_.size() > 1) {
      Entry& last = order_.back();
      bytes_ -= last.bytes;
      index_.erase(last.key);
      order_.pop_back();
      ++evictions_;
    }
  }

  size_t budget_;
  size_t bytes_ = 0;
  uint64_t evictions_ = 0;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<std::string, typename std::list<Entry>::iterator> index_;
};

}  // namespace rt
