// The fire optimiser: its records, the entry, the leftover and the greedy
// distributions. The recursive distribution is in ai2firever3.cpp.
#include "ai2/tactic/ai2fire.h"

#include <algorithm>
#include <cstdlib>

#include "ai2/tactic/ai2tacticrecords.h"
#include "rules/board/unit.h"
#include "rules/board/unittype.h"

namespace Windows {

namespace {

// Turns the units of both sides into compact shooter and enemy records, assigns shots on those
// records and writes the chosen targets back to the own units. A shooter's target is an enemy
// record index, and unitIndex leads back to the caller's lists. An enemy's hp falls as shots are
// planned, so the distributions share hp, target and locked and depend on the order they run in.
// The redirection cells below belong to the thread, so searches of two optimisers on one thread
// must not interleave.
thread_local myShiftedVector<ai2RedirectCell> tRedirectCells;

}  // namespace

ai2TacticFire::ai2TacticFire(XGameData* aGameData, ai2Typer* aTyper)
    : gameData(aGameData), typer(aTyper), redirectCells(tRedirectCells) {}

ai2TacticFire::~ai2TacticFire() = default;

int ai2TacticFire::Distance(const XPOS& a, const XPOS& b) {
  const int dx = std::abs(b.x - a.x);
  const int dy = std::abs(b.y - a.y);
  // Equal dx and dy give the same result by either formula. With dx 2 and dy 6 the distance is 4;
  // with dx 5 and dy 3 it is 5.
  return dx <= dy ? (dx + dy) / 2 : dx;
}

void ai2TacticFire::BuildRecords(myVector<ai2TacticMyUnit>& myUnits,
                                 myVector<ai2TacticEnUnit>& enUnits) {
  int nShooters = 0;
  // Counts with the same conditions as the filling loop below, so that ++lastShooter stays inside
  // the resized list.
  for (const ai2TacticMyUnit& u : myUnits)
    if (u.unit && !u.unit->IsInside() && u.target == -1) ++nShooters;
  shooters.resize(nShooters);
  lastShooter = -1;
  for (int i = 0; i < myUnits.GetSize(); ++i) {
    const ai2TacticMyUnit& u = myUnits[i];
    if (!u.unit || u.unit->IsInside() || u.target != -1) continue;
    ai2MyUnitFire& s = shooters[++lastShooter];
    s.position = u.step >= 0 && u.step < kTacticPathLength ? u.path[u.step] : u.unit->pos;
    s.unitIndex = i;
    s.minRange = u.unit->m_info->wr_min;
    s.maxRange = u.unit->GetMaxWR();
    s.power = u.unit->m_info->wd;
  }

  int nEnemies = 0;
  for (const ai2TacticEnUnit& u : enUnits)
    if (u.unit && !u.unit->IsInside()) ++nEnemies;
  enemies.resize(nEnemies);
  lastEnemy = -1;
  for (int i = 0; i < enUnits.GetSize(); ++i) {
    const XUnit* unit = enUnits[i].unit;
    if (!unit || unit->IsInside()) continue;
    ai2EnUnitFire& e = enemies[++lastEnemy];
    e.position = unit->pos;
    e.unitIndex = i;
    const UNIT* type = XUnit::Get(unit->GetType());
    // An unknown type gets value 0 and maxHp 0; code that divides by maxHp tests it first.
    e.value = type ? type->price : 0;
    e.hp = unit->hp;
    e.maxHp = type ? type->hp : 0;
  }

  canFire.resize(nShooters, nEnemies);
  for (int s = 0; s < nShooters; ++s) {
    for (int e = 0; e < nEnemies; ++e) {
      const int d = Distance(shooters[s].position, enemies[e].position);
      canFire(s, e) = shooters[s].minRange <= d && d <= shooters[s].maxRange;
    }
  }
}

void ai2TacticFire::OptimizeFire(myVector<ai2TacticMyUnit>& myUnits,
                                 myVector<ai2TacticEnUnit>& enUnits) {
  BuildRecords(myUnits, enUnits);
  DistributeFireVer3();
  // Own units that already had a target have no shooter record, so they keep it.
  for (const ai2MyUnitFire& s : shooters)
    myUnits[s.unitIndex].target = s.target == -1 ? -1 : enemies[s.target].unitIndex;
}

void ai2TacticFire::DistributeFireLockUsed() {
  for (ai2MyUnitFire& s : shooters)
    if (s.target != -1) s.locked = 1;
}

void ai2TacticFire::DistributeFireVer1() {
  for (int s = 0; s < shooters.GetSize(); ++s) {
    ai2MyUnitFire& sh = shooters[s];
    if (sh.target != -1 || sh.locked) continue;
    int best = -1;
    double bestValue = -1.0;
    for (int e = 0; e < enemies.GetSize(); ++e) {
      if (!CanFire(s, e) || enemies[e].hp <= 0) continue;
      // The strict comparison keeps the first of equal enemies, and the start at -1 lets an enemy
      // worth 0 be chosen.
      if (enemies[e].value > bestValue) {
        bestValue = enemies[e].value;
        best = e;
      }
    }
    if (best == -1) continue;
    // Lowering hp at once makes later shooters pass over an enemy that this shot destroys.
    enemies[best].hp -= sh.power;
    sh.target = best;
    sh.locked = 1;
  }
}

// ---- The greedy distribution --------------------------------------------------

bool ai2TacticFire::DistributeFireVer2CanKill(int e) {
  if (enemies[e].hp == 0) return false;
  int rest = enemies[e].hp;
  for (int s = 0; s < shooters.GetSize(); ++s) {
    const ai2MyUnitFire& sh = shooters[s];
    if (sh.target != -1 || sh.locked || !CanFire(s, e)) continue;
    rest -= sh.power;
    if (rest <= 0) return true;
  }
  return false;
}

// Assigns free shooters in order until hp is 0 or below, then releases those the excess covers.
// With hp 5 and powers 2, 2 and 4, hp goes 3, 1, -3; the second shooter is released, leaving -1,
// and the first stays because 2 exceeds 1. The last needs no test: e was alive before its shot, so
// the excess is below its power.
void ai2TacticFire::DistributeFireVer2Kill(int e) {
  ai2EnUnitFire& en = enemies[e];
  if (en.hp == 0) return;
  int lastAssigned = -1;
  for (int s = 0; s < shooters.GetSize() && en.hp > 0; ++s) {
    ai2MyUnitFire& sh = shooters[s];
    if (sh.target != -1 || sh.locked || !CanFire(s, e)) continue;
    sh.target = e;
    en.hp -= sh.power;
    lastAssigned = s;
  }
  // Overkill: take back earlier shooters that the excess covers.
  for (int s = lastAssigned - 1; s >= 0 && en.hp < 0; --s) {
    ai2MyUnitFire& sh = shooters[s];
    if (sh.target != e || sh.locked) continue;
    if (sh.power <= -en.hp) {
      sh.target = -1;
      en.hp += sh.power;
    }
  }
}

// Gives up the kill of e when one of its shooters would do damage worth more than e elsewhere.
// Damage is worth its share of maxHp: power 4 against value 100 with hp and maxHp 10 counts 40.
void ai2TacticFire::DistributeFireVer2CheckForBestPartialKill(int e) {
  const ai2EnUnitFire& en = enemies[e];
  auto partial = [this](int s, int other) {
    const ai2EnUnitFire& o = enemies[other];
    if (o.maxHp <= 0) return 0.0;
    return o.value * std::min(shooters[s].power, o.hp) / o.maxHp;
  };
  for (int s = 0; s < shooters.GetSize(); ++s) {
    if (shooters[s].target != e) continue;
    int found = -1;
    for (int other = 0; other < enemies.GetSize() && found == -1; ++other)
      if (other != e && CanFire(s, other) && enemies[other].hp > 0 && partial(s, other) > en.value)
        found = other;
    if (found == -1) continue;
    // Take every free shooter off e, then send this one to the best partial
    // target from the found enemy on.
    for (int k = 0; k < shooters.GetSize(); ++k) {
      if (shooters[k].target != e || shooters[k].locked) continue;
      shooters[k].target = -1;
      enemies[e].hp += shooters[k].power;
    }
    int best = found;
    for (int other = found + 1; other < enemies.GetSize(); ++other)
      if (other != e && CanFire(s, other) && enemies[other].hp > 0 &&
          partial(s, other) > partial(s, best))
        best = other;
    shooters[s].target = best;
    enemies[best].hp -= shooters[s].power;
    return;
  }
}

void ai2TacticFire::DistributeFireVer2() {
  // Breaking up a kill raises that enemy's hp again and it can be picked once more, so the number
  // of passes is bounded.
  for (int guard = 0; guard <= enemies.GetSize(); ++guard) {
    int best = -1;
    double bestValue = -1.0;
    for (int e = 0; e < enemies.GetSize(); ++e) {
      if (enemies[e].value > bestValue && DistributeFireVer2CanKill(e)) {
        bestValue = enemies[e].value;
        best = e;
      }
    }
    if (best == -1) break;
    DistributeFireVer2Kill(best);
    DistributeFireVer2CheckForBestPartialKill(best);
  }
  DistributeFireLockUsed();
  DistributeFireVer1();
}

}  // namespace Windows
