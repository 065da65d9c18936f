// Member callbacks: a value that binds one object and one of its member
// functions, called by a control that does not know the owner's class.
// Building one allocates nothing; calling it costs one indirect call.
#pragma once

#include <cstring>

namespace Windows {
class XWin;
}

class FunctorBase {
 public:
  // Room for any member-function pointer (virtual ones included).
  using MemberBuffer = char[sizeof(void(Windows::XWin::*)()) * 2];

  FunctorBase() = default;
  FunctorBase(void* callee, const void* member, size_t size) : callee(callee) {
    std::memcpy(memberFunction, member, size);
  }

  MemberBuffer memberFunction = {};
  void* callee = nullptr;
};

template <class R>
class Functor0 : public FunctorBase {
 public:
  using Thunk = R (*)(const FunctorBase&);
  // The bound member function on the bound object.
  R operator()() const { return thunk(*this); }

 protected:
  Functor0(Thunk t, void* callee, const void* member, size_t size)
      : FunctorBase(callee, member, size), thunk(t) {}

 private:
  Thunk thunk;
};

template <class R, class A>
class Functor1 : public FunctorBase {
 public:
  using Thunk = R (*)(const FunctorBase&, A);
  R operator()(A a) const { return thunk(*this, a); }

 protected:
  Functor1(Thunk t, void* callee, const void* member, size_t size)
      : FunctorBase(callee, member, size), thunk(t) {}

 private:
  Thunk thunk;
};

// A callback of no argument from an object and a member function of it.
template <class R, class Callee, class MemFunc>
class MemberTranslator0 : public Functor0<R> {
 public:
  MemberTranslator0(Callee& c, const MemFunc& m)
      : Functor0<R>(UpgradeAndCall, &c, &m, sizeof(MemFunc)) {
    static_assert(sizeof(MemFunc) <= sizeof(FunctorBase::MemberBuffer));
  }
  static R UpgradeAndCall(const FunctorBase& f) {
    MemFunc m;
    std::memcpy(&m, f.memberFunction, sizeof m);
    return (static_cast<Callee*>(f.callee)->*m)();
  }
};

// A callback of one argument of type A.
template <class R, class A, class Callee, class MemFunc>
class MemberTranslator1 : public Functor1<R, A> {
 public:
  MemberTranslator1(Callee& c, const MemFunc& m)
      : Functor1<R, A>(UpgradeAndCall, &c, &m, sizeof(MemFunc)) {
    static_assert(sizeof(MemFunc) <= sizeof(FunctorBase::MemberBuffer));
  }
  static R UpgradeAndCall(const FunctorBase& f, A a) {
    MemFunc m;
    std::memcpy(&m, f.memberFunction, sizeof m);
    return (static_cast<Callee*>(f.callee)->*m)(a);
  }
};

// makeFunctor(object, &Class::member): the translator of the member's type.
template <class R, class Callee, class Owner>
MemberTranslator0<R, Callee, R (Owner::*)()> makeFunctor(Callee& c, R (Owner::*m)()) {
  return MemberTranslator0<R, Callee, R (Owner::*)()>(c, m);
}
template <class R, class A, class Callee, class Owner>
MemberTranslator1<R, A, Callee, R (Owner::*)(A)> makeFunctor(Callee& c, R (Owner::*m)(A)) {
  return MemberTranslator1<R, A, Callee, R (Owner::*)(A)>(c, m);
}
