// A game state's lifetime: the objects it owns, made and deleted, and the
// turn count that its history keeps. Kept apart so that the game state itself
// stays below the commands and their history.
#include "rules/board/country.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/scenario.h"

namespace Windows {

XGameData::XGameData() {
  ++mLiveStates;
  InitFirst();
}

int XGameData::InitFirst() {
  scenario = new XScenario(this);
  country_list = new XCountryList();
  start_country_list = new XCountryList();
  all_units = new XUnitList(this);
  logic_map = new XLogicMap(INITIAL_MAP_SIDE, INITIAL_MAP_SIDE);
  player = new XPlayer();
  opponent = new XPlayer();
  history = new XHistory(this);
  turn_history = new XHistory(this);
  has_disabled_units = 0;
  disclosed_this_turn = 0;
  GOD_MODE = gGodMode;
  if (!pBuffer) pBuffer = new XMemoryStream();
  return 1;
}

XGameData::~XGameData() {
  delete turn_history;
  delete history;
  delete country_list;
  delete start_country_list;
  // Units clear their cells, so they go before the map.
  if (all_units) all_units->Destroy();
  delete all_units;
  delete logic_map;
  delete scenario;
  delete player;
  delete opponent;
  // One owner: the buffer goes with the last game state, so destroying one
  // game state of a pair leaves the other a working buffer.
  if (--mLiveStates == 0) {
    delete pBuffer;
    pBuffer = nullptr;
  }
}

int XGameData::GetTurnNumber(COLOR c) const {
  return history->GetTurnNumber(c);
}

}  // namespace Windows
