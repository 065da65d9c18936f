// Countries: the land of a map is cut into countries, each with its names,
// hexes, capital and plane strips, economy and money, and its place in the
// war. XCountryList holds all countries of one game by id (1 to 254).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>

#include "rules/board/unittype.h"
#include "rules/data/basetypes.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XStream;
class XLogicMap;

// Economy class of a country: its row of the money table.
enum ECON_TYPE : int32_t { ECON_LOW = 0, ECON_MIDDLE = 1, ECON_HIGH = 2 };

// Capital city and its plane strips.
struct CAPITAL {
  static constexpr int MAX_POSITIONS = 7;
  static constexpr int STRIPS = 4;

  XPOS capital_position[MAX_POSITIONS];  // [0] is the capital hex itself
  int32_t capital_size = 0;              // entries of capital_position in use
  uint8_t nPlanesAction[STRIPS] = {};    // actions of the plane on each strip
  bool bStrip[STRIPS] = {};              // a plane stands on the strip
};

// A country's money figures.
struct MONEY {
  int32_t amResources = 0;
  int32_t amTotalRevenue = 0;
  int32_t amRevenueDoze = 0;
  int32_t amContribution = 0;
  int32_t amGuerilla = 0;
  int32_t amDisclosure = 0;
};

// money + amount, held within the 32-bit range: a money figure may be any
// 32-bit amount (a scenario or a file sets it), and no sum of them may
// overflow.
int32_t AddMoney(int32_t money, int64_t amount);

class XCountry {
 public:
  static constexpr int NAME_SIZE = 20;
  // Size of the stored country record.
  static constexpr int RECORD_SIZE = 165;

  // The money table, one record per economy class.
  static const MONEY Money[3];

  // A new country: empty names and hex lists, empty capital, the money of
  // economy class 2, every other field 0.
  XCountry();

  // (x, y) is the capital hex.
  bool IsCapital(int x, int y) const;
  const char* GetName() const { return chDisplayName; }

  bool isVirgin() const { return !bDisclosed && colAttackedBy == COLOR_NONE; }
  bool isHiddenAlly(COLOR c) const { return colSecretAlly == c && !isDisclosed(); }
  bool isDisclosedAlly(COLOR c) const { return isDisclosed() && colSecretAlly == c; }
  bool isAlly(COLOR c) const { return colSecretAlly == c; }
  bool isDisclosedEnemy(COLOR c) const { return isDisclosed() && colSecretAlly != c; }
  bool isTrueNeutral() const { return colSecretAlly == COLOR_NONE; }
  bool isDisclosed() const { return bDisclosed == 1; }
  bool WasAttacked() const { return colAttackedBy != COLOR_NONE; }
  bool WasAttackedBy(COLOR c) const { return colAttackedBy == c; }
  bool WasAttackedByEnemy(COLOR c) const { return WasAttacked() && colAttackedBy != c; }
  bool WasContributionTaken() const { return colContributionBy > 0; }
  bool WasContributionTakenBy(COLOR c) const { return colContributionBy == c; }
  bool WasContributionTakenByEnemy(COLOR c) const {
    return colContributionBy != COLOR_NONE && colContributionBy != c;
  }
  // Attacked by the enemy of c, with guerrilla money left.
  bool isMustSetupGuerilla(COLOR c) const;
  // 1 contribution taken by c, 0 by the other side, 2 disclosed ally of c,
  // 3 disclosed enemy, 4 hidden ally, 5 attacked by the enemy of c, else 6.
  int GetAllianceStatus(COLOR c) const;

  // Who controls the land: 0 for a virgin country, -1 when living units of
  // both sides stand on it, else the one side found, or the capital's side
  // when no living unit stands on the land.
  COLOR GetTerrCtrl(const XLogicMap* map) const;
  // Colour of the border: 0 virgin, -1 contested, else the capital's side.
  COLOR GetBorderColor(const XLogicMap* map) const;
  bool isTotalControl(COLOR c, const XLogicMap* map) const;

