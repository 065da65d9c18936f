// Replays on the game screen: the record of the running game for a replay
// file, and the playback of a replay file on a game state built for it.
#include <cstdio>
#include <memory>
#include <string>

#include "gamescreen/gamemain.h"
#include "gamescreen/packetitems.h"
#include "gamescreen/replayfile.h"
#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"

namespace Windows {

bool CollectReplay(const XGameData& gd, const char* name1, const char* name2, REPLAY_FILE& out) {
  if (!gd.player || !gd.start_country_list || !gd.history || !gd.turn_history) return false;
  out.scriptType = gd.script_type;
  out.title = gd.scenario_title;
  out.map = gd.map_name;
  out.race = gd.player->race;
  XMemoryStream s;
  gd.start_country_list->Store(&s);
  out.countries = BytesOf(s);
  XMemoryStream h;
  gd.history->Store(&h);
  gd.turn_history->Store(&h);
  out.history = BytesOf(h);
  out.name1 = name1 ? name1 : "";
  out.name2 = name2 ? name2 : "";
  return true;
}

int XGameMain::ShowReplay(char* path) {
  delete pAI;
  pAI = nullptr;
  if (pAI_GameData != mHotSeatOther && pAI_GameData != pGameData) delete pAI_GameData;
  if (mHotSeatOther != pGameData) delete mHotSeatOther;
  delete pGameData;
  pGameData = pAI_GameData = mHotSeatOther = nullptr;
  if (path && path != mReplayFile) std::snprintf(mReplayFile, sizeof mReplayFile, "%s", path);

  XFrontEndSeam& fe = FrontEnd();
  if (mMiniMap) {
    mMiniMap->Remove();
    mMiniMap->Invalidate();
  }
  mMiniMap = fe.CreateSmallMap();
  if (mMiniMap) {
    Add(mMiniMap, true);
    mMiniMap->onResize();
  }

  XFileStream file;
  if (path && file.Open(mReplayFile, XFileStream::OPEN_READ)) {
    REPLAY_FILE r;
    std::string error;
    bool ok = ReadReplay(&file, r, &error);
    file.Close();
    XCountryList countries;
    XMemoryStream history;
    std::unique_ptr<XGameData> gd;
    if (ok) {
      XMemoryStream s;
      StreamOf(r.countries, s);
      ok = countries.Restore(&s) != 0;
      if (!ok) error = "the country list is damaged";
    }
    if (ok) {
      StreamOf(r.history, history);
      gd = std::make_unique<XGameData>(r.map.data(), &countries, &history,
                                       static_cast<RACE>(r.race));
      ok = gd->initialized != 0;
      if (!ok) error = "the map or the commands could not be read";
    }
    if (!ok) {
      XSmartLog::WriteError("Can't show the replay \"%s\": %s", mReplayFile, error.c_str());
    } else {
      std::snprintf(mReplayName1, sizeof mReplayName1, "%s", r.name1.c_str());
      std::snprintf(mReplayName2, sizeof mReplayName2, "%s", r.name2.c_str());
      gd->script_type = r.scriptType;
      std::snprintf(gd->scenario_title, sizeof gd->scenario_title, "%s", r.title.c_str());
      XGameData* game = gd.release();
      SetupGame(game, nullptr);
      const COLOR first = game->turn_history->WhoseTurnFirst();
      if (mCombatSpeed) fe.SetSideAndTurn(mCombatSpeed, first != RED ? 2 : 1, 1);
    }
  }
  isExitingFromGame = 0;
  return 0;
}

}  // namespace Windows
