// Singleton<T>: a base of scene components whose static Instance() finds the first
// live T in the loaded scenes and caches it. It never creates one; a destroyed
// instance (e.g. after a scene change) is replaced by the next lookup.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/ref.hpp"

template <typename T>
class Singleton : public eng::Component {
 public:
  static T* Instance() {
    eng::Ref<T>& cached = cache();
    if (T* live = cached.get(); live && !live->isDestroyed()) return live;
    cached.reset();
    eng::Engine* engine = eng::Engine::current();
    if (!engine) return nullptr;
    T* found = engine->template findFirst<T>();
    cached = eng::Ref<T>(found);
    return found;
  }

 private:
  // One cache per T; a weak handle, so a destroyed component reads as absent.
  static eng::Ref<T>& cache() {
    static eng::Ref<T> instance;
    return instance;
  }
};
