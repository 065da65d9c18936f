// Drives the game screen as a player does: left and right clicks on hexes
// (the 3D view's call-backs), keys held while the screen's key handler runs,
// hovers and frames. A plain player on top of them plays the screen's side
// whole turns (guerrillas, fire and moves, purchases, disclosures, the End
// key) while the screen's computer opponent plays the other side.
#pragma once

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "gamescreen/answers.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/frontend.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"

namespace gamescreentest {

using namespace Windows;

// A front end whose purchase control keeps the country and the unit type
// chosen, and whose End button ends the phase as the right panel's does.
class DriverFrontEnd : public XFrontEndSeam {
 public:
  unsigned int PurchaseCountry(XWin*) override { return country; }
  const UNIT* PurchaseUnit(XWin*) override { return unit; }
  void SelectCountry(XWin*, GAME_PHASE, unsigned int id) override { country = id; }
  void SelectUnit(XWin*, UNIT_TYPE type) override {
    unit = type >= 0 && type < U_EOF ? &_units_data[type] : nullptr;
  }
  bool IsEndPhaseEnabled(XWin*) override { return endEnabled; }
  void onEndButtonPressed(XWin*) override {
    ++endPressed;
    if (XGameMain* s = XGameMain::theGameMain) EndPhase(*s);
  }

  // What the End button does: the end handler of the phase.
  static int EndPhase(XGameMain& s) {
    switch (s.pGameData->game_phase) {
      case GPH_GUERILLA:
        return s.onEndGuerilla();
      case GPH_COMBAT:
        return s.onEndCombat();
      case GPH_DEPLOYMENT:
        return s.onEndDeployment();
      case GPH_DISCLOSE:
        return s.onEndDisclose();
      default:
        return 0;
    }
  }

  unsigned int country = 0;
  const UNIT* unit = nullptr;
  bool endEnabled = true;
  int endPressed = 0;
};

class ScreenDriver {
 public:
  explicit ScreenDriver(XGameMain* screen) : s(screen) {}

  // ---- Input as the 3D view and the engine deliver it.
  // A left click on the hex: the unit standing there is the clicked one.
  void Click(XPOS hex, bool alt = false) {
    XUnit* u = game()->GetUnit(hex);
    s->onHexSelectedLeft(hex, u ? u->id : 0, alt);
  }
  void RightClick(XPOS hex) {
    XUnit* u = game()->GetUnit(hex);
    s->onHexSelectedRight(hex, u ? u->id : 0);
  }
  void Hover(XPOS hex) { s->OnMouseMove(hex.x, hex.y); }
  // The key (and the one held with it) is down while the key handler runs.
  static void Key(int code, int with = -1) {
    enKeyboard& k = enEngine::theEngine->mInput->mKeyboard;
    k.mKeys[code] = 0x80;
    if (with >= 0) k.mKeys[with] = 0x80;
    XGameMain::theGameMain->onAnyKeyDown();
    k.mKeys[code] = k.mPrevKeys[code] = 0;
    if (with >= 0) k.mKeys[with] = k.mPrevKeys[with] = 0;
  }
  // Held across calls (Shift, Alt while clicking).
  static void Hold(int code, bool down) {
    enEngine::theEngine->mInput->mKeyboard.mKeys[code] = down ? 0x80 : 0;
  }
  static constexpr int kSpace = 57;

