#pragma once
// Objects that several others share (a surface that an image slot, a font
// and the render target hold; decoded sound that a slot and a mixer channel
// hold), written once each into a save state and named by their place in
// that list, 1 and up (0 for none). Reading makes each one once again,
// shared the same way.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zub {

template <class T>
class PoolWriter {
 public:
  // The object's number, given at its first mention; 0 for null.
  uint32_t Id(const T* object) {
    if (!object) return 0;
    const auto [at, added] = ids_.try_emplace(object, static_cast<uint32_t>(order_.size() + 1));
    if (added) order_.push_back(object);
    return at->second;
  }
  // Every object named so far, in the order of their numbers.
  const std::vector<const T*>& Order() const { return order_; }

 private:
  std::vector<const T*> order_;
  std::unordered_map<const T*, uint32_t> ids_;
};

template <class T>
class PoolReader {
 public:
  void Add(std::shared_ptr<T> object) { objects_.push_back(std::move(object)); }
  // The object of a number; null for 0. `valid` turns false for a number
  // the list does not have.
  std::shared_ptr<T> Get(uint32_t id, bool& valid) const {
    if (id == 0) return nullptr;
    if (id > objects_.size()) {
      valid = false;
      return nullptr;
    }
    return objects_[id - 1];
  }
  size_t Count() const { return objects_.size(); }

 private:
  std::vector<std::shared_ptr<T>> objects_;
};

}  // namespace zub
