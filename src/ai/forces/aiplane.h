// An own aircraft as a unit wrapper: it has no game unit and stands at the
// capital where it is based.
#pragma once

#include "ai/core/aiunit.h"

namespace Windows {

class aiMyPlane : public aiMyUnit {
 public:
  explicit aiMyPlane(XPOS base) : aiMyUnit(nullptr), mBase(base) {}

  XPOS GetPos() const override { return mBase; }
  int GetMP(int) const override { return 0; }
  int GetMinWR() const override { return 1; }
  int GetMaxWR() const override { return 6; }
  int GetWD() const override { return 1; }

 private:
  XPOS mBase;
};

}  // namespace Windows
