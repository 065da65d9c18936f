// The strategic manager's frame: its plans, their saved block and the pass.
#include "ai2/strategy/ai2manager.h"

#include "ai2/strategy/ai2plan.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"

namespace Windows {

ai2Manager::ai2Manager(XGameData* game, ai2Util* util, ai2Typer* typer,
                       ai2Precalculator* precalculator)
    : pGameData(game), pUtil(util), pTyper(typer), pPrecalculator(precalculator) {
  tblVUnits.resize(game->logic_map->GetWidth(), game->logic_map->GetHeight());
}

ai2Manager::~ai2Manager() {
  Clear();
}

void ai2Manager::Clear() {
  delete_all_from_stlc(plans);
  plans.clear();
}

void ai2Manager::Proceed() {}

void ai2Manager::ShowInfo() const {}

bool ai2Manager::Save(XStream& stream) const {
  if (!WriteLE(&stream, static_cast<int32_t>(plans.size()))) return false;
  for (const ai2Plan* plan : plans)
    if (!WriteLE(&stream, static_cast<int32_t>(plan->GetID()))) return false;
  return true;
}

bool ai2Manager::Load(XStream& stream, const char** error) {
  Clear();
  int32_t count = 0;
  if (!ReadLE(&stream, &count)) {
    if (error) *error = "the plan count is cut short";
    return false;
  }
  if (count <= 0) return true;
  if (error) *error = "plan blocks cannot be read";
  return false;
}

}  // namespace Windows
