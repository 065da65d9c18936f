// The stand-in game window for the GL tests of the emulation and the engine:
// an SDL window with an
// OpenGL compatibility context (shown on Xvfb) that implements the window
// operations and makes its context the stage context, as the game window
// does. It records what it was asked.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dx8/d3d/device.h"
#include "platform/window/ourcontext.h"
#include "platform/window/windowops.h"

namespace testsupport {

class WindowHarness : public Quarn::WindowOps {
 public:
  struct OpenCall {
    uint32_t display = 0;
    float width = 0, height = 0;
    int depth = 0;
    bool fullscreen = false;
    int rate = 0;
    bool sync = false;
    int fsaa = 0;
  };

  // The one harness of the test process (SDL video stays up for the run),
  // on DISPLAY, or on an X server of the process's own when
  // TESSARCH_OWN_DISPLAY is 1 (testsupport/owndisplay.h).
  static WindowHarness& get();

  bool ok() const { return mContext != nullptr; }

  void openOnAdapter(Windows::HWND window, uint32_t display, float width, float height, int depth,
                     bool fullscreen, int rate, bool sync, int fsaa) override;
  void windowRect(Windows::HWND window, Windows::RECT* rect) override;
  void presentScreen() override { ++presents; }
  void setViewCursor(SDL_Cursor* cursor) override;
  // Records the ramp and answers takesGamma; the real display is left
  // alone.
  bool setGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) override;
  std::unique_ptr<Quarn::GLPixelFormat> createPixelFormatForState(const Quarn::DisplayState& state,
                                                                  uint32_t display) override;

  Quarn::OurContext pair() const;
  SDL_Window* window() const { return mWindow; }

  std::vector<OpenCall> opens;
  int presents = 0;
  int cursors = 0;
  std::vector<Windows::D3DGAMMARAMP> gammaRamps;
  bool takesGamma = true;

 private:
  WindowHarness();
  ~WindowHarness() override;

  SDL_Window* mWindow = nullptr;
  SDL_GLContext mContext = nullptr;
  SDL_Cursor* mCursor = nullptr;
};

// The RGBA bytes of the pixel at (x, y) of the current read buffer, with y
// counted from the bottom as OpenGL does.
std::array<uint8_t, 4> readPixel(int x, int y);

// Saves the current read buffer (width x height) as a PNG under the system's
// temporary folder, for looking at; returns the path.
std::string saveFrame(const char* name, int width, int height);

// A device of the emulation on the harness window, windowed, with an
// X8R8G8B8 back buffer of the given size and its render target set up (the
// first and third Reset of a run are ignored, so Reset is called again when
// there is no render target yet). Null when it cannot be made.
Quarn::IDirect3DDeviceImp* createGlDevice(Windows::IDirect3D8* d3d, unsigned width, unsigned height,
                                          Windows::D3DPRESENT_PARAMETERS* params);

// The current read buffer (size x size) as RGBA bytes, top row first, alpha
// set to 255. A texture's target stores its top row first (rowsTopFirst);
// a window's, its bottom row.
std::vector<uint8_t> readFrame(int size, bool rowsTopFirst = false);
// The same for a width x height frame.
std::vector<uint8_t> readFrame(int width, int height, bool rowsTopFirst);

// The share of pixels (0..1) of two RGBA images of `pixels` pixels whose
// colour channels each differ by at most 3/255; alpha is not compared.
double matchingShare(const uint8_t* a, const uint8_t* b, size_t pixels);

// The share of matching pixels that a frame needs to pass for its golden.
constexpr double kGoldenMatchingShare = 0.995;

// Compares the read buffer (size x size) with <folder>/<name>.png: pixels
// match as matchingShare says, and kGoldenMatchingShare of them must; a
// frame that does not is saved beside the temporary folder's others.
// TESSARCH_REGENERATE_GOLDEN=1 writes the PNG anew instead. rowsTopFirst
// as for readFrame.
void checkGolden(const std::string& folder, const char* name, int size, bool rowsTopFirst = false);
// The same for a width x height frame (a whole screen).
void checkGolden(const std::string& folder, const char* name, int width, int height,
                 bool rowsTopFirst);

}  // namespace testsupport

// Skips the test when no display is there (the gl tests run under Xvfb).
#define REQUIRE_DISPLAY()                                                             \
  do {                                                                                \
    if (!testsupport::WindowHarness::get().ok()) GTEST_SKIP() << "no OpenGL display"; \
  } while (0)
