// Countries and the country list: names, hexes, capital, money, revenue and their stored form.
#include "rules/board/country.h"

#include <cstring>
#include <memory>

#include "platform/base/logging.h"
#include "rules/board/countrykey.h"
#include "rules/board/logicmap.h"
#include "rules/board/mapfile.h"
#include "rules/board/unit.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"

namespace Windows {

namespace {

// Keeps the state of single countries and an owning list of them by id, and moves both through a
// byte stream. A country works out who holds its land from its own war fields and the living units
// on the map, and pays its revenue into its bank in instalments. The list reads stored countries
// into temporary objects and replaces its own only when all of them were read. Stored records hold
// no hexes, so Init has to fill the hex lists from a map once the countries are in their slots.
Quarn::Logging sCountryLog("code", Quarn::sourceFileBaseName(__FILE__), 4);

// Lies outside the range 0 to 2 that IsSide accepts, so it cannot be mistaken for a side.
constexpr COLOR kContested = static_cast<COLOR>(-1);

// Anything but RED and GREEN gives COLOR_NONE, so a caller comparing the result with a field must
// rule out COLOR_NONE itself.
COLOR Enemy(COLOR c) {
  return c == RED ? GREEN : (c == GREEN ? RED : COLOR_NONE);
}

bool IsSide(int32_t v) {
  return v >= 0 && v <= 2;
}

// Copies text into a field of n bytes, cut so that it ends with a zero and
// never in the middle of a UTF-8 sequence.
void CopyFitted(char* field, size_t n, const char* text) {
  size_t len = std::strlen(text);
  // With n = 20, a longer text is cut to 19 bytes. If a two-byte character occupies bytes 18 and
  // 19, text[19] is a continuation byte and len drops to 18, leaving the whole character out. n
  // must be at least 1, or n - 1 wraps round.
  if (len > n - 1) {
    len = n - 1;
    while (len > 0 && (static_cast<unsigned char>(text[len]) & 0xC0) == 0x80) --len;
  }
  std::memcpy(field, text, len);
  std::memset(field + len, 0, n - len);
}

}  // namespace

int32_t AddMoney(int32_t money, int64_t amount) {
  // The sum is made in 64 bits and clamped afterwards: INT32_MAX plus 100 stays INT32_MAX instead
  // of turning negative.
  const int64_t v = money + amount;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The columns follow the field order of MONEY. In each row the total revenue is ten times the
// instalment (20 and 2, 30 and 3, 40 and 4), so it lasts for ten calls of CollectRevenue.
const MONEY XCountry::Money[3] = {
    {15, 20, 2, 8, 4, 8},
    {25, 30, 3, 12, 6, 12},
    {40, 40, 4, 18, 8, 18},
};

XCountry::XCountry() : am(Money[2]) {}

bool XCountry::IsCapital(int x, int y) const {
  return capital.capital_position[0] == XPOS(x, y);
}

bool XCountry::isMustSetupGuerilla(COLOR c) const {
  // The second test matters when c is no real side: Enemy then gives COLOR_NONE, which would match
  // a country nobody attacked.
  return WasAttackedBy(Enemy(c)) && colAttackedBy != COLOR_NONE && am.amGuerilla != 0;
}

// The first match wins, so the order is part of the result. A disclosed ally of RED whose
// contribution GREEN took gives 0 for RED, not 2. Pass a real side: COLOR_NONE would match a
// country without a contribution at the first test.
int XCountry::GetAllianceStatus(COLOR c) const {
  if (WasContributionTakenBy(c)) return 1;
  if (WasContributionTakenByEnemy(c)) return 0;
  if (isDisclosedAlly(c)) return 2;
  if (isDisclosedEnemy(c)) return 3;
  if (isHiddenAlly(c)) return 4;
  if (WasAttackedByEnemy(c)) return 5;
  return 6;
}

COLOR XCountry::GetTerrCtrl(const XLogicMap* map) const {
  if (isVirgin()) return COLOR_NONE;
  bool found = false;
  COLOR colour = COLOR_NONE;
  if (map) {
    for (const XPOS& p : land_hexes) {
      if (!map->IsValid(p)) continue;
      const XUnit* unit = map->GetHex(p).unit;
      // Dead units do not hold land, and units on the sea hexes are not looked at.
      if (!unit || unit->hp <= 0) continue;
      if (!found) {
        found = true;
        colour = unit->color;
      } else if (unit->color != colour) {
        return kContested;
      }
    }
  }
  // Without a living unit, or without a map, the land counts as held by the capital's side.
  return found ? colour : colCapitalColor;
}

COLOR XCountry::GetBorderColor(const XLogicMap* map) const {
  if (isVirgin()) return COLOR_NONE;
  const COLOR ctrl = GetTerrCtrl(map);
  // One side alone on the land is still contested if the capital is not its own: only GREEN units
  // around a RED capital give -1.
  if (ctrl == kContested || ctrl != colCapitalColor) return kContested;
  return colCapitalColor;
}

bool XCountry::isTotalControl(COLOR c, const XLogicMap* map) const {
  // Guerrilla money still left denies the attacker full control, whatever its units hold. After
  // that both the land and the capital must be in the hands of c.
  if (colAttackedBy == c && am.amGuerilla != 0) return false;
  const COLOR ctrl = GetTerrCtrl(map);
  if (ctrl == COLOR_NONE || ctrl == kContested || ctrl != c) return false;
  return colCapitalColor == c;
}

void XCountry::CollectRevenue() {
  if (am.amTotalRevenue == 0) return;
  // The last instalment shrinks to what is left: with 3 left and an instalment of 4, the
  // instalment becomes 3, 3 is paid and the rest is 0. This must come before pay is read.
  if (am.amTotalRevenue < am.amRevenueDoze) am.amRevenueDoze = am.amTotalRevenue;
  const int32_t pay = am.amRevenueDoze;
  // Widened before the minus sign, because the lowest 32-bit value has no 32-bit negative.
  am.amTotalRevenue = AddMoney(am.amTotalRevenue, -int64_t{pay});
  nBank = AddMoney(nBank, pay);
  // The %.20s stops at the field's size, since a stored name may fill all 20 bytes without a zero.
  XSmartLog::WriteDebug("$$$ Revenue %d for %.20s (%d now in bank, %d rest)", pay, chName, nBank,
                        am.amTotalRevenue);
}

void XCountry::CollectContribution() {
  const int32_t pay = am.amContribution;
  nBank = AddMoney(nBank, pay);
  XSmartLog::WriteDebug("$$$ Contribution %d for %.20s (%d now in bank)", pay, chName, nBank);
  // Clearing the amount makes the contribution a single payment; a second call adds 0. Who took it
  // is not recorded here.
  am.amContribution = 0;
}

XPOS XCountry::GetCenter() const {
  if (land_hexes.empty()) return NO_XPOS;
  int64_t sx = 0;
  int64_t sy = 0;
  int64_t n = 0;
  for (const XPOS& p : land_hexes) {
    sx += p.x;
    sy += p.y;
    ++n;
  }
  int32_t x = static_cast<int32_t>(sx / n);
  const int32_t y = static_cast<int32_t>(sy / n);
  // Valid hexes have an even x + y. Land at (2, 2), (3, 3) and (3, 5) gives the means 8 / 3 = 2
  // and 10 / 3 = 3; their sum 5 is odd, so x becomes 3. The result need not be a hex of the
  // country.
  if (((x + y) & 1) != 0) x = x > 0 ? x + 1 : x - 1;
  return XPOS(x, y);
}

void XCountry::GetTerritoryFor(myList<XPOS>& list, UNIT_ABILITY ability) const {
  // Naval units get sea only, amphibious ones land and then sea, all others land only.
  if (ability != UA_NAVAL) list.insert(list.end(), land_hexes.begin(), land_hexes.end());
  if (ability == UA_AMPHIBIOUS || ability == UA_NAVAL)
    list.insert(list.end(), sea_hexes.begin(), sea_hexes.end());
}

// Restore reads the fields in this same order, so the two must change together with RECORD_SIZE:
// 20 + 4 + 56 + 4 + 24 + 24 + 1 + 8 + 4 + 16 + 4 = 165 bytes. The id, the display name and the hex
// lists are not written. A failed write leaves a partial record in the stream.
int XCountry::Store(XStream* s) const {
  if (!s) return 0;
  if (!s->Write(chName, NAME_SIZE)) return 0;
  if (!WriteLE<int32_t>(s, capital.capital_size)) return 0;
  // All seven positions are written whatever capital_size says, which keeps the record at a fixed
  // length.
  for (const XPOS& p : capital.capital_position) {
    if (!WriteLE<int32_t>(s, p.x) || !WriteLE<int32_t>(s, p.y)) return 0;
  }
  if (!WriteLE<int32_t>(s, econ)) return 0;
  const int32_t money[6] = {am.amResources,    am.amTotalRevenue, am.amRevenueDoze,
                            am.amContribution, am.amGuerilla,     am.amDisclosure};
  for (int32_t v : money)
    if (!WriteLE<int32_t>(s, v)) return 0;
  if (!WriteLE<int32_t>(s, colSecretAlly) || !WriteLE<int32_t>(s, bDisclosed) ||
      !WriteLE<int32_t>(s, colAttackedBy) || !WriteLE<int32_t>(s, colContributionBy) ||
      !WriteLE<int32_t>(s, colCapitalColor) || !WriteLE<int32_t>(s, nBank))
    return 0;
  if (!s->Write(&bDisclosedThisTurn, 1)) return 0;
  if (!WriteLE<int32_t>(s, 7) || !WriteLE<int32_t>(s, 7)) return 0;
  if (!WriteLE<int32_t>(s, colLastBorder)) return 0;
  for (int i = 0; i < CAPITAL::STRIPS; ++i) {
    const uint8_t strip = capital.bStrip[i] ? 1 : 0;
    // A strip with a plane that has 3 actions is stored as 3, 1, 1, 1.
    const uint8_t bytes[4] = {capital.nPlanesAction[i], strip, strip, strip};
    if (!s->Write(bytes, 4)) return 0;
  }
  if (!WriteLE<int32_t>(s, bDisabled)) return 0;
  return 1;
}

int XCountry::Restore(XStream* s) {
  if (!s) return 0;
  // The record is read whole first, so a short stream changes nothing.
  uint8_t rec[RECORD_SIZE];
  if (!s->Read(rec, RECORD_SIZE)) return 0;
  const uint8_t* p = rec;
  // Each call moves p on by four bytes, so the order of the calls is the layout of the record.
  auto next32 = [&p]() {
    const int32_t v = GetLE<int32_t>(p);
    p += 4;
    return v;
  };

  char name[NAME_SIZE];
  std::memcpy(name, p, NAME_SIZE);
  p += NAME_SIZE;
  CAPITAL cap;
  cap.capital_size = next32();
  for (XPOS& pos : cap.capital_position) {
    pos.x = next32();
    pos.y = next32();
  }
  const int32_t econValue = next32();
  MONEY money;
  money.amResources = next32();
  money.amTotalRevenue = next32();
  money.amRevenueDoze = next32();
  money.amContribution = next32();
  money.amGuerilla = next32();
  money.amDisclosure = next32();
  const int32_t secretAlly = next32();
  const int32_t disclosed = next32();
  const int32_t attackedBy = next32();
  const int32_t contributionBy = next32();
  const int32_t capitalColor = next32();
  const int32_t bank = next32();
  const uint8_t disclosedThisTurn = *p++;
  next32();  // the two words holding 7
  next32();
  const int32_t lastBorder = next32();
  for (int i = 0; i < CAPITAL::STRIPS; ++i) {
    cap.nPlanesAction[i] = p[0];
    cap.bStrip[i] = p[3] != 0;  // the last of the three copies
    p += 4;
  }
  const int32_t disabled = next32();

  // From here on values are only checked; the country's own fields are not touched until every
  // check has passed. The stream, however, has already moved past the record.
  if (cap.capital_size < 0 || cap.capital_size > CAPITAL::MAX_POSITIONS) {
    sCountryLog.error("Country record: capital size %d out of range (0 to 7)", cap.capital_size);
    return 0;
  }
  if (econValue < 0 || econValue > 2) {
    sCountryLog.error("Country record: economy class %d out of range (0 to 2)", econValue);
    return 0;
  }
  // Only the last border colour may also be -1, the contested mark.
  if (!IsSide(secretAlly) || !IsSide(attackedBy) || !IsSide(contributionBy) ||
      !IsSide(capitalColor) || lastBorder < -1 || lastBorder > 2) {
    sCountryLog.error("Country record: a side out of range (%d, %d, %d, %d, %d)", secretAlly,
                      attackedBy, contributionBy, capitalColor, lastBorder);
    return 0;
  }

  std::memcpy(chName, name, NAME_SIZE);
  // Builds on chName, so it has to follow the copy above.
  UpdateDisplayName();
  capital = cap;
  econ = static_cast<ECON_TYPE>(econValue);
  am = money;
  colSecretAlly = static_cast<COLOR>(secretAlly);
  bDisclosed = disclosed;
  colAttackedBy = static_cast<COLOR>(attackedBy);
  colContributionBy = static_cast<COLOR>(contributionBy);
  colCapitalColor = static_cast<COLOR>(capitalColor);
  nBank = bank;
  bDisclosedThisTurn = disclosedThisTurn;
  colLastBorder = static_cast<COLOR>(lastBorder);
  bDisabled = disabled;

  // This is reported but not refused: the fields are already set and the result is still 1.
  if (colSecretAlly == COLOR_NONE && bDisclosed == 1)
    QN_assert_failed("!(colSecretAlly == NONE && bDisclosed)", __FILE__, __LINE__);
  return 1;
}

void XCountry::SetName(const char* name) {
  CopyFitted(chName, NAME_SIZE, name ? name : "");
  UpdateDisplayName();
}

std::string CountryNameKey(const XCountry& country) {
  // The stored name need not end with a zero.
  std::string key;
  const char* name = country.chName;
  for (int i = 0; i < XCountry::NAME_SIZE && name[i]; ++i) {
    // Dots vanish and spaces become underscores, so "St. Lucia" gives the key "St_Lucia".
    if (name[i] == '.') continue;
    key += name[i] == ' ' ? '_' : name[i];
  }
  return key;
}

void XCountry::UpdateDisplayName() {
  // The extra byte guarantees a closing zero even when chName uses all its 20 bytes. This copy is
  // shown when the text table has no entry or an empty one.
  char name[NAME_SIZE + 1];
  std::memcpy(name, chName, NAME_SIZE);
  name[NAME_SIZE] = 0;
  const char* text = HookGetString(CountryNameKey(*this).c_str());
  CopyFitted(chDisplayName, NAME_SIZE, (text && *text) ? text : name);
}

// ---- XCountryList -------------------------------------------------------------

XCountryList::~XCountryList() {
  Clear();
}

XCountry* XCountryList::Get(unsigned int id) const {
  if (id == 0 || id >= static_cast<unsigned int>(SLOTS)) return nullptr;
  return countries[id];
}

bool XCountryList::Set(XCountry* country) {
  if (!country || country->id < 1 || country->id >= SLOTS) return false;
  // Setting the same object again must not delete it. When Set returns false, the caller still
  // owns the country.
  if (countries[country->id] != country) delete countries[country->id];
  countries[country->id] = country;
  return true;
}

void XCountryList::Clear() {
  for (XCountry*& c : countries) SAFE_DELETE(c);
}

void XCountryList::Init(const XLogicMap& map, const TerritoryFn& territory) {
  if (!territory) return;
  for (int y = 0; y < map.GetHeight(); ++y) {
    // Starting at y & 1 and stepping by 2 visits only hexes with an even x + y: row 3 takes x = 1,
    // 3, 5. Hexes are appended, so a second call would enter them twice. The first land hex found
    // is where GetCountryBorderPoints begins.
    for (int x = (y & 1); x < map.GetWidth(); x += 2) {
      XCountry* c = Get(territory(x, y));
      if (!c) continue;
      if (map.GetHex(x, y).terrain == T_SEA)
        c->sea_hexes.emplace_back(x, y);
      else
        c->land_hexes.emplace_back(x, y);
    }
  }
}

int XCountryList::Store(XStream* s) const {
  if (!s) return 0;
  for (int i = 0; i < SLOTS; ++i) {
    const XCountry* c = countries[i];
    // Empty slots are written too, as a flag of 0, so the slot number serves as the id. Two
    // countries take 255 * 4 + 2 * 165 = 1350 bytes.
    if (!WriteLE<uint32_t>(s, c ? 1u : 0u)) return 0;
    if (c && !c->Store(s)) return 0;
  }
  return 1;
}

int XCountryList::Restore(XStream* s) {
  if (!s) return 0;
  // Owns the new countries until the end, so an early return frees them and leaves the list alone.
  std::unique_ptr<XCountry> read[SLOTS];
  for (int i = 0; i < SLOTS; ++i) {
    uint32_t present = 0;
    if (!ReadLE(s, &present)) {
      sCountryLog.error("Country list: stream ends at slot %d", i);
      return 0;
    }
    if (present == 0) continue;
    read[i] = std::make_unique<XCountry>();
    if (!read[i]->Restore(s)) {
      sCountryLog.error("Country list: country %d cannot be read", i);
      return 0;
    }
    read[i]->id = i;
  }
  // Nothing can fail from here on. Pointers obtained earlier from the list are no longer valid
  // after this. A record read for slot 0 is dropped with the temporary array.
  Clear();
  // Slot 0 is always empty.
  for (int i = 1; i < SLOTS; ++i) countries[i] = read[i].release();
  return 1;
}

int XCountryList::RestoreFromMap(const char* mapName) {
  XMap map;
  if (!map.Assign(mapName)) {
    sCountryLog.error("Country list: map \"%s\" cannot be opened", mapName ? mapName : "");
    return 0;
  }
  std::unique_ptr<XStream> stream(map.GetLogicMapStream());
  XLogicMap logic(1, 1);
  int result = 0;
  // The country list follows the logic part in the same stream, so Load must run first to bring
  // the stream there; the loaded map itself is then discarded. The restored countries have empty
  // hex lists.
  if (!logic.Load(stream.get())) {
    sCountryLog.error("Country list: the logic part of map \"%s\" cannot be read", mapName);
  } else {
    result = Restore(stream.get());
  }
  map.Release();
  return result;
}

int XCountryList::GetCountryCount() const {
  int n = 0;
  for (int i = 1; i < SLOTS; ++i)
    if (countries[i]) ++n;
  return n;
}

void XCountryList::GetCountries(myList<XCountry*>& list) const {
  for (int i = 1; i < SLOTS; ++i)
    if (countries[i]) list.push_back(countries[i]);
}

// With COLOR_NONE this counts the undisclosed countries that have no secret ally.
int XCountryList::GetHiddenAllyCount(COLOR c) const {
  int n = 0;
  for (int i = 1; i < SLOTS; ++i)
    if (countries[i] && countries[i]->isHiddenAlly(c)) ++n;
  return n;
}

XCountry* XCountryList::GetRandomCountry(ECON_TYPE econ, COLOR ally, int (*rnd)()) const {
  if (!rnd) rnd = std::rand;
  for (int draw = 0; draw < 100000; ++draw) {
    // The remainder keeps the sign of the draw: -3 % 255 is -3, which becomes slot 252. Empty and
    // unsuitable slots cost a draw, so the number of rnd calls varies.
    int slot = rnd() % SLOTS;
    if (slot < 0) slot += SLOTS;
    const XCountry* c = countries[slot];
    if (c && c->econ == econ && c->colSecretAlly == ally) return countries[slot];
  }
  return nullptr;
}

void XCountryList::DisableAll() {
  // Only the flag is set; the countries stay in the list and are still found by its other methods.
  for (XCountry* c : countries)
    if (c) c->bDisabled = 1;
}

unsigned int XCountryList::GetCityID(const XCountry* country) {
  if (!country) {
    QN_assert_failed("pCountry", __FILE__, __LINE__);
    // This is the value for id 0, which GetCountryByCityID turns into null.
    return 13000;
  }
  return static_cast<unsigned int>(country->id) * 256 + 13000;
}

unsigned int XCountryList::GetCityID(unsigned int id) {
  if (id == 0) QN_assert_failed("cid", __FILE__, __LINE__);
  return id * 256 + 13000;
}

XCountry* XCountryList::GetCountryByCityID(unsigned int cityId) const {
  // 13256 belongs to id 1, and every valid city id has the low byte 200, as 13000 does. 13768
  // gives 768 / 256 = 3, while 13300 is refused here although the division would round it to 1.
  // Ids above 254 are refused by Get.
  if (cityId < 13256 || (cityId & 0xFF) != 200) return nullptr;
  return Get((cityId - 13000) / 256);
}

}  // namespace Windows
