// A land plan: the opponent's intentions towards one target country. Here
// only its identity; the plan's work comes with the strategic pass.
#pragma once

#include <cstdint>

namespace Windows {

class XCountry;
class XGameData;
class ai2Precalculator;
class ai2Typer;
class ai2Util;

class ai2Plan {
 public:
  ai2Plan(const XCountry* target, XGameData* pGameData, ai2Util* pUtil, ai2Typer* pTyper,
          ai2Precalculator* pPrecalculator);

  // The target country's id (0 without a target).
  uint32_t GetID() const;
  const XCountry* GetCountry() const { return pCountry; }

 private:
  const XCountry* pCountry = nullptr;
  XGameData* pGameData = nullptr;
  ai2Util* pUtil = nullptr;
  ai2Typer* pTyper = nullptr;
  ai2Precalculator* pPrecalculator = nullptr;
};

}  // namespace Windows
