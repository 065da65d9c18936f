// The first-in, first-out store of display orders, and the one that keeps nothing.
#include "rules/game/commandstack.h"

#include <utility>

namespace Windows {

XCommandStack::~XCommandStack() {
  for (COMMAND_DATA* order : orders) delete order;
}

COMMAND_DATA* XCommandStack::GetTop() {
  return orders.empty() ? nullptr : orders.front();
}

void XCommandStack::Push(COMMAND_DATA* order) {
  if (!order || !enabled) return;
  orders.push_back(new COMMAND_DATA(*order));
}

int XCommandStack::Pop(COMMAND_DATA* order) {
  if (!enabled) return 1;
  if (orders.empty()) return 0;
  COMMAND_DATA* front = orders.front();
  orders.pop_front();
  if (order) *order = std::move(*front);
  delete front;
  return 1;
}

void XCommandStack::Enable(bool on) {
  enabled = on ? 1 : 0;
}

}  // namespace Windows
