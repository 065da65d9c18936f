// A snapshot of a game state's countries and units.
#include "rules/game/boardsnapshot.h"

#include <iterator>
#include <utility>

#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unitlist.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"

// Saves the board to a memory stream, puts it back, and uses this to replay a deathmatch's first
// round with the opponent's turn in front. The snapshot must be taken before this side's turn;
// ApplyOpponentsTurnFirst restores it, applies the held-back end of the game history, then replays
// turn_history on the result. Country objects survive a restore but units are made anew, so unit
// pointers from before it must not be used afterwards.
QN_FILE_LOGGER(sSnapshotLog);

namespace Windows {

bool StoreBoardSnapshot(const XGameData& game, XMemoryStream* snapshot) {
  if (!snapshot || !game.country_list || !game.all_units) return false;
  snapshot->Clear();
  return game.country_list->Store(snapshot) && game.all_units->Store(snapshot);
}

bool RestoreBoardSnapshot(XGameData& game, XMemoryStream* snapshot) {
  if (!snapshot || !game.country_list || !game.all_units) return false;
  // Read into a scratch list first, so that a refusal at this stage leaves the game's countries
  // and units unchanged.
  XCountryList stored;
  bool same = snapshot->Seek(0, XSEEK_BEGIN) == 0 && stored.Restore(snapshot);
  // Both lists must fill the same slots; the copy loop below relies on this when it dereferences
  // stored.Get(id).
  for (unsigned int id = 1; same && id < XCountryList::SLOTS; ++id)
    same = (stored.Get(id) == nullptr) == (game.country_list->Get(id) == nullptr);
  if (!same) {
    sSnapshotLog.error("Snapshot: its countries were refused");
    return false;
  }
  // The country objects stay (others hold them); their hexes are the map's.
  for (unsigned int id = 1; id < XCountryList::SLOTS; ++id) {
    XCountry* now = game.country_list->Get(id);
    if (!now) continue;
    myList<XPOS> land = std::move(now->land_hexes), sea = std::move(now->sea_hexes);
    *now = *stored.Get(id);
    now->land_hexes = std::move(land);
    now->sea_hexes = std::move(sea);
  }
  game.all_units->Destroy();
  // The hexes still point at the units just destroyed, so they are cleared before new units are
  // read.
  if (XLogicMap* map = game.logic_map)
    for (int y = 0; y < map->GetHeight(); ++y)
      for (int x = 0; x < map->GetWidth(); ++x) map->SetUnit(x, y, nullptr);
  if (!game.all_units->Restore(snapshot)) {
    sSnapshotLog.error("Snapshot: its units were refused");
    return false;
  }
  return true;
}

int ApplyOpponentsTurnFirst(XGameData& game, XMemoryStream* boardBefore, int heldBackFrom) {
  XHistory& history = *game.history;
  // An index equal to the size is allowed: heldBack is then the end, and there is nothing to
  // apply.
  if (heldBackFrom < 0 || heldBackFrom > static_cast<int>(history.hlist.size())) return -1;
  const auto heldBack = std::next(history.hlist.begin(), heldBackFrom);
  if (!boardBefore || boardBefore->Size() == 0 || !RestoreBoardSnapshot(game, boardBefore)) {
    sSnapshotLog.error(
        "Deathmatch: the board before the first turn is lost; the turns stay in "
        "the order played");
    history.next = heldBack;
    history.RedoFromCurrentTillEnd(false);
    return -1;
  }
  history.next = heldBack;
  history.RedoFromCurrentTillEnd(false);
  XHistory& own = *game.turn_history;
  const size_t made = own.hlist.size();
  const GAME_PHASE phase = game.game_phase;
  game.game_phase = GPH_SHOW_MOVEMENT;
  own.next = own.hlist.end();
  // The first turn's disclosures count again from none, each against what
  // is left of the side's count when it comes.
  game.disclosed_this_turn = 0;
  own.RedoTillNextIfPossible(false);
  game.game_phase = phase;
  // The replay takes the commands it cannot make out of own.hlist, so 12 before and 9 after mean 3
  // dropped.
  const int dropped = static_cast<int>(made - own.hlist.size());
  if (dropped > 0)
    sSnapshotLog.warn(
        "Deathmatch: %d commands of the first turn dropped: the opponent's first "
        "turn made them impossible",
        dropped);
  return dropped;
}

}  // namespace Windows
