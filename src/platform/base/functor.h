// One-argument callbacks bound to an object and one of its member functions.
//
//   Quarn::Functor1<void*> f = Quarn::makeFunctor1<void*>(player, &Player::doStop);
//   f(arg);  // calls player->doStop(arg) and returns its result as bool
//
// A functor is a plain copyable value: the object pointer, the member function
// pointer stored as bytes, and the translator that turns the bytes back into
// the member function pointer and makes the call. It holds no reference on the
// object; the object must outlive every call.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace Quarn {

template <class P1, class R = bool>
class Functor1 {
 public:
  // Room for a member function pointer of any single or multiple inheritance
  // class (two words on the Itanium ABI).
  static constexpr std::size_t kMemFuncSize = 2 * sizeof(void*) + sizeof(std::ptrdiff_t);

  using Translator = R (*)(const Functor1& self, P1 arg);

  Functor1() = default;
  Functor1(Translator translator, void* callee, const void* memFunc, std::size_t size)
      : mCallee(callee), mTranslator(translator) {
    std::memcpy(mMemFunc, memFunc, size);
  }

  // Calls the bound member function; an empty functor returns R().
  R operator()(P1 arg) const { return mTranslator ? mTranslator(*this, arg) : R(); }
  explicit operator bool() const { return mTranslator != nullptr; }

  void* callee() const { return mCallee; }
  const unsigned char* memFunc() const { return mMemFunc; }

 private:
  void* mCallee = nullptr;
  alignas(std::max_align_t) unsigned char mMemFunc[kMemFuncSize] = {};
  Translator mTranslator = nullptr;
};

// The translator of a functor bound to a member function of Callee.
template <class Callee, class MemFunc, class P1, class R = bool>
struct MemberTranslator1 {
  static R UpgradeAndCall(const Functor1<P1, R>& self, P1 arg) {
    MemFunc mf;
    std::memcpy(&mf, self.memFunc(), sizeof(mf));
    Callee* callee = static_cast<Callee*>(self.callee());
    // The call's branch for a virtual member reads the callee's vtable; for a
    // small callee without one GCC warns about that branch (out of bounds,
    // uninitialised) although a bound plain member never takes it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    if constexpr (std::is_void_v<R>) {
      (callee->*mf)(arg);
    } else {
      return static_cast<R>((callee->*mf)(arg));
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  }
};

// Binds callee's member function mf. Its argument type must accept a P1 and
// its result convert to R.
template <class P1, class R = bool, class Callee, class MR, class MP>
Functor1<P1, R> makeFunctor1(Callee* callee, MR (Callee::*mf)(MP)) {
  using MemFunc = MR (Callee::*)(MP);
  static_assert(sizeof(MemFunc) <= Functor1<P1, R>::kMemFuncSize, "member pointer too large");
  return Functor1<P1, R>(&MemberTranslator1<Callee, MemFunc, P1, R>::UpgradeAndCall,
                         static_cast<void*>(callee), &mf, sizeof(mf));
}

}  // namespace Quarn
