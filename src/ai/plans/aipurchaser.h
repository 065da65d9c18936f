// What the first opponent buys for one group and where each new unit is set
// down: gap-filling infantry against the enemy's reach, then units chosen by
// the group's duty, each on the best-scored hex of the purchase country.
#pragma once

#include "ai/core/aitypes.h"
#include "ai/forces/aimyforces.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XGameData;
class XLogicMap;
class aiEnForces;
class aiEnGroup;
class aiMyGroup;
class aiPlan;

// The clever test: a fresh draw r of the opponent's random source,
// true when 3 r < ailevel x its maximum (so ailevel / 3 of the time).
bool IsClever();

// Plans purchases; changes no game state. One purchaser serves a whole
// purchase pass: every Proceed starts a new plan and empties the list the
// previous call returned.
class aiPurchaser {
 public:
  // Kind value of GetValueInPurchases that sums every purchase.
  static constexpr int ALL_KINDS = AI_UNIT_KINDS;

  // Neither is owned; the map is the game state's.
  aiPurchaser(const XGameData* game, aiEnForces* enemies);
  aiPurchaser(const aiPurchaser&) = delete;
  aiPurchaser& operator=(const aiPurchaser&) = delete;

  // A fresh plan for the group with that money: gap-filling infantry, then
  // units by the group's duty. `myProhibited` marks where no own unit may be
  // set down, `mySoftProhibited` is the prohibited table of the reach
  // searches, `enProhibited` where enemy movement may not enter. The list
  // stays valid until the next Proceed or FillUpGaps.
  const myList<AI_PURCHASE>& Proceed(const XCountry* country, aiMyGroup* group, int money,
                                     bool disclosing, const myTable<bool>& myProhibited,
                                     const myTable<bool>& mySoftProhibited,
                                     const myTable<bool>& enProhibited);
  // A fresh plan holding one infantry unit on every hex of the country that
  // a unit of the groups (not inside a transport) can reach this turn, while
  // the money lasts.
  const myList<AI_PURCHASE>& FillUpGaps(const XCountry* country, myList<aiEnGroup*> groups,
                                        int money, const myTable<bool>& myProhibited,
                                        const myTable<bool>& enProhibited);
  // At most one unit of the kind on the best-scored hex; 1 when bought.
  // Sets the saving flag when only the country's remaining revenue would pay.
  int NormalPurchase(AI_UNIT_KIND kind, int nTurns, bool heavyDanger, bool softFiringHexes);
  // Appends the purchase, marks the hex in the placement and enemy tables
  // and pays; the price. The money is not checked.
  int AddPurchase(AI_UNIT_KIND kind, XPOS pos);
  // Infantry on the free hexes of the boundary with the group's target
  // while the money lasts; 0.
  int PrepareInvaders();
  // The prices of the planned purchases of the kind (ALL_KINDS: of all).
  int GetValueInPurchases(int kind) const;

  const myList<AI_PURCHASE>& GetPurchases() const { return mPurchases; }
  int GetMoney() const { return mMoney; }
  bool IsSaving() const { return mSaving != 0; }

 private:
  // The plan of the group, or null.
  const aiPlan* Plan() const;
  // Buys the kind again and again until a purchase fails.
  void BuyAll(AI_UNIT_KIND kind, int nTurns, bool heavyDanger, bool softFiringHexes);
  void ChooseNaval(bool disclosing);
  void ChooseLand(bool disclosing);

  int mMoney = 0;
  int mSaving = 0;
  const XCountry* pCountry = nullptr;
  aiMyGroup* pGroup = nullptr;
  myList<AI_PURCHASE> mPurchases;
  const XGameData* pGameData = nullptr;
  const XLogicMap* pMap = nullptr;
  aiEnForces* pEnForces = nullptr;
  myTable<bool> mPlacement;
  myTable<bool> mEnemy;
  myTable<bool> mReach;
};

}  // namespace Windows
