// The renderer's video memory on the test's X display (Mesa's software
// renderer under Xvfb): asked through a context of its own, through the
// context current on the calling thread, and from a thread other than the
// one SDL's video runs on.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <SDL.h>

#include <string>
#include <thread>

#include "platform/base/videomemory.h"

namespace {

// A display no server listens on.
constexpr const char* kNoDisplay = ":65000";

// Whether the source begins with one of the queries' names.
bool namesAQuery(const std::string& source) {
  for (const char* query : {"GLX_MESA_query_renderer of ", "GL_NVX_gpu_memory_info of ",
                            "GL_ATI_meminfo (free texture memory) of "}) {
    if (source.rfind(query, 0) == 0) return true;
  }
  return false;
}

TEST(RendererVideoMemory, AContextOfItsOwnOnTheDisplay) {
  ASSERT_EQ(glXGetCurrentContext(), nullptr);
  const Quarn::VideoMemory found = Quarn::rendererVideoMemory(nullptr);
  EXPECT_GT(found.megs, 0) << found.source;
  EXPECT_TRUE(namesAQuery(found.source)) << found.source;
  EXPECT_EQ(glXGetCurrentContext(), nullptr) << "the temporary context was left current";

  const Quarn::VideoMemory none = Quarn::rendererVideoMemory(kNoDisplay);
  EXPECT_EQ(none.megs, 0);
  EXPECT_EQ(none.source, "no X display");
  // The kernel's file is the fallback; the whole query names a source.
  EXPECT_FALSE(Quarn::queryVideoMemory().source.empty());
}

TEST(RendererVideoMemory, TheCallingThreadsContextAndAnotherThread) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_GLContext context = SDL_GL_CreateContext(window);
  ASSERT_NE(context, nullptr) << SDL_GetError();
  const GLXContext current = glXGetCurrentContext();
  ASSERT_NE(current, nullptr);
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));

  // The current context is asked, whatever display is named, and stays
  // current.
  const Quarn::VideoMemory own = Quarn::rendererVideoMemory(kNoDisplay);
  EXPECT_GT(own.megs, 0) << own.source;
  EXPECT_TRUE(namesAQuery(own.source)) << own.source;
  EXPECT_NE(own.source.find(renderer), std::string::npos) << own.source;
  EXPECT_EQ(glXGetCurrentContext(), current);

  // The game asks from its own thread while SDL's video runs on the main
  // one: a context of its own there gives the same answer.
  Quarn::VideoMemory other;
  std::thread([&other] { other = Quarn::rendererVideoMemory(nullptr); }).join();
  EXPECT_EQ(other.megs, own.megs);
  EXPECT_EQ(other.source, own.source);
  EXPECT_EQ(glXGetCurrentContext(), current);

  SDL_GL_MakeCurrent(nullptr, nullptr);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
