// Weak handles to engine-owned objects. A Ref reads as absent once its target has
// been destroyed (destruction takes effect at the end of the frame).
#pragma once

#include <memory>

namespace eng {

// Every destroyable engine object owns one token; Refs watch it.
class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<char>(0)) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  std::weak_ptr<char> watch() const { return token_; }
  bool alive() const { return token_ != nullptr; }
  void end() { token_.reset(); }

 private:
  std::shared_ptr<char> token_;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Any type with lifetime() (SceneObject, Component and their subclasses).
  Ref(T* target) {
    if (target && target->lifetime().alive()) {
      target_ = target;
      token_ = target->lifetime().watch();
    }
  }
  template <typename U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return token_.expired() ? nullptr : target_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  void reset() { *this = Ref(); }

 private:
  T* target_ = nullptr;
  std::weak_ptr<char> token_;
};

}  // namespace eng
