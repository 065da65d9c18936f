// The game screen's sounds: its spoken phrases, the unit card, the
// statistics dialog and the planet's music.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/sound/soundcontroller.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/sounds.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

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

// The statistics dialog with the advisor's comment.
int XGameMain::onStats() {
  FrontEnd().RunStatistics(true);
  return 1;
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
