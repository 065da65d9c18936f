// Unit kinds per race and the scenario restrictions.
#include "ai/core/aitypes.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/logging.h"
#include "rules/board/unit.h"

namespace Windows {

namespace {

// Human unit type of each kind; the alien type is 13 higher.
constexpr UNIT_TYPE kHumanType[AI_UNIT_KINDS] = {
    U_LBOT,     U_TANK,    U_MORTAR,    U_HBOT,  U_ARTILLERY, U_GTOWER,  U_LTRANSP,
    U_AMPHIBIA, U_NTRANSP, U_DESTROYER, U_BSHIP, U_CARRIER,   U_FIGHTER,
};

}  // namespace

// All zero until Init has run, so Init must come before any lookup.
UNIT_TYPE aiTyper::tbl[2 * AI_UNIT_KINDS] = {};
aiTyper* aiTyper::theTyper = nullptr;

void aiTyper::Init() {
  for (int k = 0; k < AI_UNIT_KINDS; ++k) {
    tbl[HUMANS * AI_UNIT_KINDS + k] = kHumanType[k];
    // The alien types follow the human ones in the same order, so index 1 yields U_TANK for humans
    // and U_TANK + 13 for aliens.
    tbl[ALIENS * AI_UNIT_KINDS + k] = static_cast<UNIT_TYPE>(kHumanType[k] + AI_UNIT_KINDS);
  }
}

UNIT_TYPE aiTyper::GetRealUnit(AI_UNIT_KIND kind) const {
  // A bad race fails this test as well, so even a valid kind is then replaced by UK_INFA and
  // looked up in the human row.
  if (kind < 0 || kind >= AI_UNIT_KINDS || (mRace != HUMANS && mRace != ALIENS)) {
    QN_assert_failed("kind >= 0 && kind < AI_UNIT_KINDS", __FILE__, __LINE__);
    kind = UK_INFA;
  }
  const int race = mRace == ALIENS ? ALIENS : HUMANS;
  return tbl[race * AI_UNIT_KINDS + kind];
}

// The getters below all read through this row, so they share GetRealUnit's fallback for a bad
// kind.
const UNIT& aiTyper::Row(AI_UNIT_KIND kind) const {
  return *XUnit::Get(GetRealUnit(kind));
}

int aiTyper::GetHP(AI_UNIT_KIND kind) const {
  return Row(kind).hp;
}
int aiTyper::GetMP(AI_UNIT_KIND kind) const {
  return Row(kind).mp;
}
int aiTyper::GetMaxWR(AI_UNIT_KIND kind) const {
  return Row(kind).wr;
}
int aiTyper::GetMinWR(AI_UNIT_KIND kind) const {
  return Row(kind).wr_min;
}
int aiTyper::GetWD(AI_UNIT_KIND kind) const {
  return Row(kind).wd;
}
int aiTyper::GetValue(AI_UNIT_KIND kind) const {
  return Row(kind).price;
}
UNIT_ABILITY aiTyper::GetAbility(AI_UNIT_KIND kind) const {
  return Row(kind).ability;
}

// A result of 1 comes from a "Disable" line, so despite the method's name nonzero stands for a
// ban. A negative id converts to a large unsigned value and yields 0.
int aiScripter::IsInvasionInGuerilledCountryAllowed(unsigned int country) const {
  if (country >= static_cast<unsigned>(COUNTRIES)) return 0;
  return mFlags[static_cast<int>(country)];
}

void aiScripter::Parse(const char* line) {
  if (!line) return;
  std::vector<std::string> words;
  std::string word;
  for (const char* p = line;; ++p) {
    // The terminator is handled like a space so that the last word is stored before the loop ends.
    // Runs of spaces add no empty words, and a tab does not separate words.
    if (*p == ' ' || *p == '\0') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  if (words.empty() || words.front() != "DisableInvasionInGuerilledCountry") return;
  // strtol sets errno on overflow but never clears it, so an older error would otherwise reject a
  // good id.
  errno = 0;
  char* end = nullptr;
  const long id = std::strtol(words.back().c_str(), &end, 10);
  if (errno != 0 || id < 0 || id >= COUNTRIES) {
    QN_assert_failed("0", __FILE__, __LINE__);
    return;
  }
  // Flags are only ever raised here, so the order of the lines does not matter and a repeated line
  // changes nothing.
  mFlags[static_cast<int>(id)] = 1;
}

void aiScripter::Parse(const myList<const char*>& lines) {
  for (const char* l : lines) Parse(l);
}

}  // namespace Windows
