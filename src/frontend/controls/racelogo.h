// The race badge (race 0, race 1 or the random race) and the drop-down of
// the countries of the country table ".\local\countries.txt".
#pragma once

#include <memory>

#include "rules/board/unittype.h"
#include "ui/controls/selectctrl.h"
#include "ui/core/xwin.h"

namespace Windows {

// The random race of the badge.
constexpr RACE RACE_RANDOM = static_cast<RACE>(2);

class XRaceLogoCtrl : public XWin {
 public:
  XRaceLogoCtrl() = default;
  const char* GetWindowClassName() override { return "XRaceLogoCtrl"; }
  // Draws the badge at the top left corner, then the children.
  int onDraw() override;

  // Sets the race, loads its badge and takes the badge's size.
  void SetRace(RACE race);
  // One step: 0 to 1; 1 to the random race when random_allowed, else to 0;
  // the random race to 0.
  void StepRace();
  // "805A.tga" for race 0, "805B.tga" for race 1, else "RANDOM_badge.tga".
  static const char* BadgeImage(RACE race);

  std::unique_ptr<XUiSprite> image;
  RACE race = HUMANS;
  int32_t random_allowed = 0;
};

// The country table's largest text; longer content is cut.
constexpr int kCountryTableBytes = 32768;
constexpr char kCountryTable[] = ".\\local\\countries.txt";
constexpr char kCountryWorldWide[] = "World Wide";
constexpr char kCountryAll[] = "All";

class XCountrySelectCtrl : public XSelectCtrl {
 public:
  // Fills the entries from the country table, headed by "All" with withAll;
  // a table that cannot be decoded gives the one entry "World Wide".
  explicit XCountrySelectCtrl(bool withAll);
  const char* GetWindowClassName() override { return "XCountrySelectCtrl"; }
  ~XCountrySelectCtrl() override;
};

}  // namespace Windows
