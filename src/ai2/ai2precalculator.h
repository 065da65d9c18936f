// The precalculator: tables of turns to every hex for countries, units and
// planned units, kept by the computer player for its lifetime. Here only the
// object; its tables come with the strategic pass.
#pragma once

namespace Windows {

class XGameData;
class ai2Typer;
class ai2Util;

class ai2Precalculator {
 public:
  ai2Precalculator(XGameData* pGameData, ai2Util* pUtil, ai2Typer* pTyper)
      : pGameData(pGameData), pUtil(pUtil), pTyper(pTyper) {}

 private:
  XGameData* pGameData = nullptr;
  ai2Util* pUtil = nullptr;
  ai2Typer* pTyper = nullptr;
};

}  // namespace Windows
