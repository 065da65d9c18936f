// The scenario script parser on decoded text: cutting into lines, every
// keyword's checks and effects, and every query, on a small country list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>

#include "rules/board/country.h"
#include "rules/script/scriptparser.h"

namespace {
// Replaces chance with a counter that yields 1, 2, up to 254, then 0 and round again. It is not
// reset between inputs.
int FixedDraw() {
  static unsigned n = 0;
  return static_cast<int>(++n % 255);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  // The first byte picks the difficulty level.
  static const int kLevels[4] = {1, 2, 3, 4};
  // A first byte of 6 gives index 2, level 3.
  Windows::XScriptParser parser(kLevels[data[0] % 4]);
  parser.SetRandom(&FixedDraw);
  // Opening must succeed for any text, even the empty one left by a one-byte input.
  if (!parser.OpenText("fuzz.scn", reinterpret_cast<const char*>(data + 1),
                       static_cast<int>(size - 1)))
    std::abort();
  Windows::XCountryList list;
  for (int id = 1; id <= 6; ++id) {
    auto* k = new Windows::XCountry();
    k->id = id;
    // Ids 1 to 6 get 1, 2, 0, 1, 2, 0, so each of the three values occurs twice.
    k->econ = static_cast<Windows::ECON_TYPE>(id % 3);
    list.Set(k);
  }
  parser.GetMapInfo();
  parser.GetPlayersInfo();
  Windows::XPlayer player;
  parser.GetVictoryConditions(&player, 0);
  parser.GetCameraPosition();
  parser.GetScriptType();
  parser.IsNeedSaveCL(nullptr);
  parser.SetupScenarioCountries(&list);
  parser.SetupDeathmatchCountries(&list);
  parser.GetDescription();
  parser.GetScenarioTitle();
  parser.GetCongrats();
  parser.GetPendingWallpaper();
  parser.GetPictureName();
  parser.GetScenariosInMission();
  // The table is built before names are asked for, and every index below the returned count must
  // have a name.
  const int stages = parser.MakeScenariosNameTable();
  for (int i = 0; i < stages; ++i)
    if (!parser.GetStageName(i)) std::abort();
  parser.GetDifficulty();
  parser.GetDuration();
  std::list<int> disabled;
  parser.GetDisabledUnits(&disabled);
  // Disabled unit numbers must stay within 0 to 25, whatever the script says.
  for (int t : disabled)
    if (t < 0 || t > 25) std::abort();
  parser.GetScoreTurnsNumber();
  parser.GetScoreLostRatio();
  parser.GetScoreStandard();
  // Runs last, so the queries above work on the text as opened, before Parse has gone through it.
  parser.Parse();
  return 0;
}
