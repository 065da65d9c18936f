// What the second-generation computer player asks of higher subsystems, in
// one record: the progress bar it shows while it thinks (the window toolkit)
// and a way to step over a first-generation player's block of a saved game
// (the first-generation player). The program installs it in one place; tests
// install recording fakes with ScopedAi2Hooks. An empty field gives the
// inert answer written beside it.
#pragma once

#include <functional>

#include "platform/base/hooks.h"

namespace Windows {

class XGameData;
class XStream;
struct COMMAND_DATA;

// Passes a display record to the game screen while its show-AI flag is on.
void ai2ExecuteCommand(COMMAND_DATA* data);

// The toolkit's progress bar.
class XAI2ProgressBar {
 public:
  virtual ~XAI2ProgressBar() = default;
  // Shows the bar of the type with the text (null: none).
  virtual void Show(int type, const char* text) = 0;
  // Sets the bar to a percentage.
  virtual void Update(int percent) = 0;
  // Advances the bar by one step (the toolkit's IncProgressBarValue); the
  // first opponent's tactical search counts its groups with it.
  virtual void Inc() {}
  // Sets the number of steps that make the whole bar (the toolkit's
  // nProgressBarMaxVal).
  virtual void SetMax(int steps) {}
  virtual void Hide() = 0;
};

struct Ai2Hooks {
  // The toolkit's progress bar; null: no bar is shown.
  std::function<XAI2ProgressBar*()> progressBar = {};
  // Reads a first-generation player's block of a saved game from the
  // stream's position to its end, with the game screen's show-AI display
  // off while it reads, and leaves the stream after the block. False when
  // the block cannot be read. Empty: such a block is refused (logged).
  std::function<bool(XGameData* game, XStream& stream)> skipFirstGenerationBlock = {};
};

// Installs the whole record and returns the one it replaced.
Ai2Hooks installAi2Hooks(Ai2Hooks hooks);
const Ai2Hooks& installedAi2Hooks();
// Appends "ai2.<field>" for every field.
void listHooks(const Ai2Hooks& hooks, Quarn::HookList& list);
using ScopedAi2Hooks = Quarn::ScopedHooks<Ai2Hooks, &installAi2Hooks>;

// The installed progress bar; null when there is none.
XAI2ProgressBar* GetAI2ProgressBar();

}  // namespace Windows