  // ---- The plain player.
  // Plays the screen's side until it has ended `turns` turns of its own, the
  // game is left or a step limit is reached; the turns ended.
  int PlayTurns(int turns) {
    for (int step = 0; step < 20000 && Turns() < turns && !Over(); ++step) {
      if (!Step()) break;
    }
    return Turns();
  }
  // One step of the current phase; false when the player is stuck.
  bool Step() {
    XGameData* gd = game();
    const GAME_PHASE phase = gd->game_phase;
    switch (phase) {
      case GPH_SHOW_MOVEMENT:
        s->Run();
        return true;
      case GPH_GUERILLA:
        SetUpGuerrillas();
        break;
      case GPH_COMBAT:
        Combat();
        break;
      case GPH_DEPLOYMENT:
        Spend();
        break;
      case GPH_DISCLOSE:
        for (int round = 0; round < 4 && game()->game_phase == GPH_DISCLOSE && !Over(); ++round) {
          DiscloseOne();
          Spend();
        }
        break;
      default:
        stuck = "phase " + std::to_string(phase);
        return false;
    }
    if (Over() || game()->game_phase != phase) return true;
    Key(kSpace);
    // An end the screen refuses twice in a row leaves the player stuck.
    if (game()->game_phase == phase && !Over()) {
      stuck = "the end of phase " + std::to_string(phase) + " refused";
      return ++refused < 3;
    }
    refused = 0;
    stuck.clear();
    return true;
  }
  int Turns() const { return s->pGameData->GetTurnNumber(); }
  bool Over() const { return XGameMain::isExitingFromGame || s->mVictoryReached; }

  // The cheapest unit type of the player's race, no plane, affordable.
  const UNIT* Cheapest(int money) const {
    const UNIT* best = nullptr;
    for (int t = 0; t < U_EOF; ++t) {
      const UNIT& u = _units_data[t];
      if (u.type == U_EMPTY || u.type == U_CITY || u.price <= 0 || u.price > money) continue;
      if (u.race != game()->player->race || IsPlane(u)) continue;
      if (!best || u.price < best->price) best = &u;
    }
    return best;
  }

  int clicks = 0;
  // Why the player stopped early ("" when it did not).
  std::string stuck;
  // The orders the plain player's clicks put in this turn's history, by type.
  std::map<uint32_t, int> ordered;

 private:
  XGameData* game() const { return s->pGameData; }
  DriverFrontEnd& fe() const { return *frontEnd; }

  // Planes want a base question: the plain player buys none.
  static bool IsPlane(const UNIT& u) {
    return static_cast<int>(u.ability) == screen::kPlaneAbility;
  }
  static std::vector<XPOS> Territory(const XCountry* c) {
    std::vector<XPOS> out(c->land_hexes.begin(), c->land_hexes.end());
    out.insert(out.end(), c->sea_hexes.begin(), c->sea_hexes.end());
    return out;
  }
  // A click of the plain player; the orders it added are counted.
  void Left(XPOS hex) {
    ++clicks;
    XHistory* turn = game()->turn_history;
    const size_t before = turn->hlist.size();
    Click(hex);
    turn = game()->turn_history;
    if (turn->hlist.size() <= before) return;
    auto it = turn->hlist.begin();
    std::advance(it, static_cast<long>(before));
    for (; it != turn->hlist.end(); ++it) ++ordered[(*it)->GetType()];
  }

  void SetUpGuerrillas() {
    myList<XCountry*> list;
    game()->GetGuerillaList(list);
    for (XCountry* c : list) {
      if (game()->game_phase != GPH_GUERILLA || Over()) return;
      Left(c->capital.capital_position[0]);  // chooses the country
      for (const XPOS& p : Territory(c)) {
        const UNIT* u = Cheapest(c->am.amGuerilla);
        if (!u || game()->game_phase != GPH_GUERILLA) break;
        if (fe().country != static_cast<unsigned>(c->id)) break;
        fe().unit = u;
        if (game()->CanSetupGuerillaHere(p.x, p.y, u)) Left(p);
      }
    }
  }

