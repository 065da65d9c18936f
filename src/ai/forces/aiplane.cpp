// The first opponent's aircraft: danger and desirability of its air fields
// and the transfers of its planes.
#include "ai/forces/aiplane.h"

#include "ai/forces/aienforces.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Tracks the side's aircraft for one step of its turn and picks better capitals for them to fly
// to. The constructor wraps the planes of the side's countries and counts them in mPlanes.
// EstimateDanger then marks the capitals enemies can reach, and EstimateDesirability, which reads
// those marks, values the others. FlyToBestPlaces relies on both estimates, so they have to run
// before it. It only pairs planes with countries and keeps its own counts; the game data is not
// changed here.
XPOS CapitalOf(const XCountry* c) {
  return c->capital.capital_position[0];
}

}  // namespace

aiPlaneController::aiPlaneController(const XGameData* game) : pGame(game), mPlanes(COUNTRIES) {
  for (int id = 0; id < COUNTRIES; ++id) {
    const XCountry* c = pGame ? pGame->GetCountry(static_cast<unsigned>(id)) : nullptr;
    if (!Ours(c)) continue;
    mPlanes[id] = pGame->GetPlanesNumber(static_cast<unsigned>(id));
    for (int n = 0; n < mPlanes[id]; ++n) mAll.push_back(new aiMyPlane(CapitalOf(c)));
  }
  // Both lists hold the same pointers. The destructor deletes through mAll alone, so a plane
  // erased from mActive stays valid for callers that still hold it.
  mActive = mAll;
}

aiPlaneController::~aiPlaneController() {
  delete_all_from_stlc(mAll);
}

bool aiPlaneController::Ours(const XCountry* country) const {
  return country && pGame && pGame->player && country->colCapitalColor == pGame->player->color;
}

// Hexes without a capital hold 0 in the table, so reaching one merely sets entry 0.
void aiPlaneController::MarkDanger(const XPOS& hex, const myTable<int>& capitals) {
  if (capitals.IsValid(hex.x, hex.y)) mDanger[capitals[hex]] = true;
}

void aiPlaneController::EstimateDanger(const aiEnForces* enemies) {
  static myTable<bool> tblIsEnSoftProhibited;
  static myTable<int> tblCapitals;
  mDanger.resize(COUNTRIES);
  if (!pGame || !pGame->logic_map) return;
  const XLogicMap& map = *pGame->logic_map;
  pGame->BuildSoftProhibitedTbl(tblIsEnSoftProhibited, pGame->GetOpponentColor());
  if (tblCapitals.GetWidth() != map.GetWidth() || tblCapitals.GetHeight() != map.GetHeight())
    tblCapitals.resize(map.GetWidth(), map.GetHeight());
  // The table is static and keeps the capitals of the previous call, so it is cleared before the
  // ids are written.
  tblCapitals.fill(0);
  for (int id = 0; id < COUNTRIES; ++id)
    if (const XCountry* c = pGame->GetCountry(static_cast<unsigned>(id)))
      if (tblCapitals.IsValid(CapitalOf(c).x, CapitalOf(c).y)) tblCapitals[CapitalOf(c)] = id;

  myList<aiEnUnit*> units;
  if (enemies) enemies->GetUnits(units);
  myList<XPOS> reach, further;
  for (const aiEnUnit* e : units) {
    // A unit inside a transport is skipped here because its carrier's slots are walked below,
    // where its search starts from the carrier's reach.
    if (!e || !e->pUnit || e->IsInside() || e->GetHP() <= 0) continue;
    reach.clear();
    pGame->GetAvailMovement(reach, e->pUnit, tblIsEnSoftProhibited, 0, false);
    for (const XPOS& p : reach) MarkDanger(p, tblCapitals);
    if (e->pUnit->m_info->slots <= 0) continue;
    for (int slot = 0; slot < XUnit::MAX_TRANSPORT; ++slot) {
      const unsigned id = e->pUnit->GetLoaded(slot);
      const XUnit* carried = id ? pGame->GetUnit(id) : nullptr;
      if (!carried) continue;
      map.GetNearestAreas(further, carried->m_info->ability, reach, carried->m_info->mp,
                          carried->GetMP(0), false, tblIsEnSoftProhibited, true, false);
      for (const XPOS& p : further) MarkDanger(p, tblCapitals);
    }
    // After the real cargo, a flying search with 10 in both movement arguments runs from the same
    // reach, so even an empty transport endangers capitals beyond its own movement.
    map.GetNearestAreas(further, UA_FLY, reach, 10, 10, false, tblIsEnSoftProhibited, true, false);
    for (const XPOS& p : further) MarkDanger(p, tblCapitals);
  }
}

