// The renderer's video memory on the test's X display, whose renderer (Mesa's
// llvmpipe under Xvfb) draws on the processor and so has none: asked through
// a context of its own, through the context current on the calling thread,
// and from a thread other than the one SDL's video runs on.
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

// Whether the source says the renderer is not hardware-accelerated, by its
// own report or by its name.
bool saysUnaccelerated(const std::string& source) {
  return source.ends_with(" is not hardware-accelerated") ||
         source.ends_with(" is a software renderer");
}

TEST(RendererVideoMemory, AContextOfItsOwnOnTheDisplay) {
  ASSERT_EQ(glXGetCurrentContext(), nullptr);
  const Quarn::VideoMemory found = Quarn::rendererVideoMemory(nullptr);
  EXPECT_EQ(found.megs, 0) << found.source;
  EXPECT_TRUE(saysUnaccelerated(found.source)) << found.source;
  EXPECT_EQ(glXGetCurrentContext(), nullptr) << "the temporary context was left current";

  const Quarn::VideoMemory none = Quarn::rendererVideoMemory(kNoDisplay);
  EXPECT_EQ(none.megs, 0);
  EXPECT_EQ(none.source, "no X display");
  // The game's query goes by the renderer alone.
  const Quarn::VideoMemory game = Quarn::queryVideoMemory();
  EXPECT_EQ(game.megs, 0);
  EXPECT_EQ(game.source, found.source);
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
  EXPECT_EQ(own.megs, 0) << own.source;
  EXPECT_TRUE(saysUnaccelerated(own.source)) << own.source;
  EXPECT_EQ(own.source.rfind(renderer, 0), 0u) << own.source;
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