  void Combat() {
    myList<XUnit*> mine;
    game()->GetMyUnits(mine);
    std::vector<unsigned int> ids;
    for (XUnit* u : mine)
      if (u && !u->IsInside() && !u->IsDead() && u->m_info && !IsPlane(*u->m_info))
        ids.push_back(u->id);
    std::sort(ids.begin(), ids.end());
    for (unsigned int id : ids) {
      if (game()->game_phase != GPH_COMBAT || Over()) return;
      XUnit* u = game()->GetUnit(id);
      if (!u || u->IsDead() || u->IsInside()) continue;
      Left(u->pos);  // selects it
      if (s->mSelectedUnit != id) continue;
      if (XUnit* target = Target(u)) {
        Left(target->pos);
        continue;
      }
      const XPOS to = Towards(u);
      if (!(to == u->pos)) Left(to);
      if (game()->game_phase != GPH_COMBAT || Over()) return;
      u = game()->GetUnit(id);
      if (u && !u->IsDead() && s->mSelectedUnit == id)
        if (XUnit* target = Target(u)) Left(target->pos);
    }
  }
  XUnit* Target(XUnit* u) const {
    myList<XUnit*> enemies;
    game()->GetAliveEnUnits(enemies);
    XUnit* best = nullptr;
    for (XUnit* e : enemies)
      if (!e->IsInside() && game()->CanOneShootAnother(u, e, -1, true) > 0 &&
          !(game()->turn_history && game()->turn_history->HasFired(u->id)) &&
          (!best || e->id < best->id))
        best = e;
    return best;
  }
  // The hex the unit can move to that is nearest to an enemy, when nearer
  // than where it stands.
  XPOS Towards(XUnit* u) const {
    myList<XUnit*> enemies;
    game()->GetAliveEnUnits(enemies);
    auto nearest = [&enemies](XPOS p) {
      int best = INT_MAX;
      for (const XUnit* e : enemies) best = std::min(best, XLogicMap::GetDistance(p, e->pos));
      return best;
    };
    XPOS best = u->pos;
    int bestDistance = nearest(u->pos);
    const XLogicMap* map = game()->logic_map;
    for (int y = 0; y < map->GetHeight(); ++y)
      for (int x = y & 1; x < map->GetWidth(); x += 2) {
        if (!game()->CanThisUnitMoveTo(x, y, u)) continue;
        const int d = nearest(XPOS{x, y});
        if (d < bestDistance) best = XPOS{x, y}, bestDistance = d;
      }
    return best;
  }

  // Buys the cheapest units in every country with money of the phase.
  void Spend() {
    const GAME_PHASE phase = game()->game_phase;
    myList<XCountry*> list;
    if (phase == GPH_DEPLOYMENT) {
      game()->GetAvailRevenueList(list);
    } else {
      for (unsigned int id = 1; id < XCountryList::SLOTS; ++id) {
        XCountry* c = game()->GetCountry(id);
        if (c && c->bDisclosedThisTurn && game()->IsDisclosedAlly(c)) list.push_back(c);
      }
    }
    for (XCountry* c : list) {
      if (game()->game_phase != phase || Over()) return;
      if (game()->GetAvailPhaseMoney(c, GPH_NONE) <= 0) continue;
      if (fe().country != static_cast<unsigned>(c->id)) Left(c->capital.capital_position[0]);
      for (const XPOS& p : Territory(c)) {
        if (game()->game_phase != phase || fe().country != static_cast<unsigned>(c->id)) break;
        const UNIT* u = Cheapest(game()->GetAvailPhaseMoney(c, GPH_NONE));
        if (!u) break;
        fe().unit = u;
        if (game()->CanSetupNewUnitHere(p.x, p.y, u, game()->player->color, GPH_NONE)) Left(p);
      }
    }
  }

  // Discloses the first hidden ally (by id) when the side may and no
  // country is chosen for spending.
  void DiscloseOne() {
    const COLOR me = game()->player->color;
    if (fe().country || !game()->CanDiscloseMore()) return;
    for (unsigned int id = 1; id < XCountryList::SLOTS; ++id) {
      XCountry* c = game()->GetCountry(id);
      if (!c || !c->isHiddenAlly(me)) continue;
      Left(c->capital.capital_position[0]);
      return;
    }
  }

 public:
  XGameMain* s;
  DriverFrontEnd* frontEnd = nullptr;

 private:
  int refused = 0;
};

}  // namespace gamescreentest