void aiPlaneController::EstimateDesirability() {
  mDesirability.resize(COUNTRIES);
  if (!pGame || !pGame->logic_map) return;
  const XLogicMap& map = *pGame->logic_map;
  const int radius = XGameData::GetPlaneBombRange();
  for (int id = 0; id < COUNTRIES; ++id) {
    const XCountry* c = pGame->GetCountry(static_cast<unsigned>(id));
    if (!Ours(c) || mDanger[id]) continue;
    const XPOS centre = CapitalOf(c);
    const int far = radius + 2;
    for (int x = centre.x - far; x <= centre.x + far; ++x) {
      // The box is a coarse cut, twice as tall as it is wide; the HexDistance test below decides
      // what counts.
      for (int y = centre.y - 2 * far; y <= centre.y + 2 * far; ++y) {
        if (!map.IsValid(x, y)) continue;
        const int d = HexDistance(centre, XPOS(x, y));
        if (d > far) continue;
        const XUnit* u = pGame->GetUnit(XPOS(x, y));
        if (!u || !pGame->IsEnemy(u) || u->hp <= 0) continue;
        const UNIT& type = *u->m_info;
        double& entry = mDesirability[id];
        if (d <= radius) {
          // The entry keeps the largest single value, not a sum. With a price of 170, a mobile
          // target within the radius counts 170 and an immobile one 680; in the two-hex ring
          // outside it a mobile one counts 10 and an immobile one nothing.
          const double v = type.mp == 0 ? type.price * 4.0 : type.price;
          if (v > entry) entry = v;
        }
        if (type.mp != 0) {
          const double v = type.price / 17.0;
          if (v > entry) entry = v;
        }
      }
    }
  }
  // Each field passes a share of its value to the safe fields near it.
  myList<XCountry*> near;
  // Four passes run, with f = 1/8, 1/64, 1/512 and 1/4096. Values are updated in place, so a
  // country with a higher id already passes on what it received earlier in the same pass.
  for (double f = 0.125; f >= 0.0001; f *= 0.125) {
    for (int id = 0; id < COUNTRIES; ++id) {
      const XCountry* s = pGame->GetCountry(static_cast<unsigned>(id));
      if (!s || pGame->GetPlanesNumber(static_cast<unsigned>(id)) == PLANES_PER_FIELD) continue;
      near.clear();
      GetNearestAirFields(near, s);
      for (const XCountry* n : near) {
        const unsigned nid = static_cast<unsigned>(n->id);
        if (!Ours(n) || pGame->GetPlanesNumber(nid) == PLANES_PER_FIELD || mDanger[nid]) continue;
        mDesirability[nid] += f * mDesirability[id];
      }
    }
  }
}

double aiPlaneController::GetDesirability(const XCountry* country) const {
  return mDesirability[country ? country->id : -1];
}

bool aiPlaneController::IsInDanger(const XCountry* country) const {
  return mDanger[country ? country->id : -1];
}

// This is the controller's own count, which FlyToBestPlaces adjusts for planned transfers, so it
// can differ from the game's number.
int aiPlaneController::GetPlanesAt(const XCountry* country) const {
  return mPlanes[country ? country->id : -1];
}

// The country itself is among the results when it belongs to the side. The list is appended to, so
// callers clear it first if they reuse it.
void aiPlaneController::GetNearestAirFields(myList<XCountry*>& out, const XCountry* country) const {
  if (!pGame || !country) return;
  const int reach = XGameData::GetPlaneTransferRange();
  for (int id = 0; id < COUNTRIES; ++id) {
    XCountry* c = pGame->GetCountry(static_cast<unsigned>(id));
    if (Ours(c) && HexDistance(CapitalOf(c), CapitalOf(country)) <= reach) out.push_back(c);
  }
}

XCountry* aiPlaneController::GetBestSafeAirField(const XCountry* country) const {
  if (!country) return nullptr;
  myList<XCountry*> fields;
  GetNearestAirFields(fields, country);
  XCountry* best =
      mDanger[country->id] ? nullptr : pGame->GetCountry(static_cast<unsigned>(country->id));
  for (XCountry* f : fields) {
    if (mDanger[f->id] || mPlanes[f->id] >= PLANES_PER_FIELD) continue;
    // The strict comparison keeps a plane at home on a tie, and among equal other fields the
    // lowest id wins.
    if (!best || mDesirability[f->id] > mDesirability[best->id]) best = f;
  }
  return best;
}

void aiPlaneController::FlyToBestPlaces(myList<aiPlaneTransfer>& out, bool endangeredOnly) {
  if (!pGame) return;
  // A departure frees a place that a plane checked earlier may want, hence the repeated passes.
  // Each transfer removes its plane from mActive, so a plane flies at most once and the loop must
  // end.
  for (bool moved = true; moved;) {
    moved = false;
    for (auto it = mActive.begin(); it != mActive.end();) {
      aiMyPlane* p = *it;
      const XCountry* c = pGame->GetCountry(p->GetPos());
      if (!c || (endangeredOnly && !mDanger[c->id])) {
        ++it;
        continue;
      }
      XCountry* f = GetBestSafeAirField(c);
      if (!f || f->id == c->id) {
        ++it;
        continue;
      }
      out.emplace_back(p, f);
      it = mActive.erase(it);
      --mPlanes[c->id];
      ++mPlanes[f->id];
      moved = true;
    }
  }
}

void aiPlaneController::GetActivePlanes(myList<aiMyUnit*>& out) const {
  for (aiMyPlane* p : mActive) out.push_back(p);
}

void aiPlaneController::MarkActedPlane(const aiMyUnit* unit) {
  if (!unit) return;
  const XPOS at = unit->GetPos();
  for (auto it = mActive.begin(); it != mActive.end(); ++it) {
    // Planes of one base stand on the same hex and are interchangeable, so comparing positions is
    // enough and one entry is erased per call.
    if ((*it)->GetPos().x == at.x && (*it)->GetPos().y == at.y) {
      mActive.erase(it);
      return;
    }
  }
}

}  // namespace Windows
