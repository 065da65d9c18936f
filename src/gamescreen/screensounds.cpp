// The game screen's sounds: its spoken phrases, the unit card, the
// statistics dialog, the side-strength label and the planet's music.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/sound/soundcontroller.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/sounds.h"
#include "gamescreen/textformat.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"
#include "rules/script/scriptparser.h"
#include "ui/controls/textctrl.h"

namespace Windows {

// Returns the effect picked for playing, which may differ from the one asked for, or kNoSound. The
// pick is returned even when no sound controller exists to play it.
EN_EFFECT_TYPE XGameMain::MakeSound(EN_EFFECT_TYPE effect) {
  // Announcements stay silent in a replay and while movement is shown; other effects still go
  // through. GT_REPLAY is tested as a bit because game_type can carry other flags beside it.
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

// Own strength as a whole percentage of the enemy's, rounded down: 2 against 3 gives 66. Two empty
// sides count as even, 100. An enemy at zero is treated as one, so 7 against 0 gives 700 without
// dividing by zero.
int XGameMain::ForcesBalance(const XGameData& gd) {
  int own = 0, enemy = 0;
  gd.GetCCs(gd.player ? gd.player->color : RED, own, enemy, true);
  if (own == 0 && enemy == 0) own = enemy = 1;
  return enemy ? own * 100 / enemy : own * 100;
}

void XGameMain::UpdateForcesStats() {
  if (!pGameData || pGameData->GOD_MODE || !mInfoLine1 || !mInfoLine2) return;
  const XGameData& gd = *pGameData;
  if (gd.script_type == SCT_DEATHMATCH) {
    mInfoLine1->SetText(FormatText("balance", "d", ForcesBalance(gd)).c_str());
  } else {
    // The length is bounded by the array, so a title that fills it without a terminating zero is
    // still read correctly.
    const std::string title(gd.scenario_title,
                            strnlen(gd.scenario_title, sizeof gd.scenario_title));
    mInfoLine1->SetText(title.c_str());
  }
  const int right = (mMiniMap ? mMiniMap->mLeft : 0) + mMiniMapOffset;
  mInfoLine1->MoveTo(right - mInfoLine1->width(), 0);
  // Line 2 stands left of line 1, or below the corner when it would not fit.
  constexpr int kGap = 20, kBelow = 20;
  const int x2 = mInfoLine1->mLeft - kGap - mInfoLine2->width();
  if (x2 < 0)
    mInfoLine2->MoveTo(0, kBelow);
  else
    mInfoLine2->MoveTo(x2, 0);
}

void XGameMain::PlayMusicForThisPlanet() {
  if (!pGameData) return;
  char key[XGameData::NAME_SIZE + 1];
  PlanetMusicKey(pGameData->map_name, key, sizeof key);
  char entry[1000] = {};
  // The switch changes which file the shared profile reads, so it is undone straight after the
  // lookup, before any early return can leave later settings reads on the music file.
  enVelkorProfile::SwitchIniToMusic();
  enVelkorProfile::GetString("music", key, kDefaultPlanetMusic, entry, sizeof entry);
  enVelkorProfile::SwitchIniToSettings();
  // A missing track would be retried by the sound controller on every frame.
  char track[256] = {};
  // Only the first word of the entry is checked as a file under data. An empty or blank entry
  // yields no word and ends here too.
  if (std::sscanf(entry, "%255s", track) != 1 ||
      !std::filesystem::exists(std::filesystem::path("data") / track)) {
    XSmartLog::WriteError("Music for %s not queued: no track data/%s", key, track);
    return;
  }
  // The controller gets the whole entry, not just the checked file name.
  if (enEngine::theEngine && enEngine::theEngine->mSoundController)
    enEngine::theEngine->mSoundController->addPlayListEntry(entry);
}

}  // namespace Windows
