// The start-up's intro: clips, logo screens, typed story, default profile.
#include "frontend/intro.h"

#include <cstdio>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/logo.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "frontend/profiles/playerprofile.h"
#include "frontend/screens/story.h"
#include "platform/app/appdelegate.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/media/movieplayer.h"
#include "platform/settings/profile.h"
#include "platform/shell/windowcore.h"
#include "platform/system/sysmedia.h"
#include "ui/core/xwin.h"

namespace Windows {

namespace {

// Works as a chain over one XIntroState that the caller keeps. startIntro allows skipping and then
// either plays the clips or sets codecOblom; playIntroVideo can set codecOblom or isSkipStory;
// showLogotips later reads codecOblom to choose whether the logo screens come before the story.
// Quit is tested again between the stages, because each of them can run for a long time. The
// profile, command-line and file helpers stand apart from this state.
Quarn::Logging sIntroLog("code", Quarn::sourceFileBaseName(__FILE__), 2);

constexpr const char* kDefaultAlias = "default";
// Mouse buttons whose release ends the logo screens.
constexpr int kSkipButtons = 3;

// With the hardware cursor, the system cursor shows again after the clips
// and the logo screens.
void showSystemCursor() {
  if (enVelkorProfile::GetInt("Graphix", "SoftwareCursor", 0) != 0) return;
  enEngine* engine = enEngine::theEngine;
  // The cursor has two switches, the device's and the window system's. The device's is touched
  // only when the engine already has a device.
  if (engine && engine->mDevice && engine->mDevice->device())
    engine->mDevice->device()->ShowCursor(1);
  ShowCursor(1);
}

void hideCursor() {
  ShowCursor(0);
  enEngine* engine = enEngine::theEngine;
  if (engine && engine->mDevice && engine->mDevice->device())
    engine->mDevice->device()->ShowCursor(0);
}

// The logo screens as a window of the main window, so the frame draws them.
class LogoWindow : public XWin {
 public:
  int onDraw() override {
    mLogo.onDraw();
    return XWin::onDraw();
  }
  enLogo mLogo;
};

// Enter, keypad Enter, Escape or Space went down, or one of the first three
// mouse buttons came up, since the last input check.
bool logoSkipped(const enInput& input) {
  for (int key : {KEY_RETURN, KEY_NUMPADENTER, KEY_ESCAPE, KEY_SPACE})
    if (input.mKeyboard.wentDown(key)) return true;
  // 0x80 is the pressed bit. A release is 0x80 at the previous check and 0 at the present one, so
  // a button held since before the logos counts only when it is let go.
  for (int b = 0; b < kSkipButtons; ++b)
    if ((input.mMouse.mPrevButtons[b] & 0x80) && !(input.mMouse.mButtons[b] & 0x80)) return true;
  return false;
}

// Needs a non-null engine and XWin::main; showLogotips tests both before calling.
void showLogos(enEngine* engine) {
  auto* logo = new LogoWindow;
  XWin::main->Add(logo, true);
  sIntroLog.info("logo-screens %.0f s", static_cast<double>(logo->mLogo.totalTime()));
  while (!logo->mLogo.finished() && !engine->quitPending()) {
    hideCursor();
    engine->Render();
    // Tested after the frame is drawn and before the input is read again, so it judges the input
    // taken at the end of the previous pass.
    if (engine->mInput && logoSkipped(*engine->mInput)) break;
    engine->ProcessQueuedMessages();
    sendWindowMessages(&WndProc);
    if (engine->mDevice) engine->mDevice->IsDeviceReady();
    if (engine->mInput) {
      engine->mInput->mKeyboard.checkIt();
      engine->mInput->mMouse.checkIt();
    }
  }
  // Reached on each way out of the loop, whether the logos ran out, were skipped or quit was
  // requested, so the window does not stay in the main window.
  logo->Remove();
  logo->Invalidate();
}

}  // namespace

DefaultProfile OpenDefaultProfile() {
  if (XPlayerProfile::OpenProfile(kDefaultAlias)) {
    sIntroLog.info("profile \"%s\" opened", kDefaultAlias);
    return DefaultProfile::Opened;
  }
  P_PROFILE record;
  // snprintf cuts a value to its field and terminates it, so the record holds proper strings
  // whatever the field sizes are.
  std::snprintf(record.name, sizeof record.name, "%s", kDefaultAlias);
  std::snprintf(record.alias, sizeof record.alias, "%s", kDefaultAlias);
  std::snprintf(record.password, sizeof record.password, "%s", kDefaultProfilePassword);
  std::snprintf(record.country, sizeof record.country, "%s", kDefaultAlias);
  std::snprintf(record.email, sizeof record.email, "%s", kDefaultAlias);
  if (!XPlayerProfile::CreateProfile(&record)) {
    sIntroLog.warn("profile \"%s\" could not be created", kDefaultAlias);
    return DefaultProfile::Failed;
  }
  sIntroLog.info("profile \"%s\" created", kDefaultAlias);
  return DefaultProfile::Created;
}

// The result is the start of the line, not of the match. "demo.mr" and "demo.MR" are taken,
// "demo.Mr" gives null, and text after the extension stays in the result.
char* ReplayOnCommandLine(char* commandLine) {
  if (!commandLine) return nullptr;
  return std::strstr(commandLine, ".mr") || std::strstr(commandLine, ".MR") ? commandLine : nullptr;
}

bool FileOpens(const char* name) {
  FILE* f = std::fopen(Quarn::winToMacPathG(name), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The setting and the end of the wait state come before the SkipAll test, so they happen even when
// no clip is played. That early return leaves codecOblom as it came in.
void startIntro(XIntroState& state, bool probeOpens) {
  state.isSkipEnabled = 1;
  enVelkorProfile::WriteInt("Graphix", "SkipIntroAllowed", 1);
  Quarn::doneWaitState();
  enEngine* engine = enEngine::theEngine;
  if (enVelkorProfile::GetInt("Graphix", "SkipAll", 0) != 0 || (engine && engine->quitPending()))
    return;
  if (probeOpens)
    playIntroVideo(state);
  else
    state.codecOblom = 1;
}

void playIntroVideo(XIntroState& state) {
  enEngine* engine = enEngine::theEngine;
  char skip[] = "skip";
  for (int i = 0; i < static_cast<int>(std::size(kIntroClips)); ++i) {
    if (engine && engine->quitPending()) break;
    // A clip that is absent is passed over without setting codecOblom; only one that exists and
    // fails to open brings the logo screens.
    if (!FileOpens(kIntroClips[i])) continue;
    char path[64];
    std::snprintf(path, sizeof path, "%s", kIntroClips[i]);
    if (!CPlayWnd::OpenClip(path)) {
      sIntroLog.info("clip %s cannot be played: the logo screens show instead", kIntroClips[i]);
      state.codecOblom = 1;
      CPlayWnd::CloseClip();
      break;
    }
    const int played = CPlayWnd::PlayMovieInWindow(state.isSkipEnabled ? skip : nullptr);
    // Messages that arrived during the clip are handled and the device is checked before the clip
    // is closed, so a quit among them can be seen at the top of the next pass.
    if (engine) {
      engine->ProcessQueuedMessages();
      if (engine->mDevice) engine->mDevice->IsDeviceReady();
    }
    CPlayWnd::CloseClip();
    sIntroLog.info("clip %s %s", kIntroClips[i], played ? "played" : "stopped");
    // With kLastSkippableClip at 2, stopping clip 1 just moves on to clip 2, while stopping clip 3
    // or 4 ends the loop and sets isSkipStory.
    if (played == 0 && i > kLastSkippableClip) {
      state.isSkipStory = 1;
      break;
    }
  }
  showSystemCursor();
}

void showLogotips(const XIntroState& state) {
  enEngine* engine = enEngine::theEngine;
  if (!engine || !XWin::main) return;
  if (engine->mDevice) engine->mDevice->setClearColor(D3DCOLORVALUE{0, 0, 0, 0});
  if (state.codecOblom) showLogos(engine);
  // Asked again because quit may have ended the logo screens; the modal story must not open then.
  if (!engine->quitPending()) {
    sIntroLog.info("story typed");
    RunStory();
  }
  showSystemCursor();
}

}  // namespace Windows