  void CollectRevenue();
  void CollectContribution();
  // Mean of the land hexes, moved to a valid hex; NO_XPOS without land.
  XPOS GetCenter() const;
  // Appends the hexes where a unit of the ability may be placed.
  void GetTerritoryFor(myList<XPOS>& list, UNIT_ABILITY ability) const;

  // The 165-byte record; 1 on success, 0 at the first failed write.
  int Store(XStream* s) const;
  // Reads a 165-byte record; 1 on success. A short stream or a value out of
  // range (capital size, economy class, a side) gives 0 and leaves the
  // country as it was; a money figure may be any 32-bit amount, as a
  // scenario may set it. Sets the display name from the text tables.
  int Restore(XStream* s);

  // Sets chName (cut to 19 characters) and the display name from it.
  void SetName(const char* name);

  char chName[NAME_SIZE] = {};
  char chDisplayName[NAME_SIZE] = {};
  int32_t id = 0;
  myList<XPOS> land_hexes;  // hexes of every terrain but the sea
  myList<XPOS> sea_hexes;   // hexes of terrain 1
  CAPITAL capital;
  ECON_TYPE econ = ECON_LOW;
  MONEY am;
  COLOR colSecretAlly = COLOR_NONE;
  COLOR colContributionBy = COLOR_NONE;
  int32_t bDisclosed = 0;
  COLOR colAttackedBy = COLOR_NONE;
  int32_t nBank = 0;
  uint8_t bDisclosedThisTurn = 0;
  COLOR colCapitalColor = COLOR_NONE;
  COLOR colLastBorder = COLOR_NONE;
  int32_t nSpare2 = 0;
  int32_t bDisabled = 0;

 private:
  void UpdateDisplayName();
};

class XCountryList {
 public:
  static constexpr int SLOTS = 255;  // ids 1..254; slot 0 is always empty

  // Country id of a hex (the game's territory rule).
  using TerritoryFn = std::function<unsigned int(int x, int y)>;

  XCountryList() = default;
  ~XCountryList();
  XCountryList(const XCountryList&) = delete;
  XCountryList& operator=(const XCountryList&) = delete;

  // The country with the id; null for an empty slot or an id outside 1..254.
  XCountry* Get(unsigned int id) const;
  XCountry* operator[](unsigned int id) const { return Get(id); }
  // Puts the country into its id's slot (deleting one already there); the
  // list owns it. False (country not taken) for an id outside 1..254.
  bool Set(XCountry* country);
  // Deletes every country.
  void Clear();

  // Fills the hex lists of the existing countries from the map: every valid
  // hex, row by row, goes to the country whose id `territory` gives, into
  // its sea hexes for terrain 1, else its land hexes.
  void Init(const XLogicMap& map, const TerritoryFn& territory);

  int Store(XStream* s) const;
  // Reads a stored list. All or nothing: on any failure the list is left as
  // it was and the result is 0.
  int Restore(XStream* s);
  // Reads the country list of the named map file ("maps/<name>"); 1 on
  // success, 0 (list unchanged) when the file or its logic part cannot be
  // read.
  int RestoreFromMap(const char* mapName);

  int GetCountryCount() const;
  void GetCountries(myList<XCountry*>& list) const;
  int GetHiddenAllyCount(COLOR c) const;
  // Up to 100,000 draws of a slot (rnd() % 255) for a country of that class
  // whose secret ally is `ally`; null when none matched.
  XCountry* GetRandomCountry(ECON_TYPE econ, COLOR ally, int (*rnd)() = std::rand) const;
  void DisableAll();

  // City id of a country: id * 256 + 13000.
  static unsigned int GetCityID(const XCountry* country);
  static unsigned int GetCityID(unsigned int id);
  // The country whose capital has this city id, or null.
  XCountry* GetCountryByCityID(unsigned int cityId) const;

 private:
  XCountry* countries[SLOTS] = {};
};

}  // namespace Windows
