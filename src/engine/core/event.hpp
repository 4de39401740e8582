// Multicast events with identity-based unsubscribe.
//
//   Event<int> changed;
//   changed.add(this, &Panel::onChanged);     // identity: (this, &Panel::onChanged)
//   changed.remove(this, &Panel::onChanged);  // removes exactly that handler
//   auto id = changed.add([](int v) {...});   // identity: the returned id
//
// Changing the list while it is being raised is safe: a handler removed during a
// raise does not run afterwards in that raise; one added during a raise runs from
// the next raise on.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>

namespace eng {

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Event() = default;
  // Copies take the subscriptions, never the raising state.
  Event(const Event& o) : entries_(o.entries_), nextId_(o.nextId_) { dropRemoved(); }
  Event& operator=(const Event& o) {
    if (this != &o) {
      entries_ = o.entries_;
      nextId_ = o.nextId_;
      dropRemoved();
    }
    return *this;
  }
  ~Event() {
    if (alive_) *alive_ = false;
  }

  Id add(Handler fn) { return push(std::move(fn), nullptr, {}); }

  template <typename T>
  Id add(T* object, void (T::*member)(Args...)) {
    return push([object, member](Args... a) { (object->*member)(a...); }, object, memberKey(member));
  }

  // Adds the handler unless the same (object, member) is already subscribed.
  template <typename T>
  Id addUnique(T* object, void (T::*member)(Args...)) {
    auto key = memberKey(member);
    for (auto& e : entries_)
      if (!e.removed && e.object == object && e.key == key) return e.id;
    return add(object, member);
  }

  bool remove(Id id) {
    for (auto& e : entries_)
      if (!e.removed && e.id == id) return markRemoved(e);
    return false;
  }

  // Removes the first live subscription of this exact (object, member) pair.
  template <typename T>
  bool remove(T* object, void (T::*member)(Args...)) {
    auto key = memberKey(member);
    for (auto& e : entries_)
      if (!e.removed && e.object == object && e.key == key) return markRemoved(e);
    return false;
  }

  // Whether this exact (object, member) pair is subscribed.
  template <typename T>
  bool contains(const T* object, void (T::*member)(Args...)) const {
    auto key = memberKey(member);
    for (auto& e : entries_)
      if (!e.removed && e.object == object && e.key == key) return true;
    return false;
  }

  // Removes every subscription of the object (for teardown).
  void removeAll(const void* object) {
    for (auto& e : entries_)
      if (!e.removed && e.object == object) markRemoved(e);
  }

  void clear() {
    for (auto& e : entries_) e.removed = true;
    compact();
  }

  // A handler may destroy the event's owner (a button whose click unloads its
  // scene): the raise then stops without touching the event again.
  void raise(Args... args) {
    if (entries_.empty()) return;
    if (!alive_) alive_ = std::make_shared<bool>(true);
    const std::shared_ptr<bool> alive = alive_;
    ++depth_;
    const std::size_t n = entries_.size();  // handlers added now wait for the next raise
    for (std::size_t i = 0; i < n; ++i) {
      if (entries_[i].removed) continue;
      entries_[i].fn(args...);  // deque: an add during the call keeps this entry in place
      if (!*alive) return;
    }
    --depth_;
    compact();
  }
  void operator()(Args... args) { raise(args...); }

  std::size_t size() const {
    std::size_t n = 0;
    for (auto& e : entries_) n += e.removed ? 0 : 1;
    return n;
  }
  bool empty() const { return size() == 0; }

 private:
  struct Key {
    unsigned char bytes[sizeof(void(Event::*)()) * 2] = {};
    bool operator==(const Key& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
  };
  struct Entry {
    Handler fn;
    const void* object;
    Key key;
    Id id;
    bool removed = false;
  };

  template <typename M>
  static Key memberKey(M member) {
    static_assert(sizeof(M) <= sizeof(Key::bytes));
    Key k;
    std::memcpy(k.bytes, &member, sizeof(M));
    return k;
  }

  Id push(Handler fn, const void* object, Key key) {
    if (!alive_) alive_ = std::make_shared<bool>(true);  // here, so a raise allocates nothing
    entries_.push_back({std::move(fn), object, key, ++nextId_, false});
    return nextId_;
  }
  bool markRemoved(Entry& e) {
    e.removed = true;
    compact();
    return true;
  }
  void compact() {
    if (depth_ > 0) return;
    dropRemoved();
  }
  void dropRemoved() {
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
  }

  std::deque<Entry> entries_;
  Id nextId_ = 0;
  int depth_ = 0;
  std::shared_ptr<bool> alive_;  // made on the first add (or raise of a copy); false once destroyed
};

}  // namespace eng
