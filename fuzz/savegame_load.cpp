// Reads a saved game. A file that is taken must pack back into a packet that
// reads to the same record; a refused one gives a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gamescreen/savegame.h"
#include "platform/base/files.h"
#include "rules/data/packet.h"
#include "rules/data/stream.h"
#include "stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Windows::XMemoryStream in;
  fuzzing::LoadInput(in, data, size);
  Windows::SAVED_GAME game;
  std::string error;
  if (!Windows::ReadSavedGame(&in, game, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!Windows::IsSafeScriptPath(game.script)) std::abort();
  // The loader's mission steps: the name fits its 256-byte field, and a
  // campaign's state file is a safe name beside the campaigns.
  if (game.mission.size() > 255) std::abort();
  if (game.IsCampaign()) {
    const std::string state = Windows::SavedMissionStatePath(game.mission);
    const std::string folder = Windows::SVG_CAMPAIGN_FOLDER;
    if (state.size() <= folder.size() + 3 || state.compare(0, folder.size(), folder) != 0 ||
        state.compare(state.size() - 3, 3, ".st") != 0 ||
        !Quarn::isSafeDataName(state.c_str() + folder.size()) ||
        game.mission.compare(game.mission.size() - 4, 4, ".msn") != 0)
      std::abort();
  }
  Windows::XPacket packet;
  Windows::PackSavedGame(game, packet);
  Windows::SAVED_GAME again;
  if (!Windows::UnpackSavedGame(packet, again, &error)) std::abort();
  if (again.script != game.script || again.turn != game.turn || again.history != game.history ||
      again.mission != game.mission || again.missionState != game.missionState)
    std::abort();
  return 0;
}
