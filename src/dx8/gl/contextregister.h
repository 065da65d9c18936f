// A per-context table of integers (for example the texture name a texture
// has in each context), with the last entry put kept for a quick look-up.
#pragma once

#include <cstdint>
#include <map>

#include "platform/window/ourcontext.h"

namespace Quarn {

class ContextRegister {
 public:
  // Sets the entry of the pair (inserting it) and makes it the last entry.
  void Put(const OurContext& pair, int32_t value) {
    mMap[pair] = value;
    mLast = pair;
    mLastValue = value;
    mHasLast = true;
  }
  // The value of the pair, the last entry first; false when there is none.
  bool Get(const OurContext& pair, int32_t* value) const {
    if (mHasLast && mLast == pair) {
      *value = mLastValue;
      return true;
    }
    auto it = mMap.find(pair);
    if (it == mMap.end()) return false;
    *value = it->second;
    return true;
  }
  const std::map<OurContext, int32_t>& entries() const { return mMap; }

 private:
  std::map<OurContext, int32_t> mMap;
  OurContext mLast;
  int32_t mLastValue = 0;
  bool mHasLast = false;
};

}  // namespace Quarn
