// A world patch's node list: appending, emptying by placeholder, compaction
// and clean-up.
#include "scene/world/world.h"

#include "platform/base/logging.h"

namespace Windows {

// Keeps a patch's nodes packed at the front of a fixed array, holding one reference for each.
// Removal takes two steps: empty swaps an entry for the placeholder and counts it, so other
// indices stay valid, and collectGarbage later fills the gaps from the end, which can change the
// order.
template <class T, class Placeholder>
bool qVector<T, Placeholder>::push(T t) {
  if (!t) {
    QN_assert_failed("t != NULL", __FILE__, __LINE__);
    return false;
  }
  if (count >= kWorldListCapacity) {
    XSmartLog::WriteError("World patch list full (%u nodes): node %d not placed", count, t->mId);
    return false;
  }
  items[count] = t;
  updated[count] = 1;
  ++updatedCount;
  ++count;
  t->AddRef();
  return true;
}

template <class T, class Placeholder>
void qVector<T, Placeholder>::empty(uint32_t i) {
  if (i >= count || items[i] == placeholder) return;
  T node = items[i];
  items[i] = placeholder;
  ++garbageCount;
  node->Release();
}

template <class T, class Placeholder>
void qVector<T, Placeholder>::collectGarbage() {
  if (garbageCount == 0) return;
  for (uint32_t i = 0; i < count; ++i) {
    // It repeats because the entry moved in may be a placeholder too: [A, P, B, P] becomes [A, P,
    // B], then [A, B].
    while (i < count && items[i] == placeholder) {
      items[i] = items[count - 1];
      updated[i] = updated[count - 1];
      items[count - 1] = nullptr;
      updated[count - 1] = 0;
      --count;
    }
  }
  garbageCount = 0;
}

template <class T, class Placeholder>
void qVector<T, Placeholder>::cleanUp() {
  for (uint32_t i = 0; i < count; ++i) {
    if (items[i] == placeholder) continue;
    T node = items[i];
    // This reference keeps the node alive after empty drops the list's own, until the calls below
    // are done.
    node->AddRef();
    empty(i);
    node->WorldPatch = nullptr;
    node->flushCommandsList();
    node->Release();
  }
  collectGarbage();
}

template class qVector<enTransform*, enDummyEffect>;

}  // namespace Windows
