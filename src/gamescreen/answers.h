// The standard dialogs' answers and the unit facts the screen's click rules
// and phase handlers share.
#pragma once

#include "rules/board/unittype.h"

namespace Windows::screen {

inline constexpr int kOk = 0;
inline constexpr int kCancel = 1;
inline constexpr int kFire = 2;
inline constexpr int kDontFire = 3;
inline constexpr int kShowNext = 4;
inline constexpr int kNotMove = 6;
inline constexpr int kShowCountries = 10;
inline constexpr int kShowAllies = 13;
inline constexpr int kInvade = 15;
inline constexpr int kDisclose = 17;

inline constexpr int kPlaneAbility = 4;
// A plane's action state on its strip: ready, has bombed this turn, has
// just landed (it neither bombs nor flies again this turn).
inline constexpr int kPlaneReady = 0;
inline constexpr int kPlaneBombed = 1;
inline constexpr int kPlaneLanded = 2;

inline bool IsCarrierType(int type) {
  return type == U_CARRIER || type == U_CARRIER_A;
}

}  // namespace Windows::screen
