// A 3D view that records the display orders it is given and reports the
// animation and camera state the test scripts; installed as the one view.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "rules/data/basetypes.h"
#include "scene/view/x3dviewport.h"

namespace gamescreentest {

class RecordingView : public Windows::X3DViewport {
 public:
  int DoCommand(Windows::COMMAND_DATA* cmd) override {
    orders.push_back(*cmd);
    if (cmd->code == 3) models.insert(cmd->id);
    if (cmd->code == 4) models.erase(cmd->id);
    return 0;
  }
  // Counted, then done as the view does.
  void Unload() override {
    ++unloads;
    X3DViewport::Unload();
  }
  void Load(const char* name) override {
    loads.push_back(name ? name : "");
    X3DViewport::Load(name);
  }
  int isAnyAnimationActive() override { return animating; }
  int isCameraStopped() override { return cameraStopped; }

  // The codes of the orders so far.
  std::vector<uint32_t> codes() const {
    std::vector<uint32_t> out;
    for (const auto& o : orders) out.push_back(o.code);
    return out;
  }

  std::vector<Windows::COMMAND_DATA> orders;
  // The ids of the models set up (code 3) and not removed (code 4) since.
  std::set<uint32_t> models;
  int animating = 0;
  int cameraStopped = 1;
  int unloads = 0;
  std::vector<std::string> loads;
};

// One order as a line of text: the fields the game screen fills.
inline std::string describe(const Windows::COMMAND_DATA& o) {
  char line[160];
  std::snprintf(line, sizeof line,
                "%u id=%u id2=%u hex=%ld,%ld face=%d,%d kind=%d amount=%.3f hp=%d", o.code, o.id,
                o.id2, static_cast<long>(o.x), static_cast<long>(o.y), o.x2, o.y2, o.kind, o.amount,
                o.damage);
  return line;
}

}  // namespace gamescreentest
