// Replays on the game screen: the record of the running game for a replay
// file, and the playback of a replay file on a game state built for it.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "gamescreen/gamemain.h"
#include "gamescreen/packetitems.h"
#include "gamescreen/replayfile.h"
#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/waits/waits.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/board/country.h"
#include "rules/data/stream.h"
#include "rules/game/command.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "ui/controls/editctrl.h"
#include "ui/dialogs/filedialog.h"

namespace Windows {

namespace {

// The progress bar's value once the replay file is open.
constexpr int kReplayBarOpened = 10;

}  // namespace

// Records the running game as a replay and plays a recorded one back. For recording,
// onCreateReplay settles the file name and the two players' names, CollectReplay copies the game
// into a record, with past turns and this turn stored back to back in one stream, and the record
// is written out. For playback, ShowReplay drops the current game, reads and tests the record, and
// only then builds the game that the screen takes over. CollectReplay leaves its output alone when
// the player, the country list or either history is missing.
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

namespace {

// Whether the recorded commands apply whole, every command's checks passed,
// to a game state of their own from the start: a damaged history would
// otherwise play as another game.
bool replaysWhole(const REPLAY_FILE& r) {
  XCountryList countries;
  XMemoryStream s;
  StreamOf(r.countries, s);
  if (!countries.Restore(&s)) return false;
  XMemoryStream history;
  StreamOf(r.history, history);
  XGameData check(r.map.c_str(), &countries, &history, static_cast<RACE>(r.race));
  return check.initialized && check.turn_history->RedoAllSaved(false);
}

}  // namespace

// Gives the side number for the side-and-turn display: 1 for RED, 2 for another colour, and 1 when
// there is no game. With an end-of-turn command among the recorded ones the history itself tells
// who began; without one, the local player's colour decides. For example, a record with no end of
// turn and a local player who is not RED gives 2.
int XGameMain::ReplayFirstSide() const {
  const XHistory* turn = pGameData ? pGameData->turn_history : nullptr;
  if (!turn) return 1;
  const bool ended = std::any_of(turn->hlist.begin(), turn->hlist.end(),
                                 [](XBasicCmd* c) { return c->GetType() == CMD_END_TURN; });
  const COLOR mine = pGameData->player ? pGameData->player->color : RED;
  const COLOR first = ended ? turn->WhoseTurnFirst() : mine;
  return first != RED ? 2 : 1;
}

// Returns 0 whether or not the replay could be shown. The old game is dropped first, so after a
// failed load no earlier game comes back. With a null path the small map is still renewed, but no
// file is opened.
int XGameMain::ShowReplay(char* path) {
  DropGame();
  // The pointers are compared, not the text: a caller may pass mReplayFile itself, and snprintf
  // must not copy a buffer onto itself.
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
    XWin::ShowProgressBar(PROGRESSBAR_LOADING, nullptr);
    XWin::UpdateProgressBar(kReplayBarOpened);
    REPLAY_FILE r;
    std::string error;
    bool ok = ReadReplay(&file, r, &error);
    file.Close();
    XCountryList countries;
    XMemoryStream history;
    // Owns the new game until the screen takes it, so a failure on the way frees it.
    std::unique_ptr<XGameData> gd;
    if (ok) {
      XMemoryStream s;
      StreamOf(r.countries, s);
      ok = countries.Restore(&s) != 0;
      if (!ok) error = "the country list is damaged";
    }
    // Runs after the country list has proved readable and before the real game is built, so a
    // history that breaks off halfway is refused instead of being played in part.
    if (ok && !replaysWhole(r)) {
      ok = false;
      error = "the commands do not replay whole (damaged)";
    }
    if (ok) {
      StreamOf(r.history, history);
      // The cast to RACE holds because UnpackReplay lets only 0 and 1 through.
      gd = std::make_unique<XGameData>(r.map.data(), &countries, &history,
                                       static_cast<RACE>(r.race));
      ok = gd->initialized != 0;
      if (!ok) error = "the map or the commands could not be read";
    }
    if (!ok) {
      XWin::HideProgressBar();
      XSmartLog::WriteError("Can't show the replay \"%s\": %s", mReplayFile, error.c_str());
    } else {
      std::snprintf(mReplayName1, sizeof mReplayName1, "%s", r.name1.c_str());
      std::snprintf(mReplayName2, sizeof mReplayName2, "%s", r.name2.c_str());
      // The script type and title are not among the constructor's arguments, so they are copied in
      // before SetupGame sees the game.
      gd->script_type = r.scriptType;
      std::snprintf(gd->scenario_title, sizeof gd->scenario_title, "%s", r.title.c_str());
      XGameData* game = gd.release();
      SetupGame(game, nullptr);
      XWin::HideProgressBar();
      // ReplayFirstSide reads pGameData, not the local pointer, so this has to follow SetupGame.
      if (mCombatSpeed) fe.SetSideAndTurn(mCombatSpeed, ReplayFirstSide(), 1);
    }
  }
  isExitingFromGame = 0;
  return 0;
}

}  // namespace Windows

