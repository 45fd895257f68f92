#pragma once
#include <utility>

// Holds one reference of an engine object (meshes, mesh buffers, images): the engine counts
// references itself, so ownership in our records is "one grab, one drop".
namespace topo {

template <typename T>
class EngineRef {
 public:
  EngineRef() = default;
  // Takes over a reference the caller already holds (a freshly created object).
  explicit EngineRef(T* p) : p_(p) {}
  EngineRef(const EngineRef& o) : p_(o.p_) {
    if (p_) p_->grab();
  }
  EngineRef(EngineRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  EngineRef& operator=(EngineRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~EngineRef() { reset(); }

  // Adds a reference to an object someone else owns.
  static EngineRef share(T* p) {
    if (p) p->grab();
    return EngineRef(p);
  }
  void reset() {
    if (p_) p_->drop();
    p_ = nullptr;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace topo
