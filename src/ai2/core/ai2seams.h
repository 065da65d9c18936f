// What the second-generation computer player asks of higher subsystems: the
// progress bar it shows while it thinks (the window toolkit) and a way to
// step over a first-generation player's block of a saved game (the
// first-generation player). Both are installed at start-up; tests install
// recording fakes. Without them the calls do nothing.
#pragma once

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
void SetAI2ProgressBar(XAI2ProgressBar* bar);
XAI2ProgressBar* GetAI2ProgressBar();

// Reads a first-generation player's block of a saved game from the stream's
// position to its end, with the game screen's show-AI display off while it
// reads, and leaves the stream after the block. False when the block cannot
// be read.
using SkipFirstGenerationBlockHook = bool (*)(XGameData* game, XStream& stream);
void SetSkipFirstGenerationBlockHook(SkipFirstGenerationBlockHook hook);
SkipFirstGenerationBlockHook GetSkipFirstGenerationBlockHook();

}  // namespace Windows
