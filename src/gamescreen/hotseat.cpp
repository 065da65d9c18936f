// The hot-seat greeting of the player who takes the screen.
#include "gamescreen/gamemain.h"
#include "gamescreen/textformat.h"
#include "rules/game/gamedata.h"

namespace Windows {

void XGameMain::ShowHotSeatWellcome() {
  if (!pGameData || !pGameData->player || !(pGameData->game_type & GT_HOTSEAT)) return;
  const char* name = pGameData->player->race == 1 ? hotseat_name1 : hotseat_name2;
  const std::string text = FormatText("warning_060", "s", name);
  MessageBoxA(STD_DIALOG_TYPE{0}, text.c_str(), nullptr);
}

}  // namespace Windows
