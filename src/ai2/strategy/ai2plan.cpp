// A land plan: construction, priorities, force estimates and support need,
// members, efficiency and usability, movement tables to the target.
#include "ai2/strategy/ai2plan.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "ai2/core/ai2parallel.h"
#include "ai2/core/ai2util.h"
#include "ai2/precalc/ai2precalculator.h"
#include "ai2/strategy/ai2money.h"
#include "ai2/strategy/ai2resource.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"

namespace Windows {

// Scales price times efficiency aboard a transport into the input of GetProbabilityOfTransporting.
// A price of 2 at efficiency 0.5 gives 0.4, hence a probability of 0.2.
const double dTransK = 0.4;

// The answer stays below 0.5 and falls to 0 once x reaches 1.0: 0.8 gives 0.4, while 1.2 gives 0.
// Dear units that ride well are therefore rated on their own movement alone.
double GetProbabilityOfTransporting(double x) {
  return x < 1.0 ? x / 2.0 : 0.0;
}

// The target must not be null, because Guerrilla reads it at once. The weight is settled last; the
// priorities computed before it do not use it.
ai2Plan::ai2Plan(const XCountry* target, XGameData* game, ai2Util* util, ai2Typer* typer,
                 ai2Precalculator* precalculator)
    : pGameData(game), pUtil(util), pTyper(typer), pPrecalculator(precalculator), pCountry(target) {
  const int g = Guerrilla();
  const COLOR me = MyColor();
  const COLOR en = EnColor();

  const myList<XUnit*>& enHolders = pPrecalculator->GetEnHolders(pCountry);
  const myList<XUnit*>& myHolders = pPrecalculator->GetMyHolders(pCountry);
  // The 0.0001 keeps the estimate above zero, since MySupportNeed divides by the larger of the
  // enemy's forces and holders.
  dEstEnHolders = 0.0001 + CountPrices(enHolders);
  // With one holder priced 2 and Guerrilla at 3, a disclosed enemy target counts 0.0001 + 2 + 3.9
  // = 5.9001, and 6.9001 if its capital is the enemy's too.
  if (pGameData->IsDisclosedEnemy(pCountry) || pCountry->WasAttackedBy(me))
    dEstEnHolders += 1.3 * g;
  if (pCountry->colCapitalColor == en) dEstEnHolders += 1.0;
  dEstMyHolders = 0.0001 + CountPrices(myHolders);
  if (pGameData->IsAlly(pCountry) || pCountry->WasAttackedBy(en)) dEstMyHolders += 1.3 * g;
  if (pCountry->colCapitalColor == me) dEstMyHolders += 1.0;

  dMyPriority = CalculateMyPriority(false);
  dEnPriority = CalculateEnPriority(false);

  // HolderHP starts from 1, so the division below is defined even when nobody holds the target.
  const int enHP = HolderHP(enHolders, en);
  const int myHP = HolderHP(myHolders, me);
  dHoldBalance = GetMTransform(static_cast<double>(myHP) / static_cast<double>(enHP));
  // Total control overrides the balance as the weight, but dHoldBalance keeps its own value. The
  // weight is the share that EfficienciesOf gives to the second target list; the first list gets
  // the rest.
  if (pGameData->IsMyTotalControl(pCountry))
    dTargetWeight = 0.75;
  else if (pGameData->IsEnemyTotalControl(pCountry))
    dTargetWeight = 0.25;
  else
    dTargetWeight = dHoldBalance;
}

ai2Plan::~ai2Plan() {
  // Records and planned units taken out earlier by Remove or RemoveMyVUnits are no longer in these
  // lists, so whoever took them must delete them. Real units are not deleted here.
  delete_all_from_stlc(lstMyResources);
  delete_all_from_stlc(lstEnResources);
  delete_all_from_stlc(lstMyVUnits);
}

uint32_t ai2Plan::GetID() const {
  return pCountry ? static_cast<uint32_t>(pCountry->id) : 0;
}

COLOR ai2Plan::MyColor() const {
  return pGameData->player->color;
}
COLOR ai2Plan::EnColor() const {
  return pGameData->opponent->color;
}
int ai2Plan::Guerrilla() const {
  return pCountry->am.amGuerilla;
}

double ai2Plan::CountPrices(const myList<XUnit*>& units) const {
  double sum = 0.0;
  for (const XUnit* u : units) sum += u->m_info->price;
  return sum;
}

// The sum starts at 1 so that it can serve as a divisor: two holders of 10 hit points give 21, and
// no holders give 1 plus any guerrillas the side must set up.
int ai2Plan::HolderHP(const myList<XUnit*>& holders, COLOR color) const {
  int hp = 1;
  for (const XUnit* u : holders) hp += u->hp;
  if (pCountry->isMustSetupGuerilla(color)) hp += pTyper->GetHP(UK_LBOT) * Guerrilla();
  return hp;
}

// ---- Members -------------------------------------------------------------------------

void ai2Plan::Add(XUnit* unit) {
  if (unit->color == MyColor()) {
    lstMyUnits.push_back(unit);
    dEstMyForces += unit->m_info->price;
  } else {
    lstEnUnits.push_back(unit);
    dEstEnForces += unit->m_info->price;
  }
}

void ai2Plan::Add(ai2Resource* res) {
  if (res->color == MyColor()) {
    lstMyResources.push_back(res);
    // One record is worth exactly 1.0. Remove and SpendResources take off the same amount per
    // record, so the three must change together.
    dEstMyForces += 1.0;
  } else {
    lstEnResources.push_back(res);
    dEstEnForces += 1.0;
  }
}

void ai2Plan::Add(ai2MyVirtualUnit* vunit) {
  lstMyVUnits.push_back(vunit);
  // Remove subtracts the value looked up again from the kind, so a planned unit must keep its kind
  // while it is a member, or the estimate drifts.
  dEstMyForces += pTyper->GetValue(vunit->kind);
}

void ai2Plan::Remove(ai2MyVirtualUnit* vunit) {
  const auto it = std::find(lstMyVUnits.begin(), lstMyVUnits.end(), vunit);
  if (it == lstMyVUnits.end()) {
    QN_assert_failed("0", __FILE__, __LINE__);
    return;
  }
  lstMyVUnits.erase(it);
  // The list holds pointers, so the erase above leaves the planned unit itself intact and its kind
  // can still be read.
  dEstMyForces -= pTyper->GetValue(vunit->kind);
}

void ai2Plan::Remove(ai2Resource* res) {
  // The record is searched for by address, in my list first and then in the enemy's. Its colour is
  // not consulted; the list it is found in decides which estimate drops.
  auto it = std::find(lstMyResources.begin(), lstMyResources.end(), res);
  if (it != lstMyResources.end()) {
    lstMyResources.erase(it);
    dEstMyForces -= 1.0;
    return;
  }
  it = std::find(lstEnResources.begin(), lstEnResources.end(), res);
  if (it != lstEnResources.end()) {
    lstEnResources.erase(it);
    dEstEnForces -= 1.0;
    return;
  }
  QN_assert_failed("0", __FILE__, __LINE__);
}

int ai2Plan::GetMyResources(const XCountry* country, int nTurn, AI2_MONEY_PHASE phase) const {
  return CountResources(lstMyResources, country, nTurn, phase);
}

void ai2Plan::SpendResources(int32_t* spent, int nSpending, const XCountry* country, int nTurn,
                             AI2_MONEY_PHASE phase) {
  dEstMyForces -= nSpending;
  if (PayResources(lstMyResources, spent, nSpending, country, nTurn, phase) != 0)
    QN_assert_failed("nSpending == 0", __FILE__, __LINE__);
}

void ai2Plan::GetMyVUnits(myList<ai2MyVirtualUnit*>& list, AI2_MONEY_PHASE phase) const {
  ListVUnits(lstMyVUnits, list, phase);
}

void ai2Plan::RemoveMyVUnits(AI2_MONEY_PHASE phase) {
  dEstMyForces -= TakeVUnits(lstMyVUnits, phase, *pTyper);
}

double ai2Plan::GetLeastUsableVCmbUnit(ai2MyVirtualUnit*& vunit, const XCountry* country, int nTurn,
                                       AI2_MONEY_PHASE phase) const {
  vunit = nullptr;
  // This start value is also an upper limit: a planned unit guaranteed 10000.0 or more is not
  // picked.
  double best = 10000.0;
  for (ai2MyVirtualUnit* v : lstMyVUnits) {
    // A kind with a maximum weapon range of 0 is no combat unit and is passed over.
    if (pTyper->GetMaxWR(v->kind) == 0 || !AreSameID(v->pCountry, country) || v->phase != phase)
      continue;
    const double u = GetGuaranteedAbsUsability(v);
    bool paid = false;
    // The bound of 4 keeps the index inside the turn offsets 0..3, whatever nTurn is. With nTurn
    // at 1 only offsets 0 and 1 are checked; a negative nTurn finds nothing paid.
    for (int t = 0; t <= nTurn && t < 4; ++t) paid |= v->spent[t] != 0;
    // The strict comparison lets the earlier unit in plan order win a tie.
    if (paid && u < best) {
      vunit = v;
      best = u;
    }
  }
  return best;
}

bool ai2Plan::Save(XStream& stream) const {
  // Load reads the lists in this same order. Own units 7 and 9 with no enemies are written as 2,
  // 7, 9, 0, which is 16 bytes. Money, planned units and estimates are not part of the block.
  for (const myList<XUnit*>* list : {&lstMyUnits, &lstEnUnits}) {
    if (!WriteLE(&stream, static_cast<int32_t>(list->size()))) return false;
    for (const XUnit* u : *list)
      if (!WriteLE(&stream, static_cast<int32_t>(u->id))) return false;
  }
  return true;
}

bool ai2Plan::Load(XStream& stream, const char** error) {
  const auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  for (int side = 0; side < 2; ++side) {
    myList<XUnit*>& list = side == 0 ? lstMyUnits : lstEnUnits;
    int32_t count = 0;
    if (!ReadLE(&stream, &count)) return fail("a member count is cut short");
    if (count < 0) return fail("a member count is negative");
    // A count the bytes cannot hold ends in a short read; nothing is
    // reserved for it.
    for (int32_t i = 0; i < count; ++i) {
      int32_t id = 0;
      if (!ReadLE(&stream, &id)) return fail("the member ids are cut short");
      XUnit* unit = pGameData->GetUnit(static_cast<unsigned int>(id));
      if (!unit) {
        // An unknown id raises an assertion only in the enemy list; in my list it is skipped
        // silently. Either way reading goes on with the next id.
        if (side == 1) QN_assert_failed("pUnit", __FILE__, __LINE__);
        continue;
      }
      if (side == 0 && unit->color != MyColor()) continue;
      // The search also covers units that were in the list before, since Load does not clear it.
      // The unit is pushed directly rather than through Add, so the force estimates stay as they
      // are.
      if (std::find(list.begin(), list.end(), unit) == list.end()) list.push_back(unit);
    }
  }
  return true;
}

// ---- Priorities ----------------------------------------------------------------------

double ai2Plan::GetPriority(COLOR color) const {
  return color == MyColor() ? dMyPriority : dEnPriority;
}

// Being named in one side's list raises the priority for both sides, since both calculations end
// here. A priority of 4 becomes 15, while 18 stays 18.
double ai2Plan::VictoryFloor(double p) const {
  const auto named = [&](const XPlayer* player) {
    const auto& l = player->victory_list;
    return std::find(l.begin(), l.end(), static_cast<unsigned int>(pCountry->id)) != l.end();
  };
  if ((named(pGameData->player) || named(pGameData->opponent)) && p < 15.0) return 15.0;
  return p;
}

// Adds contribution and revenue, then deducts guerrillas if the target was not attacked. Take a
// virgin, undisclosed target without total control, with contribution 4, revenue 6, Guerrilla 3
// and secret 0.5: 6 - 1.5 * 3 = 1.5, plus 0.5 * 1.5 * 4 = 3, gives 4.5.
double ai2Plan::CalculateMyPriority(bool bDisclosed) const {
  const XCountry& c = *pCountry;
  // Returns before both floors, so even a country in a victory list stays at this tiny but
  // positive priority.
  if (!bDisclosed && pGameData->IsHiddenAlly(pCountry) && c.isVirgin()) return 1e-11;
  const double contribution = c.am.amContribution;
  double p = bDisclosed || c.isDisclosed() ? 1.5 * contribution : 0.0;
  double r = c.am.amTotalRevenue;
  if (pGameData->IsEnemyTotalControl(pCountry) || pGameData->IsMyTotalControl(pCountry)) r *= 1.5;
  p += r;
  const double secret = pUtil->GetProbabilityToBeEnSecretAlly(pCountry);
  if (!c.WasAttacked()) {
    const double g = Guerrilla();
    p -= c.isVirgin() ? (2.0 - secret) * g : g;
  }
  if (!c.isDisclosed()) p += secret * 1.5 * contribution;
  if (p <= 1.0) p = 1.0;
  return VictoryFloor(p);
}

// Works like my side's calculation but without the secret ally probability, so a virgin target
// costs twice its guerrillas in full. Revenue 6 and Guerrilla 3 on an undisclosed one give 6 - 6 =
// 0, which the floor lifts to 1.
double ai2Plan::CalculateEnPriority(bool bDisclosed) const {
  const XCountry& c = *pCountry;
  double p = bDisclosed || c.isDisclosed() ? 1.5 * c.am.amContribution : 0.0;
  double r = c.am.amTotalRevenue;
  if (pGameData->IsEnemyTotalControl(pCountry) || pGameData->IsMyTotalControl(pCountry)) r *= 1.5;
  p += r;
  if (!c.WasAttacked()) p -= c.isVirgin() ? 2 * Guerrilla() : Guerrilla();
  if (p <= 1.0) p = 1.0;
  return VictoryFloor(p);
}

void ai2Plan::TargetWillBeDisclosed() {
  dMyPriority = CalculateMyPriority(true);
  dEnPriority = CalculateEnPriority(true);
  // The hold balance is left alone. The tables of BuildTblsMPsToTarget also contain the weight,
  // and they keep the old one until they are next built.
  dTargetWeight = 0.75;
  // The efficiencies read the weight.
  mOwnEfficiencies.clear();
}

// ---- Estimates and support need ------------------------------------------------------

double ai2Plan::GetEstMyForces(AI_UNIT_KIND kind) const {
  // Starts just above zero, like the plan's total estimates. Real units count at their own price,
  // planned ones at the typer's value for the kind.
  double sum = 0.0001;
  for (const XUnit* u : lstMyUnits)
    if (pTyper->GetKind(u->GetType()) == kind) sum += u->m_info->price;
  for (const ai2MyVirtualUnit* v : lstMyVUnits)
    if (v->kind == kind) sum += pTyper->GetValue(kind);
  return sum;
}

double ai2Plan::SupportCurve(double r, double lo, double hi, const TargetHold* hold) const {
  if (r < lo) {
    const bool mixed = hold ? hold->bMixed : pGameData->IsMixedControl(pCountry) != 0;
    return mixed ? 2.0 - r / lo : 1.0;
  }
  if (r < hi) return 1.0 - 0.7 * (r - lo) / (hi - lo);
  return 0.3 * hi / r;
}

double ai2Plan::GetMySupportNeed() const {
  return MySupportNeed(nullptr);
}

double ai2Plan::GetMySupportNeed(const TargetHold& hold) const {
  return MySupportNeed(&hold);
}

double ai2Plan::GetEnSupportNeed() const {
  return EnSupportNeed(nullptr);
}

double ai2Plan::GetEnSupportNeed(const TargetHold& hold) const {
  return EnSupportNeed(&hold);
}

double ai2Plan::MySupportNeed(const TargetHold* hold) const {
  // The larger of the two is taken, not their sum.
  double e = std::max(GetEstEnForces(), GetEstEnHolders());
  double m = GetEstMyForces();
  const double g = Guerrilla();
  if (!pCountry->WasAttacked()) {
    if (pCountry->isAlly(MyColor())) {
      m += g;
    } else {
      // Guerrillas of a target not yet attacked are split by the present balance of strength: the
      // enemy gets t * g and my side the rest, so that g is added once in total. This division
      // comes before the test for e below 1.0 and relies on e starting from 0.0001.
      const double t = GetMTransform(m / e);
      e += t * g;
      m += (1.0 - t) * g;
    }
  }
  if (e < 1.0) return 0.0;
  // The superiority asked for shrinks as the enemy grows: e = 1 puts lo near 2.89, while e = 50
  // gives a = 0.5, so lo is 1.5 and hi is 2.0.
  const double a = 1.0 / (0.03 * e + 0.5);
  double lo = a + 1.0;
  double hi = a + 1.5;
  if (hold ? hold->bMyTotal : pGameData->IsMyTotalControl(pCountry) != 0) {
    lo = 1.0;
    hi = 1.01;
  }
  return SupportCurve(m / e, lo, hi, hold);
}

// Mirrors MySupportNeed with the sides swapped, with two differences: on a target allied to me the
// guerrillas go to neither side, and total control does not narrow the band.
double ai2Plan::EnSupportNeed(const TargetHold* hold) const {
  double d = std::max(GetEstMyForces(), GetEstMyHolders());
  double a = GetEstEnForces();
  const double g = Guerrilla();
  if (!pCountry->WasAttacked() && !pCountry->isAlly(MyColor())) {
    const double t = GetMTransform(d / a);
    // The share t now goes to the enemy's own strength, because here a is the side asking for
    // support and d the one it faces.
    a += t * g;
    d += (1.0 - t) * g;
  }
  if (d < 1.0) return 0.0;
  const double k = 1.0 / (0.03 * d + 0.5);
  return SupportCurve(a / d, k + 1.0, k + 1.5, hold);
}

double ai2Plan::GetSupportNeed(COLOR color) const {
  return color == MyColor() ? GetMySupportNeed() : GetEnSupportNeed();
}

// ---- Efficiency and usability --------------------------------------------------------

const myList<XPOS>& ai2Plan::Get1LstTo(AI_UNIT_KIND kind, bool bMy) const {
  return pPrecalculator->Get1LstTo(pCountry, pTyper->GetMaxWR(kind), bMy);
}
const myList<XPOS>& ai2Plan::Get2LstTo(AI_UNIT_KIND kind, bool bMy) const {
  return pPrecalculator->Get2LstTo(pCountry, pTyper->GetMaxWR(kind), bMy);
}

template <size_t N>
std::array<double, N> ai2Plan::EfficienciesOf(
    AI_UNIT_KIND kind, bool bMy, const std::array<const ai2TurnTable*, N>& turns) const {
  const myTable<unsigned int>& limited =
      bMy ? pPrecalculator->myLimitedCountries : pPrecalculator->enLimitedCountries;
  const XLogicMap& map = *pGameData->logic_map;
  const uint32_t own = static_cast<uint32_t>(pCountry->id);
  const int width = limited.GetWidth();
  const int height = limited.GetHeight();
  bool sameSize = true;
  for (const ai2TurnTable* t : turns)
    sameSize = sameSize && t->GetWidth() == width && t->GetHeight() == height;
  const unsigned int* const lim = limited.GetData();
  using Turns = std::array<double, N>;
  // Per table, the least turns over the hexes that count; one pass over
  // the list serves every table.
  const auto least = [&](const std::vector<XPOS>& hexes) {
    Turns t;
    // Stands for "not reached" and lies far beyond the 15 turns after which efficiency is 0. An
    // empty list, or one whose hexes are all limited, keeps it.
    t.fill(1000.0);
    // Hexes all on the tables: each table finds its own least.
    if (sameSize && std::all_of(hexes.begin(), hexes.end(), [&](const XPOS& h) {
          return h.x >= 0 && h.y >= 0 && h.x < width && h.y < height;
        })) {
      const auto counts = [&](int x, int y) {
        const size_t i = static_cast<size_t>(x) + static_cast<size_t>(width) * y;
        // A hex in a limited country is ignored unless that country is the target itself.
        return lim[i] == 0 || map.GetCountry(x, y) == own;
      };
      for (size_t n = 0; n < N; ++n) t[n] = turns[n]->Least(hexes, t[n], counts);
      return t;
    }
    // Otherwise (rare) hex by hex, with range tests.
    for (const XPOS& h : hexes) {
      const bool counts = limited[h] == 0 || map.GetCountry(h.x, h.y) == own;
      for (size_t n = 0; n < N; ++n)
        if (counts && turns[n]->IsValid(h.x, h.y)) t[n] = std::min(t[n], (*turns[n])[h]);
    }
    return t;
  };
  const int range = pTyper->GetMaxWR(kind);
  const std::vector<XPOS>& first = pPrecalculator->Get1VecTo(pCountry, range, bMy);
  const std::vector<XPOS>& second = pPrecalculator->Get2VecTo(pCountry, range, bMy);
  const Turns t1 = least(first);
  // A side holding the country whole has the same hexes in both lists.
  const Turns t2 = std::equal(first.begin(), first.end(), second.begin(), second.end(),
                              [](const XPOS& a, const XPOS& b) { return a.x == b.x && a.y == b.y; })
                       ? t1
                       : least(second);
  // Each result blends the two lists by weight: with dTargetWeight at 0.75, an efficiency of 0.4
  // for the second list and 0.8 for the first gives 0.3 + 0.2 = 0.5.
  std::array<double, N> e;
  for (size_t n = 0; n < N; ++n)
    e[n] = _GetEfficiency(t2[n]) * dTargetWeight + _GetEfficiency(t1[n]) * (1.0 - dTargetWeight);
  return e;
}

double ai2Plan::GetEfficiencyOf(AI_UNIT_KIND kind, bool bMy, const ai2TurnTable& turns) const {
  return EfficienciesOf<1>(kind, bMy, {&turns})[0];
}

double ai2Plan::GetEfficiency(const XUnit* unit, bool bTrans) const {
  return GetEfficiencyOf(pTyper->GetKind(unit->GetType()), !pGameData->IsEnemy(unit),
                         pPrecalculator->FindTblTurnsToGet(unit, bTrans));
}

double ai2Plan::GetEfficiency(const ai2MyVirtualUnit* vunit, bool bTrans) const {
  return GetEfficiencyOf(vunit->kind, true, pPrecalculator->FindTblTurnsToGet(vunit, bTrans));
}

double ai2Plan::GetUsability(const XUnit* unit) const {
  return GetPriority(unit->color) * GetUsabilityShare(unit);
}

double ai2Plan::GetUsabilityShare(const XUnit* unit) const {
  const bool mine = !pGameData->IsEnemy(unit);
  const AI_UNIT_KIND kind = pTyper->GetKind(unit->GetType());
  const ai2TurnTable& trans = pPrecalculator->FindTblTurnsToGet(unit, true);
  const ai2TurnTable& own = pPrecalculator->FindTblTurnsToGet(unit, false);
  // An efficiency that the probability weighs by 0 adds exactly 0 (both
  // are finite and not negative): a unit that cannot move needs only its
  // own, one aboard a transport only the carried one.
  const bool immobile = unit->m_info->mp == 0;
  // Immobility is tested first, so a unit with no movement points is rated on its own turns even
  // inside a transport. The override of p below keeps the same precedence.
  const bool aboard = !immobile && unit->IsInside();
  std::array<double, 2> e = {0.0, 0.0};  // with transports, on its own
  if (immobile)
    e[1] = GetEfficiencyOf(kind, mine, own);
  else if (aboard)
    e[0] = GetEfficiencyOf(kind, mine, trans);
  else
    e = EfficienciesOf<2>(kind, mine, {&trans, &own});
  const double e1 = e[0], e0 = e[1];
  // For price 2 with e1 = 0.5 and e0 = 0.2, p is 0.4 * 2 * 0.5 / 2 = 0.2, and the share is 0.8 *
  // 0.2 + 0.2 * 0.5 = 0.26.
  double p = GetProbabilityOfTransporting(dTransK * unit->m_info->price * e1);
  if (aboard) p = 1.0;
  if (immobile) p = 0.0;
  return (1.0 - p) * e0 + p * e1;
}

double ai2Plan::GetUsability(const ai2Resource* res) const {
  // A record with nTurn -1 has worth only in its own country, so any other target rates it 0.
  if (res->nTurn == -1 && !AreSameID(res->pCountry, pCountry)) return 0.0;
  return GetPriority(res->color) * GetUsabilityShare(res);
}

double ai2Plan::GetUsabilityShare(const ai2Resource* res) const {
  const bool mine = res->color == MyColor();
  const auto& trans = mine ? pPrecalculator->FindTblMyTurnsToGet(res->pCountry, true)
                           : pPrecalculator->FindTblEnTurnsToGet(res->pCountry, true);
  const auto& own = mine ? pPrecalculator->FindTblMyTurnsToGet(res->pCountry, false)
                         : pPrecalculator->FindTblEnTurnsToGet(res->pCountry, false);
  // Money is rated as a tank starting from the record's country. The bindings follow the order of
  // the tables passed in: with transports first, then on its own.
  const auto [e1, e0] = EfficienciesOf<2>(UK_TANK, mine, {&trans, &own});
  const double p = GetProbabilityOfTransporting(dTransK * pTyper->GetValue(UK_TANK) * e1);
  return (1.0 - p) * e0 + p * e1;
}

// A planned unit weighs its two efficiencies the other way round from a real
// unit: the own one decides the probability and takes its share.
double ai2Plan::GetUsability(const ai2MyVirtualUnit* vunit) const {
  const auto [e0, e1] = EfficienciesOf<2>(vunit->kind, true,
                                          {&pPrecalculator->FindTblTurnsToGet(vunit, false),
                                           &pPrecalculator->FindTblTurnsToGet(vunit, true)});
  const double p = GetProbabilityOfTransporting(dTransK * pTyper->GetValue(vunit->kind) * e0);
  return GetPriority(MyColor()) * ((1.0 - p) * e1 + p * e0);
}

// ---- Movement points to the target ---------------------------------------------------

void ai2Plan::BuildTblsMPsToTarget() {
  // The remembered turn answers were worked out from the tables rebuilt below, so they must go
  // first.
  ForgetTurnAnswers();
  static thread_local myTable<bool> tblIsMySoftProhibited;
  pGameData->BuildSoftProhibitedTbl(tblIsMySoftProhibited, MyColor());
  pUtil->FillMyInvasionProhibitedTbl(tblIsMySoftProhibited, pCountry);

  const XLogicMap& map = *pGameData->logic_map;
  const int width = map.GetWidth();
  const int height = map.GetHeight();
  const double w = dTargetWeight;
  // A kind whose ability, allowance and target lists equal those of an
  // earlier kind gets a copy of its table; the others are flooded in
  // parallel.
  struct Done {
    UNIT_ABILITY ability;
    int mp;
    const myList<XPOS>* first;
    const myList<XPOS>* second;
    int kind;
  };
  std::vector<Done> done;
  int copyOf[AI_UNIT_KINDS];
  for (int k = 0; k < AI_UNIT_KINDS; ++k) {
    const auto kind = static_cast<AI_UNIT_KIND>(k);
    copyOf[k] = -1;
    myTable<int>& out = tblMPsToTarget[k];
    if (out.GetWidth() != width || out.GetHeight() != height) out.resize(width, height);
    const int mp = pTyper->GetMP(kind);
    if (mp <= 0) {  // cannot move: the target is out of reach from everywhere
      // copyOf stays -1 for this kind and it never enters `done`, so neither the floods nor the
      // final copy touch the filled table.
      out.fill(kNoPathCost);
      continue;
    }
    const UNIT_ABILITY ability = pTyper->GetAbility(kind);
    const myList<XPOS>& first = Get1LstTo(kind, true);
    const myList<XPOS>& second = Get2LstTo(kind, true);
    // The lists are compared by address here, which is cheap. Equal lists at different addresses
    // only cost an extra flood, not a wrong table.
    const auto same = std::find_if(done.begin(), done.end(), [&](const Done& d) {
      return d.ability == ability && d.mp == mp && d.first == &first && d.second == &second;
    });
    if (same != done.end()) {
      copyOf[k] = same->kind;
      continue;
    }
    done.push_back({ability, mp, &first, &second, k});
  }
  // The table is thread_local, so naming it inside the lambda would give each worker thread its
  // own, unfilled one. This reference ties all of them to the table filled above by the calling
  // thread.
  const myTable<bool>& prohibited = tblIsMySoftProhibited;
  // Each entry writes only the table of its own kind, and no kind occurs twice in `done`, so the
  // writes need no lock.
  ai2ParallelFor(done.size(), [&](size_t n) {
    const Done& d = done[n];
    // The floods' tables and the efficiencies of whole costs, kept per
    // thread between plans.
    static thread_local myTable<int> a, b;
    static thread_local std::vector<std::pair<int, std::vector<double>>> efficiencies;
    // Beyond 15 turns the efficiency is 0, so the step floods stop at 16
    // turns: a hex they leave out reads as unreached, of efficiency 0 as
    // well. A jump flood's turns start from its budget: it keeps the whole.
    const int reach = 16 * d.mp;
    const bool jump = d.ability == UA_JUMP5 || d.ability == UA_JUMP6;
    const int budget = jump ? kNoPathCost : reach;
    map.GetNearestAreas(a, d.ability, *d.first, d.mp, budget, true, prohibited, kNoPathCost);
    // Equal lists give equal tables.
    const bool sameLists = *d.first == *d.second;
    // This compares the contents of the lists; when they match, `second` below simply refers to
    // `a` and `b` is left stale.
    if (!sameLists)
      map.GetNearestAreas(b, d.ability, *d.second, d.mp, budget, true, prohibited, kNoPathCost);
    const myTable<int>& second = sameLists ? a : b;
    myTable<int>& out = tblMPsToTarget[d.kind];
    const double dmp = d.mp;
    // One table per allowance; a cost past it is over 16 turns, of
    // efficiency 0.
    const size_t known = static_cast<size_t>(reach) + 1;
    auto kept = std::find_if(efficiencies.begin(), efficiencies.end(),
                             [&](const auto& e) { return e.first == d.mp; });
    if (kept == efficiencies.end()) {
      std::vector<double> table(known);
      // Entry v is the efficiency of a cost of v movement points: with an allowance of 6, a cost
      // of 9 is 1.5 turns.
      for (size_t v = 0; v < known; ++v) table[v] = _GetEfficiency(static_cast<int>(v) / dmp);
      efficiencies.emplace_back(d.mp, std::move(table));
      // The emplace_back may have moved the vector's storage, so the iterator is taken again.
      kept = efficiencies.end() - 1;
    }
    const std::vector<double>& efficiency = kept->second;
    const auto effOf = [&](int v) {
      // A negative cost turns into a huge size_t and fails this test; the next line then computes
      // its efficiency directly.
      if (static_cast<size_t>(v) < known) return efficiency[static_cast<size_t>(v)];
      return v > 0 ? 0.0 : _GetEfficiency(v / dmp);
    };
    // The two weighted terms by cost, the last slot standing for every
    // cost past the table.
    static thread_local std::vector<double> firstTerm, secondTerm;
    firstTerm.resize(known + 1);
    secondTerm.resize(known + 1);
    for (size_t v = 0; v <= known; ++v) {
      firstTerm[v] = effOf(static_cast<int>(v)) * (1.0 - w);
      secondTerm[v] = effOf(static_cast<int>(v)) * w;
    }
    // The answer of each pair of slots, worked out when it first comes:
    // neighbouring hexes mostly share their pair. A cell is this call's
    // when its stamp is. Very large allowances go without.
    static thread_local std::vector<int> pairAnswer;
    static thread_local std::vector<uint32_t> pairStamp;
    static thread_local uint32_t stamp = 0;
    const size_t slots = known + 1;
    // There are 16 * mp + 2 slots, so allowances up to 24 (386 slots) use the pair table, while 25
    // (402 slots) does without.
    const bool byPair = slots <= 400;
    // The storage only grows. A later call with fewer slots lays its pairs out differently in the
    // same cells, which is harmless because each call has a new stamp.
    if (byPair && pairStamp.size() < slots * slots) {
      pairAnswer.resize(slots * slots);
      pairStamp.assign(slots * slots, 0);
      stamp = 0;
    }
    // A new stamp drops all earlier answers without clearing them, as they depend on the allowance
    // and weight of their call. On wrapping to 0 the stamps are wiped, or very old cells could
    // pass for current ones.
    if (++stamp == 0) {
      std::fill(pairStamp.begin(), pairStamp.end(), 0);
      stamp = 1;
    }
    const auto slot = [&](int v) { return std::min(static_cast<size_t>(v), known); };
    const auto answer = [&](int va, int vb) {
      // Negative costs are handled apart because `slot` would turn them into the last slot.
      if (va < 0 || vb < 0) {
        const double e = effOf(va) * (1.0 - w) + effOf(vb) * w;
        return static_cast<int>(dmp * _GetTurns(e));
      }
      const size_t ia = slot(va);
      const size_t ib = slot(vb);
      if (!byPair) return static_cast<int>(dmp * _GetTurns(firstTerm[ia] + secondTerm[ib]));
      const size_t k = ia * slots + ib;
      if (pairStamp[k] != stamp) {
        // The blended efficiency is turned back into turns and then into movement points, cut down
        // to a whole number: 2.5 turns at an allowance of 6 become 15.
        pairAnswer[k] = static_cast<int>(dmp * _GetTurns(firstTerm[ia] + secondTerm[ib]));
        pairStamp[k] = stamp;
      }
      return pairAnswer[k];
    };
    // Each hex on its own, in memory order; map-sized tables are read
    // through their cells.
    if (a.GetWidth() == width && a.GetHeight() == height && second.GetWidth() == width &&
        second.GetHeight() == height) {
      const int* const pa = a.GetData();
      const int* const pb = second.GetData();
      int* const po = out.GetData();
      for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(width) * static_cast<size_t>(y);
        // Only cells where x and y are both even or both odd are hexes of the map, so each row
        // starts at its parity and steps by 2. Other cells are not written.
        for (int x = (y & 1); x < width; x += 2) po[row + x] = answer(pa[row + x], pb[row + x]);
      }
      return;
    }
    for (int y = 0; y < height; ++y)
      for (int x = (y & 1); x < width; x += 2) out(x, y) = answer(a(x, y), second(x, y));
  });
  // The hexes of the map only, as the floods write them.
  for (int k = 0; k < AI_UNIT_KINDS; ++k) {
    // Copying has to wait until the parallel floods have finished. The source is always a flooded
    // kind, never itself a copy, so the order of the kinds does not matter.
    if (copyOf[k] < 0) continue;
    const myTable<int>& from = tblMPsToTarget[copyOf[k]];
    myTable<int>& out = tblMPsToTarget[k];
    for (int x = 0; x < width; ++x)
      for (int y = (x & 1); y < height; y += 2) out(x, y) = from(x, y);
  }
}

const myTable<int>& ai2Plan::GetTblMPsToTarget(AI_UNIT_KIND kind) const {
  // A kind outside the table range is answered with the UK_LBOT table instead of reading past the
  // array.
  if (kind < 0 || kind >= AI_UNIT_KINDS) kind = UK_LBOT;
  return tblMPsToTarget[kind];
}

const myTable<int>& ai2Plan::GetTblMPsToTarget(const XUnit* unit) const {
  return GetTblMPsToTarget(pTyper->GetKind(unit->GetType()));
}

}  // namespace Windows