namespace Windows {

namespace {

constexpr int kAliasSize = 32;

}  // namespace

// Returns 0 on each path, including a cancelled dialog and a failed write, which is only logged.
int XGameMain::onCreateReplay() {
  if (!pGameData || !pGameData->player || !pGameData->opponent) return 0;
  XGameData& gd = *pGameData;
  XPtr<XFileDialog> dialog(new XFileDialog(
      "*.*", REP_FOLDER, XFileDialog::EDITABLE | XFileDialog::FILES_ONLY | XFileDialog::REPLAYS));
  const bool chosen = dialog->DoModal(false) == 0;
  std::string file = chosen ? ReplayFileName(dialog->GetSelectedFileName()) : std::string();
  dialog->Invalidate();
  SetFocus(this);
  if (!chosen) return 0;

  // The names are stored by race, not by who is local: the ALIENS player's name goes first. If the
  // local player is not ALIENS, the opponent's name becomes the first.
  const bool raceOne = gd.player->race == ALIENS;
  std::string first, second;
  if (gd.game_type & GT_HOTSEAT) {
    first = hotseat_name1;
    second = hotseat_name2;
  } else {
    if ((gd.game_type & 63) != 0) {
      if (gd.opponent->player_type != PT_AI)
        QN_assert_failed("pGameData->opponent->GetType() == PT_AI", __FILE__, __LINE__);
      if (gd.player->player_name[0] != 0) QN_assert_failed("name[0] == 0", __FILE__, __LINE__);
      // One byte larger than the size given to GetString and zero-filled, so the text ends in a
      // zero even if all 32 bytes are used.
      char alias[kAliasSize + 1] = {};
      enVelkorProfile::GetString("misc", "local_alias", "", alias, kAliasSize);
      std::string name = alias;
      if (name.empty()) {
        XPtr<XHotSeatNameInput> ask(new XHotSeatNameInput(raceOne ? 1 : 2));
        XTextInputCtrl* mine = raceOne ? ask->mName1 : ask->mName2;
        XTextInputCtrl* other = raceOne ? ask->mName2 : ask->mName1;
        other->SetText(gd.opponent->player_name);
        // The opponent's name is shown for reference but locked; only the local player's field can
        // be typed in.
        other->mEditable = 0;
        const int left = ask->DoModal(false);
        name = mine->GetText() ? mine->GetText() : "";
        ask->Invalidate();
        SetFocus(this);
        // Cancelling the name dialog gives up the whole replay before the profile or the player's
        // name has changed.
        if (left != 0) return 0;
        // Kept so that the next replay need not ask; an empty name is stored too, but leads to the
        // question again.
        enVelkorProfile::WriteString("misc", "local_alias", name.c_str());
      }
      // A player called "ai" in either case is recorded as "AI" with the quotes, to stay distinct
      // from a plain AI. The profile keeps the name as typed, since it was written before this
      // step.
      if (strcasecmp(name.c_str(), "AI") == 0) name = "\"AI\"";
      gd.player->SetName(name.c_str());
    }
    // Reads the local name back from the player, so SetName must have run by now.
    first = raceOne ? gd.player->player_name : gd.opponent->player_name;
    second = raceOne ? gd.opponent->player_name : gd.player->player_name;
  }
  REPLAY_FILE replay;
  if (!CollectReplay(gd, first.c_str(), second.c_str(), replay)) return 0;
  std::string error;
  if (!WriteReplay(file.c_str(), replay, &error))
    XSmartLog::WriteError("Can't write the replay \"%s\": %s", file.c_str(), error.c_str());
  return 0;
}

}  // namespace Windows
