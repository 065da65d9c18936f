// The loaded OpenGL drivers (Mesa's llvmpipe under Xvfb) stay loaded after
// the X connection that loaded them closes, and are opened again only after
// the walk of the loader's list.
#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/gldrivers.h"

namespace {

// SDL's video with a hidden window and its OpenGL context, current while it
// lives; the end closes SDL's X connection.
class SdlGLContext {
 public:
  SdlGLContext() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    mVideo = true;
    mWindow = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (mWindow) mContext = SDL_GL_CreateContext(mWindow);
  }
  ~SdlGLContext() {
    if (mContext) {
      SDL_GL_MakeCurrent(nullptr, nullptr);
      SDL_GL_DeleteContext(mContext);
    }
    if (mWindow) SDL_DestroyWindow(mWindow);
    if (mVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SdlGLContext(const SdlGLContext&) = delete;
  SdlGLContext& operator=(const SdlGLContext&) = delete;

  bool ok() const { return mContext != nullptr; }

 private:
  bool mVideo = false;
  SDL_Window* mWindow = nullptr;
  SDL_GLContext mContext = nullptr;
};

TEST(OpenGLDrivers, StayLoadedAfterTheConnectionThatLoadedThemCloses) {
  std::vector<std::string> drivers;
  {
    SdlGLContext gl;
    ASSERT_TRUE(gl.ok()) << SDL_GetError();
    drivers = Quarn::loadedOpenGLDrivers();
    ASSERT_FALSE(drivers.empty()) << "no Mesa driver is loaded";
    Quarn::keepOpenGLDriversLoaded();
  }
  for (const std::string& name : drivers) {
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << name << " was unloaded";
    if (handle) dlclose(handle);
  }
  EXPECT_EQ(Quarn::loadedOpenGLDrivers(), drivers);
}

TEST(OpenGLDrivers, AreOpenedAfterTheWalkOfTheLoadersList) {
  SdlGLContext gl;
  ASSERT_TRUE(gl.ok()) << SDL_GetError();
  const std::vector<std::string> drivers = Quarn::loadedOpenGLDrivers();
  ASSERT_FALSE(drivers.empty()) << "no Mesa driver is loaded";

  // Each opening waits for a walk of the loader's list on another thread,
  // which waits for any walk in progress: one called during the walk would
  // wait for ever, and gives up after the bound instead. Then it keeps the
  // driver, as the game's opening does.
  std::vector<std::string> opened;
  std::vector<std::thread> walkers;
  int duringTheWalk = 0;
  Quarn::keepOpenGLDriversLoaded([&](const std::string& name) {
    opened.push_back(name);
    auto walked = std::make_shared<std::promise<void>>();
    std::future<void> done = walked->get_future();
    walkers.emplace_back([walked] {
      dl_iterate_phdr([](dl_phdr_info*, size_t, void*) { return 1; }, nullptr);
      walked->set_value();
    });
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) ++duringTheWalk;
    Quarn::keepLibraryLoaded(name);
  });
  for (std::thread& walker : walkers) walker.join();
  EXPECT_EQ(duringTheWalk, 0) << "a driver was opened while the loader's list was walked";
  EXPECT_EQ(opened, drivers);
}

}  // namespace
