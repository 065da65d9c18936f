// Own aircraft as unit wrappers (no game unit; each stands at the capital
// where it is based) and the control of the side's air fields: danger and
// desirability of each field and the transfers to better ones.
#pragma once

#include <utility>

#include "ai/core/aiunit.h"
#include "rules/data/helpers.h"

namespace Windows {

class XCountry;
class XGameData;
class aiEnForces;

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

// A plane and the country it is to fly to.
using aiPlaneTransfer = std::pair<aiMyPlane*, XCountry*>;

// The side's aircraft and air fields (the capitals of its countries) for one
// step of its turn. Fields are indexed by country id 0..254.
class aiPlaneController {
 public:
  static constexpr int COUNTRIES = 255;
  static constexpr int PLANES_PER_FIELD = 3;

  // One plane per aircraft at each capital of the side (not owned game).
  explicit aiPlaneController(const XGameData* game);
  ~aiPlaneController();
  aiPlaneController(const aiPlaneController&) = delete;
  aiPlaneController& operator=(const aiPlaneController&) = delete;

  // A field is in danger when a living enemy unit outside a transport (or
  // one it carries, or any unit next to a transport's reach) can reach its
  // capital this turn.
  void EstimateDanger(const aiEnForces* enemies);
  // The value of the enemy targets within reach of each safe field, spread
  // to the fields near it; EstimateDanger comes first.
  void EstimateDesirability();
  double GetDesirability(const XCountry* country) const;
  bool IsInDanger(const XCountry* country) const;
  int GetPlanesAt(const XCountry* country) const;

  // Appends, by id, the side's countries whose capital lies within the
  // transfer range of the country's capital.
  void GetNearestAirFields(myList<XCountry*>& out, const XCountry* country) const;
  // The safe field within reach with a free place that is most desirable;
  // the country itself stays best unless another is strictly better. Null
  // when the country is in danger and no safe field with a place is near.
  XCountry* GetBestSafeAirField(const XCountry* country) const;
  // Sends active planes to better fields until a pass sends none (only from
  // fields in danger when endangeredOnly). The planes' bases do not change;
  // the caller makes the transfers.
  void FlyToBestPlaces(myList<aiPlaneTransfer>& out, bool endangeredOnly);
  // Appends the planes that have neither flown nor acted.
  void GetActivePlanes(myList<aiMyUnit*>& out) const;
  // Takes the first active plane based where the unit stands out of the
  // active ones; nothing when none is.
  void MarkActedPlane(const aiMyUnit* unit);
  const myList<aiMyPlane*>& GetAllPlanes() const { return mAll; }

 private:
  bool Ours(const XCountry* country) const;
  // Marks the field whose capital stands at the hex.
  void MarkDanger(const XPOS& hex, const myTable<int>& capitals);

  const XGameData* pGame = nullptr;
  myList<aiMyPlane*> mActive;
  myList<aiMyPlane*> mAll;
  myVector<int> mPlanes;
  myVector<bool> mDanger;
  myVector<double> mDesirability;
};

}  // namespace Windows
