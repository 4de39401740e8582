// KeptOrder: a sorted order of a frame's items (indices 0..count-1), kept across
// frames. A scene's draws change little from one frame to the next (an object
// changing its level of detail, one added or removed), so last frame's order is
// almost this frame's: an insertion pass over it costs about one comparison per
// item, where a fresh sort costs a dozen and moves every item.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace eng {

class KeptOrder {
 public:
  // Sorts 0..count-1 by `less`, which must be a strict total order (ties broken,
  // e.g. by index): then the result is exactly what a fresh sort gives, whatever
  // order it starts from. Starts from last call's order when the count is the
  // same; a pass that has to move items too far gives up and sorts afresh.
  template <typename Less>
  void sort(std::size_t count, Less less) {
    reused_ = count == order_.size() && count > 0;
    moves_ = 0;
    if (!reused_) {
      order_.resize(count);
      std::iota(order_.begin(), order_.end(), std::uint32_t{0});
      std::sort(order_.begin(), order_.end(), less);
      return;
    }
    // Past this many single moves, a fresh sort is cheaper than going on.
    const std::size_t budget = 8 * count + 64;
    for (std::size_t i = 1; i < count; ++i) {
      const std::uint32_t item = order_[i];
      std::size_t j = i;
      for (; j > 0 && less(item, order_[j - 1]); --j) order_[j] = order_[j - 1];
      order_[j] = item;
      moves_ += i - j;
      if (moves_ > budget) {
        std::sort(order_.begin(), order_.end(), less);
        reused_ = false;
        return;
      }
    }
  }

  const std::vector<std::uint32_t>& order() const { return order_; }
  std::uint32_t operator[](std::size_t i) const { return order_[i]; }
  std::size_t size() const { return order_.size(); }
  // Whether the last sort started from the kept order (and finished from it).
  bool reused() const { return reused_; }
  // Places the last insertion pass moved items by, over all of them.
  std::size_t moves() const { return moves_; }
  void clear() { order_.clear(); }

 private:
  std::vector<std::uint32_t> order_;
  bool reused_ = false;
  std::size_t moves_ = 0;
};

}  // namespace eng
