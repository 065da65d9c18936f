// The counted pointer of windows and other counted objects: holding it keeps
// one reference; the last release destroys the object.
#pragma once

#include <utility>

namespace Windows {

template <class T>
class XPtr {
 public:
  XPtr() = default;
  XPtr(T* p) : mPtr(p) {  // NOLINT: implicit like a raw pointer
    if (mPtr) mPtr->AddRef();
  }
  XPtr(const XPtr& other) : XPtr(other.mPtr) {}
  XPtr(XPtr&& other) noexcept : mPtr(std::exchange(other.mPtr, nullptr)) {}
  ~XPtr() { reset(); }

  // Assigning the held pointer changes nothing; otherwise the new object is
  // acquired and the old one released.
  XPtr& operator=(T* p) {
    if (p == mPtr) return *this;
    if (p) p->AddRef();
    T* old = std::exchange(mPtr, p);
    if (old) old->Release();
    return *this;
  }
  XPtr& operator=(const XPtr& other) { return *this = other.mPtr; }
  XPtr& operator=(XPtr&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(mPtr, std::exchange(other.mPtr, nullptr));
      if (old) old->Release();
    }
    return *this;
  }
  void reset() {
    if (T* old = std::exchange(mPtr, nullptr)) old->Release();
  }

  T* get() const { return mPtr; }
  T* operator->() const { return mPtr; }
  T& operator*() const { return *mPtr; }
  explicit operator bool() const { return mPtr != nullptr; }

 private:
  T* mPtr = nullptr;
};

}  // namespace Windows
