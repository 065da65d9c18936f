// The game's start-up in its fixed order: the default profile, toolkit
// tables, engine, intro clips, main window, logo screens and the typed story,
// the root window of all screens, precache, the main loop, and the teardown.
#include "startup.h"

#include <cstdlib>
#include <ctime>

#include "engine/core/engine.h"
#include "engine/resource/resourcemanager.h"
#include "frontend/intro.h"
#include "frontend/xgame.h"
#include "platform/app/appdelegate.h"
#include "platform/base/logging.h"
#include "scene/view/x3dviewport.h"
#include "ui/controls/button.h"
#include "ui/core/scrdata.h"
#include "ui/core/xwin.h"

namespace Windows {

namespace {

Quarn::Logging sStartupLog("code", Quarn::sourceFileBaseName(__FILE__), 2);

std::chrono::steady_clock::time_point gStart = std::chrono::steady_clock::now();

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kPrecacheDone = 100;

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

int WinMain(HINSTANCE instance, HINSTANCE, char* commandLine, int) {
  // The folders come from the shell ("dataDirs").
  OpenDefaultProfile();
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  XWin::BaseInit();
  XLocalButton::BaseInit();
  XScrData::SetResolution(kScreenWidth, kScreenHeight);

  auto* engine = new enEngine;
  engine->mInstance = instance;
  engine->Initialize();

  const bool introPlayable = FileOpens(kIntroProbe);
  XIntroState intro;
  startIntro(intro, introPlayable);

  const XScrData* screen = XScrData::GetScreenData();
  XRect whole{0, 0, screen->screenWidth, screen->screenHeight};
  // The creation reference goes with Invalidate at teardown.
  XWin::main = new XWin(&whole);
  XWin::Init();
  char* replay = ReplayOnCommandLine(commandLine);
  // The time the logo screens and the story wait for the player is not
  // start-up: "startup-ms" leaves it out and names it.
  const auto shownFrom = std::chrono::steady_clock::now();
  if (!intro.isSkipStory && !engine->quitPending()) showLogotips(intro);
  const auto shown = std::chrono::steady_clock::now() - shownFrom;

  // A quit asked for at any point of the start-up (a closed window, SIGTERM)
  // skips what is left of it.
  if (!engine->quitPending()) {
    Quarn::startWaitState();
    // The creation reference goes with the main window at teardown.
    XWin::main->Add(new XGame(0, replay), false);
    Quarn::doneWaitState();
  }

  if (!engine->quitPending()) precache(engine);
  if (!engine->quitPending()) {
    engine->Render();
    using std::chrono::milliseconds;
    const auto ms =
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - gStart - shown);
    sStartupLog.info(
        "startup-ms %lld (and %lld ms of logo screens and story)",
        static_cast<long long>(ms.count()),
        static_cast<long long>(std::chrono::duration_cast<milliseconds>(shown).count()));
    engine->Run();
  }
  engine->quitRequested();
  teardown(engine);
  return 0;
}

}  // namespace Windows
