// Display orders kept for later playing, handed out first in, first out.
// XFakeCommandStack keeps nothing, for a side that shows nothing.
#pragma once

#include <list>

#include "rules/data/basetypes.h"

namespace Windows {

class XCommandStack {
 public:
  XCommandStack() = default;
  virtual ~XCommandStack();
  XCommandStack(const XCommandStack&) = delete;
  XCommandStack& operator=(const XCommandStack&) = delete;

  // The order the next Pop gives, still kept; null when none is kept.
  virtual COMMAND_DATA* GetTop();
  // Keeps a copy of the order (with its own path) at the back; while
  // disabled nothing is kept.
  virtual void Push(COMMAND_DATA* order);
  // While disabled: 1, order untouched. Otherwise 0 when nothing is kept,
  // else the front copy moves into order (path included) and the result is 1.
  virtual int Pop(COMMAND_DATA* order);
  // Orders already kept stay.
  virtual void Enable(bool on);

  bool IsEnabled() const { return enabled != 0; }

 protected:
  std::list<COMMAND_DATA*> orders;
  int enabled = 1;
};

class XFakeCommandStack : public XCommandStack {
 public:
  void Push(COMMAND_DATA*) override {}
  int Pop(COMMAND_DATA*) override { return 1; }
  void Enable(bool) override {}
};

}  // namespace Windows
