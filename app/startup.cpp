// The game's start-up in its fixed order: toolkit tables, engine, intro
// clips, main window, logo screens, the menu background, precache, the main
// loop, and the teardown. The root window of all screens opens the menu
// over the demo battle.
#include "startup.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/core/engine.h"
#include "engine/core/logo.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/resource/resourcemanager.h"
#include "frontend/xgame.h"
#include "platform/app/appdelegate.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/base/stubs.h"
#include "platform/media/movieplayer.h"
#include "platform/settings/profile.h"
#include "scene/view/x3dviewport.h"
#include "ui/controls/button.h"
#include "ui/core/scrdata.h"
#include "ui/core/xwin.h"

namespace Windows {

namespace {

Quarn::Logging sStartupLog("code", Quarn::sourceFileBaseName(__FILE__), 2);

std::chrono::steady_clock::time_point gStart = std::chrono::steady_clock::now();

constexpr const char* kGraphix = "Graphix";
// The intro clips, in playing order; a user who stops one of the last two
// skips the rest, the logo screens included.
constexpr const char* kIntroClips[] = {"data\\Pellwick.mov", "data\\extra1.mov", "data\\extra2.mov",
                                       "data\\Halvorn.avi", "data\\intro.avi"};
constexpr int kLastSkippableClip = 2;
constexpr const char* kIntroProbe = "./data/intro.avi";
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kPrecacheDone = 100;
// Mouse buttons whose release ends the logo screens.
constexpr int kSkipButtons = 3;

struct IntroResult {
  int codecOblom = 0;  // no clip could be played: the logo screens show instead
  int skipStory = 0;   // the user stopped one of the last clips
};

bool fileOpens(const char* name) {
  FILE* f = std::fopen(Quarn::winToMacPathG(name), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

IntroResult playIntroVideo(enEngine* engine) {
  IntroResult result;
  char skipAllowed[] = "";
  for (int i = 0; i < static_cast<int>(std::size(kIntroClips)); ++i) {
    if (engine->quitPending()) break;
    if (!fileOpens(kIntroClips[i])) continue;
    char path[64];
    std::snprintf(path, sizeof path, "%s", kIntroClips[i]);
    if (!CPlayWnd::OpenClip(path)) {
      result.codecOblom = 1;
      CPlayWnd::CloseClip();
      break;
    }
    const int played = CPlayWnd::PlayMovieInWindow(skipAllowed);
    engine->ProcessQueuedMessages();
    if (engine->mDevice) engine->mDevice->IsDeviceReady();
    CPlayWnd::CloseClip();
    if (played == 0 && i > kLastSkippableClip) {
      result.skipStory = 1;
      break;
    }
  }
  return result;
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
  for (int b = 0; b < kSkipButtons; ++b)
    if ((input.mMouse.mPrevButtons[b] & 0x80) && !(input.mMouse.mButtons[b] & 0x80)) return true;
  return false;
}

// The logo screens (only when no clip could be played), until they have run
// or the user skips them. The story text that follows them belongs to the
// front end.
void showLogos(enEngine* engine, const IntroResult& intro) {
  if (engine->mDevice) engine->mDevice->setClearColor(D3DCOLORVALUE{0, 0, 0, 0});
  if (!intro.codecOblom || !XWin::main) return;
  auto* logo = new LogoWindow;
  XWin::main->Add(logo, true);
  sStartupLog.info("logo-screens %.0f s", static_cast<double>(logo->mLogo.totalTime()));
  while (!logo->mLogo.finished() && !engine->quitPending()) {
    engine->Render();
    if (engine->mInput && logoSkipped(*engine->mInput)) break;
    engine->ProcessQueuedMessages();
    sendWindowMessages(&WndProc);
    if (engine->mDevice) engine->mDevice->IsDeviceReady();
    if (engine->mInput) {
      engine->mInput->mKeyboard.checkIt();
      engine->mInput->mMouse.checkIt();
    }
  }
  logo->Remove();
  logo->Invalidate();
}

// The 3D view leaves the tree and drops its map and world while the resource
// cache and the device still exist.
void removeView() {
  X3DViewport* view = X3DViewport::World;
  if (!view) return;
  view->Unload();
  if (view->mParent) view->Remove();
}

void precache(enEngine* engine) {
  if (!engine->mResourceManager) return;
  XWin::ShowProgressBar(PROGRESSBAR_LOADING, nullptr);
  XWin::UpdateProgressBar(0);
  engine->mResourceManager->precacheResources([engine] { return engine->quitPending(); });
  XWin::UpdateProgressBar(kPrecacheDone);
  XWin::HideProgressBar();
}

void teardown(enEngine* engine) {
  if (XWin::focused) XWin::focused->onLostFocus();
  XWin::focused = nullptr;
  XWin::last_top = nullptr;
  XWin::captured = nullptr;
  removeView();
  XWin::Finit();
  if (XWin::main) {
    XWin::main->Invalidate();
    XWin::main = nullptr;
  }
  engine->grCleanup();
  delete engine;
}

}  // namespace

void setStartupClock(std::chrono::steady_clock::time_point start) {
  gStart = start;
}

int WinMain(HINSTANCE instance, HINSTANCE, char*, int) {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  XWin::BaseInit();
  XLocalButton::BaseInit();
  XScrData::SetResolution(kScreenWidth, kScreenHeight);

  auto* engine = new enEngine;
  engine->mInstance = instance;
  engine->Initialize();

  const bool introPlayable = fileOpens(kIntroProbe);
  enVelkorProfile::WriteInt(kGraphix, "SkipIntroAllowed", 1);
  Quarn::doneWaitState();
  IntroResult intro;
  if (enVelkorProfile::GetInt(kGraphix, "SkipAll", 0) == 0 && !engine->quitPending()) {
    if (introPlayable)
      intro = playIntroVideo(engine);
    else
      intro.codecOblom = 1;
  }

  const XScrData* screen = XScrData::GetScreenData();
  XRect whole{0, 0, screen->screenWidth, screen->screenHeight};
  // The creation reference goes with Invalidate at teardown.
  XWin::main = new XWin(&whole);
  XWin::Init();
  if (!intro.skipStory && !engine->quitPending()) showLogos(engine, intro);

  // A quit asked for at any point of the start-up (a closed window, SIGTERM)
  // skips what is left of it.
  if (!engine->quitPending()) {
    Quarn::startWaitState();
    // The creation reference goes with the main window at teardown.
    XWin::main->Add(new XGame(0, nullptr), false);
    Quarn::doneWaitState();
  }

  if (!engine->quitPending()) precache(engine);
  if (!engine->quitPending()) {
    engine->Render();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - gStart);
    sStartupLog.info("startup-ms %lld", static_cast<long long>(ms.count()));
    engine->Run();
  }
  engine->quitRequested();
  teardown(engine);
  return 0;
}

}  // namespace Windows
