// Spoken phrases, the unit card and the planet's music.
#include "gamescreen/sounds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/sound/soundcontroller.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/hooks.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

// clang-format off
const SpeechPhrase kSpeechPhrases[SPEECH_PHRASES] = {
    {734, 4}, {738, 3},  {750, 3},  {754, 1}, {731, 3}, {725, 6}, {710, 7}, {702, 8}, {717, 8},
    {753, 1}, {595, 14}, {621, 12}, {609, 12}, {634, 9}, {643, 8}, {666, 7}, {673, 8}, {681, 7},
    {688, 6}, {694, 8},  {741, 3},  {744, 3}, {747, 1}, {748, 2}, {593, 1}, {594, 1}, {755, 0},
};
// clang-format on

EN_EFFECT_TYPE XSpeechPhrases::Pick(EN_EFFECT_TYPE effect, int (*random)()) {
  int found = -1;
  for (int i = 0; i < SPEECH_PHRASES; ++i)
    if (kSpeechPhrases[i].effect == static_cast<int32_t>(effect)) found = i;
  if (found < 0) {
    QN_assert_failed("bFound", __FILE__, __LINE__);
    return kNoSound;
  }
  const int32_t count = kSpeechPhrases[found].variants;
  if (count <= 0) return kNoSound;
  int32_t v = random() % count;
  if (v == mLast[found]) v = (v + 1) % count;
  mLast[found] = v;
  return static_cast<EN_EFFECT_TYPE>(static_cast<int32_t>(effect) + v);
}

bool XSpeechPhrases::IsAnnouncement(EN_EFFECT_TYPE effect) {
  switch (static_cast<int32_t>(effect)) {
    case 734:
    case 738:
    case 750:
    case 754:
    case 741:
    case 744:
    case 747:
    case 748:
      return true;
    default:
      return false;
  }
}

void PlanetMusicKey(const char* mapName, char* key, unsigned int size) {
  if (!key || size == 0) return;
  key[0] = '\0';
  if (!mapName) return;
  size_t length = std::strlen(mapName);
  if (length > 4 && mapName[length - 4] == '.') length -= 4;
  if (length > size - 1) length = size - 1;
  std::memcpy(key, mapName, length);
  key[length] = '\0';
}

EN_EFFECT_TYPE XGameMain::MakeSound(EN_EFFECT_TYPE effect) {
  if (pGameData &&
      ((pGameData->game_type & GT_REPLAY) || pGameData->game_phase == GPH_SHOW_MOVEMENT) &&
      XSpeechPhrases::IsAnnouncement(effect))
    return kNoSound;
  const EN_EFFECT_TYPE played = mSpeech.Pick(effect, &std::rand);
  if (played == kNoSound) return kNoSound;
  XSmartLog::WriteDebug("Trying to load the sound %d", static_cast<int>(played));
  if (enEngine::theEngine && enEngine::theEngine->mSoundController)
    enEngine::theEngine->mSoundController->PlaySoundA(played);
  return played;
}

int XGameMain::ShowUnitCard(XUnit* unit) {
  return unit ? ShowUnitCard(unit->GetType()) : 0;
}

int XGameMain::ShowUnitCard(UNIT_TYPE type) {
  return FrontEnd().RunUnitCard(type);
}

void XGameMain::PlayMusicForThisPlanet() {
  if (!pGameData) return;
  char key[XGameData::NAME_SIZE + 1];
  PlanetMusicKey(pGameData->map_name, key, sizeof key);
  char entry[1000] = {};
  enVelkorProfile::SwitchIniToMusic();
  enVelkorProfile::GetString("music", key, kDefaultPlanetMusic, entry, sizeof entry);
  enVelkorProfile::SwitchIniToSettings();
  // A missing track would be retried by the sound controller on every frame.
  char track[256] = {};
  if (std::sscanf(entry, "%255s", track) != 1 ||
      !std::filesystem::exists(std::filesystem::path("data") / track)) {
    XSmartLog::WriteError("Music for %s not queued: no track data/%s", key, track);
    return;
  }
  if (enEngine::theEngine && enEngine::theEngine->mSoundController)
    enEngine::theEngine->mSoundController->addPlayListEntry(entry);
}

}  // namespace Windows
