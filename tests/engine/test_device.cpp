// The device wrapper over the recording device: mode choice, resets and
// device loss, gamma and cursor, the state mirror, the material presets and
// the shader set-ups.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <utility>
#include <vector>

#include "device_env.h"
#include "engine/device/shaderprograms.h"
#include "engine/device/texture.h"
#include "engine/device/vertexshader.h"

namespace {

using namespace Windows;
using enginetest::DeviceTest;
using testsupport::FakeMode;
using testsupport::PlainTexture;

// Gives the float's bit pattern and not its converted value, since float-valued states are stored
// in DWORDs: bits(2.0f) is 0x40000000, not 2. Copying the bytes avoids reading a float through a
// pointer of another type.
DWORD bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

// A wrapper over a recording Direct3D object of the modes and the desktop
// format, initialised in a window as the engine does.
struct ModeFixture {
  // The modes and the desktop format are filled in before the wrapper gets the Direct3D object,
  // because Initialize makes its choice from them.
  explicit ModeFixture(std::vector<FakeMode> modes, D3DFORMAT desktop = D3DFMT_X8R8G8B8) {
    d3d.modes = std::move(modes);
    d3d.desktop.format = desktop;
    device.useDirect3D(&d3d);
    enEngineInitializeParams creation;
    creation.fullScreen = 0;
    device.Initialize(&creation);
  }
  ~ModeFixture() { device.Cleanup3DEnvironment(); }
  // The order of these members matters. Each one points only to those above it, and destruction
  // runs from the bottom up, so the device goes first while the host, the Direct3D object and the
  // recorder still exist.
  testsupport::RecordingDevice recorder;
  testsupport::RecordingDirect3D d3d{&recorder};
  enginetest::RecordingHost host;
  enDevice device{&host};
};

TEST_F(DeviceTest, ModeChoice) {
  struct Case {
    std::vector<FakeMode> modes;
    UINT width, height;
    D3DFORMAT format;
  };
  // The first case shows that the smaller size wins over the mode listed first. The other two
  // share one size and differ only in format: R5G6B5 is taken when offered, and otherwise X8R8G8B8
  // comes before A8R8G8B8, wherever each stands in the list.
  const Case cases[] = {
      {.modes = {{1024, 768, D3DFMT_X8R8G8B8}, {640, 480, D3DFMT_X8R8G8B8}},
       .width = 640,
       .height = 480,
       .format = D3DFMT_X8R8G8B8},
      {.modes = {{800, 600, D3DFMT_X8R8G8B8},
                 {800, 600, D3DFMT_R5G6B5},
                 {800, 600, D3DFMT_A8R8G8B8}},
       .width = 800,
       .height = 600,
       .format = D3DFMT_R5G6B5},
      {.modes = {{800, 600, D3DFMT_X8R8G8B8}, {800, 600, D3DFMT_A8R8G8B8}},
       .width = 800,
       .height = 600,
       .format = D3DFMT_X8R8G8B8},
  };
  for (const Case& c : cases) {
    ModeFixture f(c.modes);
    ASSERT_NE(f.device.device(), nullptr);
    const auto& d = f.device.currentDevice();
    EXPECT_EQ(d.modes[d.currentMode].width, c.width);
    EXPECT_EQ(d.modes[d.currentMode].height, c.height);
    EXPECT_EQ(d.modes[d.currentMode].format, c.format);
  }
}

TEST_F(DeviceTest, AvailableResolutionsSkipSmallModesAndGiveBits) {
  // Six modes give four entries: 320x240 is too small, and 1024x768 at 85 Hz merges with the same
  // size and format at the default rate. Left are 640x480 and 800x600 in 16 bits, and 800x600 and
  // 1024x768 in 32.
  mD3D.modes = {{320, 240, D3DFMT_R5G6B5},    {640, 480, D3DFMT_R5G6B5},
                {800, 600, D3DFMT_X1R5G5B5},  {800, 600, D3DFMT_X8R8G8B8},
                {1024, 768, D3DFMT_A8R8G8B8}, {1024, 768, D3DFMT_A8R8G8B8, 85}};
  start();
  std::list<WHD> list;
  mDevice.GetAvailableResolutions(list);
  ASSERT_EQ(list.size(), 4u);  // refresh rates count once
  for (const WHD& m : list) {
    EXPECT_GE(m.width, 640u);
    EXPECT_TRUE(m.depth == 16 || m.depth == 32);
  }
  // Sorted by format first: R5G6B5 (23) before X1R5G5B5 (24).
  EXPECT_EQ(list.front().depth, 32u);  // A8R8G8B8 (21) sorts first
}

TEST_F(DeviceTest, RunningDepthIsTheDepthAResetRunsAt) {
  // The defaults ask for full screen at 800x600 in 16 bits, so each case names only what it
  // changes; running is the expected answer.
  struct Case {
    const char* name;
    std::vector<FakeMode> modes;
    D3DFORMAT desktop = D3DFMT_X8R8G8B8;
    DWORD fullScreen = 1;
    DWORD width = 800, height = 600, depth = 16;
    DWORD running;
  };
  // In a window the desktop's depth counts and the requested one is ignored. In full screen a mode
  // with the requested size and depth is used as asked. If the size exists only in other depths,
  // the answer comes from those, with the desktop's depth preferred: a request for 24 bits gives
  // 32 here. With no mode of that size, the requested depth comes back unchanged.
  const Case cases[] = {
      {.name = "a window: the desktop's depth",
       .modes = {{800, 600, D3DFMT_R5G6B5}},
       .fullScreen = 0,
       .running = 32},
      {.name = "a window on a 16-bit desktop",
       .modes = {{800, 600, D3DFMT_X8R8G8B8}},
       .desktop = D3DFMT_R5G6B5,
       .fullScreen = 0,
       .depth = 32,
       .running = 16},
      {.name = "full screen, the depth offered",
       .modes = {{800, 600, D3DFMT_R5G6B5}, {800, 600, D3DFMT_X8R8G8B8}},
       .running = 16},
      {.name = "full screen, only 32-bit modes",
       .modes = {{640, 480, D3DFMT_X8R8G8B8}, {800, 600, D3DFMT_X8R8G8B8}},
       .running = 32},
      {.name = "full screen, the desktop's depth first",
       .modes = {{800, 600, D3DFMT_R5G6B5}, {800, 600, D3DFMT_X8R8G8B8}},
       .depth = 24,
       .running = 32},
      {.name = "full screen, no mode of the size",
       .modes = {{1024, 768, D3DFMT_X8R8G8B8}},
       .running = 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModeFixture f(c.modes, c.desktop);
    ASSERT_NE(f.device.device(), nullptr);
    enDeviceParams p;
    p.fullScreen = c.fullScreen;
    p.width = c.width;
    p.height = c.height;
    p.colourDepth = c.depth;
    // No Reset takes place in between, so RunningDepth answers from the modes and the parameters
    // alone.
    EXPECT_EQ(f.device.RunningDepth(p), c.running);
  }
}

TEST_F(DeviceTest, FailedResetRetriedOnceWithRefreshZero) {
  // The mode is added before start(), so that the wrapper already knows it when the reset looks
  // for a 16-bit format.
  mD3D.modes.push_back({1024, 768, D3DFMT_R5G6B5});
  start();
  enDeviceParams full;
  full.fullScreen = 1;
  full.width = 1024;
  full.height = 768;
  full.colourDepth = 16;
  full.refreshRate = 75;
  // Forgets the resets made during start(), so that index 0 is the first attempt and index 1 the
  // retry.
  mRecorder.resets.clear();
  mRecorder.resetResults = {E_FAIL, S_OK};
  EXPECT_EQ(mDevice.Reset(&full), S_OK);
  ASSERT_EQ(mRecorder.resets.size(), 2u);
  EXPECT_EQ(mRecorder.resets[0].FullScreen_RefreshRateInHz, 75u);
  // The retry drops only the 75 Hz and keeps size and format. A rate of 0 leaves the choice to the
  // driver.
  EXPECT_EQ(mRecorder.resets[1].FullScreen_RefreshRateInHz, 0u);
  EXPECT_EQ(mRecorder.resets[1].BackBufferFormat, D3DFMT_R5G6B5);
  // The wrapper takes over the new parameters although the first attempt failed, because the retry
  // succeeded.
  EXPECT_EQ(mDevice.params().width, 1024u);
}

TEST_F(DeviceTest, FailedResetKeepsOldModeAndResumes) {
  start();
  // start() may already have resumed the host, so the check below compares with this count instead
  // of a fixed number.
  const int resumes = mHost.resumes;
  enDeviceParams full;
  full.fullScreen = 1;
  full.width = 1024;
  full.height = 768;
  full.colourDepth = 24;  // no mode has this depth: format 0
  mRecorder.resets.clear();
  mRecorder.resetResults = {E_FAIL};
  EXPECT_EQ(mDevice.Reset(&full), E_FAIL);
  // There is just one attempt, unlike in the 75 Hz test above; here the refresh rate keeps its
  // default.
  ASSERT_EQ(mRecorder.resets.size(), 1u);
  EXPECT_EQ(mRecorder.resets[0].BackBufferFormat, D3DFMT_UNKNOWN);
  // After a failure both the wrapper's own parameters and the present parameters must describe the
  // old window again. Otherwise a later reset would start from a mode that never came into force.
  EXPECT_EQ(mDevice.params().width, 800u);
  EXPECT_EQ(mDevice.presentParameters().Windowed, 1);
  // The host is resumed after a failed reset too; without this it would stay suspended.
  EXPECT_EQ(mHost.resumes, resumes + 1);
}

TEST_F(DeviceTest, DeviceLossAndReady) {
  start();
  // The queued answers are used up in order. While the device is lost, IsDeviceReady sleeps and
  // returns the error. Once it can be reset, the call makes one reset itself and reports success.
  // The last call finds nothing to do.
  mRecorder.cooperativeResults = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, S_OK};
  const size_t resets = mRecorder.resets.size();
  EXPECT_EQ(mDevice.IsDeviceReady(), D3DERR_DEVICELOST);
  EXPECT_EQ(mHost.slept, 100u);
  EXPECT_EQ(mDevice.IsDeviceReady(), S_OK);
  EXPECT_EQ(mRecorder.resets.size(), resets + 1);
  EXPECT_EQ(mDevice.IsDeviceReady(), 0);
  // This wrapper was never given a Direct3D object, so there is no device to ask and the answer is
  // -1.
  enDevice none(&mHost);
  EXPECT_EQ(none.IsDeviceReady(), -1);
}

TEST_F(DeviceTest, GammaCursorClearColourAndResolutionChange) {
  start();
  mDevice.setGamma(1.0f);
  // A gamma of 1 is the straight ramp. The factor 257 stretches 8 bits to 16 exactly, since 255 *
  // 257 = 65535.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(mRecorder.gamma.green[i], 257 * i);
  mHost.cursors.clear();
  // The pointer is already the current cursor, so the host is not called, but the cursor in force
  // is still returned.
  EXPECT_EQ(mDevice.apiSetCursor(CURSOR_POINTER), CURSOR_POINTER);
  EXPECT_TRUE(mHost.cursors.empty());
  // A value without a cursor of its own falls back to the pointer's picture. It still reaches the
  // host, because 17 differs from the current value.
  mDevice.apiSetCursor(static_cast<STD_CURSOR>(17));
  mDevice.apiSetCursor(CURSOR_MOVE);
  EXPECT_EQ(mHost.cursors, (std::vector<std::string>{"cursor_pointer.tga", "cursor_move.tga"}));
  mDevice.setClearColor({1.0f, 0.5f, 0.0f, 1.0f});
  // The packed order is alpha, red, green, blue. Green is 0.5 * 255 = 127.5, cut off to 127 = 7F
  // and not rounded up to 80.
  EXPECT_EQ(mDevice.clearColor(), 0xFFFF7F00u);
  // Asking for the resolution already set must not mark the parameters as changed; only the second
  // request, with a new size and depth, does.
  mDevice.ChangeResolution({800, 600, 16});
  EXPECT_FALSE(mDevice.paramsChanged());
  mDevice.ChangeResolution({1024, 768, 32});
  EXPECT_TRUE(mDevice.paramsChanged());
}

// The engine's start-up: the first reset sends the still empty mirror (cull
// mode 0), the default state fills only the mirror, and the reset of
// applying the settings sends it, after which device and mirror agree.
TEST_F(DeviceTest, DefaultStateReachesTheDeviceWithTheNextReset) {
  // The start-up steps are made one by one instead of through start(), so that device and mirror
  // can be compared between the two resets.
  mDevice.useDirect3D(&mD3D);
  enEngineInitializeParams creation;
  creation.fullScreen = 0;
  mDevice.Initialize(&creation);
  enDeviceParams params;
  ASSERT_EQ(mDevice.Reset(&params), S_OK);
  mDevice.SetDeviceDefaultState();
  // At this point the two differ on purpose: SetDeviceDefaultState has put CCW into the mirror
  // while the device still holds the 0 of the first reset. Drawing before the next reset would use
  // the old state.
  EXPECT_EQ(mRecorder.renderStates[D3DRS_CULLMODE], 0u);
  EXPECT_EQ(mDevice.renderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_EQ(mRecorder.stageStates[0][D3DTSS_COLORARG1], 0u);
  ASSERT_EQ(mDevice.Reset(&params), S_OK);
  for (DWORD s : enDevice::ValidRenderStates)
    EXPECT_EQ(mRecorder.renderStates[s], mDevice.renderState(s)) << "render state " << s;
  for (DWORD stage = 0; stage < enDevice::kStages; ++stage)
    for (DWORD s : enDevice::ValidTextureStageStates)
      EXPECT_EQ(mRecorder.stageStates[stage][s], mDevice.stageState(stage, s))
          << "stage " << stage << " state " << s;
  EXPECT_EQ(mRecorder.stageStates[0][D3DTSS_COLORARG1], static_cast<DWORD>(D3DTA_TEXTURE));
}

TEST_F(DeviceTest, MirrorSkipsRepeatedState) {
  start();
  PlainTexture texture;
  // A made-up address is enough, because the pointer is only compared and recorded. It must never
  // be dereferenced or released.
  texture.mTexture = reinterpret_cast<IDirect3DBaseTexture8*>(intptr_t{0x40});
  mRecorder.clearCalls();
  mDevice.statistics() = {};
  mDevice.apiSetTexture(0, &texture);
  mDevice.apiSetTexture(0, &texture);
  EXPECT_EQ(mRecorder.count("SetTexture"), 1);
  EXPECT_EQ(mDevice.statistics().texturesSkipped, 1u);
  // The base index is part of the comparison. The second call repeats the first and is skipped,
  // while the third has the same null buffer with base 0 instead of 4 and is sent, which makes two
  // calls.
  mDevice.apiSetIndices(nullptr, 4);
  mDevice.apiSetIndices(nullptr, 4);
  mDevice.apiSetIndices(nullptr, 0);
  EXPECT_EQ(mRecorder.count("SetIndices"), 2);
  mDevice.apiClear();
  EXPECT_EQ(mRecorder.calls.back().name, "Clear");
  EXPECT_EQ(mRecorder.calls.back().args[0], 3u);
  EXPECT_EQ(mDevice.clearFlags(), 3u);
  mRecorder.clearCalls();
  mDevice.apiSetTexture(0, &texture);
  texture.mTexture = nullptr;  // keep the destructor from touching the fake
}

// Every way a texture lets its device texture go takes that texture out of
// the mirror: a texture that then holds the same Direct3D object (as a new
// one made at a freed one's address does) is set, not skipped.
TEST_F(DeviceTest, ATextureLettingItsDeviceTextureGoLeavesTheMirror) {
  start();
  struct Case {
    const char* name;
    EN_TEXTURE_TYPE type = 0;
    // Takes the pointer by reference so that the "released" case can set it to null. The other
    // cases leave the texture alive for the release at the end of the loop.
    void (*let)(enTexture*& texture);
  };
  const Case cases[] = {
      {.name = "released",
       .let =
           [](enTexture*& t) {
             t->Release();
             t = nullptr;
           }},
      {.name = "device objects destroyed",
       .let = [](enTexture*& t) { t->grDestroyDeviceObjects(0); }},
      {.name = "device objects released (default pool)",
       .type = 3,
       .let = [](enTexture*& t) { t->grReleaseDeviceObjects(); }},
      {.name = "made anew", .let = [](enTexture*& t) { t->Create(0, 8, 8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enTexture* texture = CreateResourceTexture(c.type, 8, 8);
    ASSERT_NE(texture, nullptr);
    IDirect3DBaseTexture8* const object = texture->apiGetTexture();
    ASSERT_NE(object, nullptr);
    // Without this extra reference the Direct3D object could be freed in the step under test, and
    // the next texture would hold a dangling pointer.
    object->AddRef();  // kept for the next texture
    mDevice.apiSetTexture(0, texture);
    c.let(texture);
    PlainTexture next;
    next.mTexture = object;  // its destructor gives the reference back
    // Cleared only now, since letting the texture go may itself call the device. The count below
    // is for the next texture alone.
    mRecorder.clearCalls();
    mDevice.apiSetTexture(0, &next);
    // The pointer equals the one set before, so a mirror that still remembered it would skip the
    // call and the count would be 0.
    EXPECT_EQ(mRecorder.count("SetTexture"), 1);
    // Unbinds the texture before next is destroyed at the end of the round, so that the mirror
    // does not keep a pointer to it.
    mDevice.apiSetTexture(0, static_cast<enTexture*>(nullptr));
    // Does nothing in the "released" case, where the pointer is already null.
    SAFE_RELEASE(texture);
  }
}

TEST_F(DeviceTest, MaterialsApplyAsDifferences) {
  start();
  mRecorder.clearCalls();
  mDevice.apiApplyMaterial(2);
  const int first = mRecorder.count("SetRenderState") + mRecorder.count("SetTextureStageState");
  EXPECT_GT(first, 0);
  mRecorder.clearCalls();
  // Changes a state behind the preset's back. Applying preset 2 again sends nothing because it is
  // already current, so the direct change stays in force. Code that changes states directly has to
  // put them back itself.
  mDevice.apiSetRenderState(D3DRS_ZWRITEENABLE, 0);
  mDevice.apiApplyMaterial(2);
  EXPECT_EQ(mRecorder.count("SetRenderState"), 1);  // only the direct call
  // After invalidation a different preset sends every state whose value is
  // not the all-ones filler (stencil masks, texture factor and multisample
  // mask already hold it), and all 27 of each stage.
  mDevice.apiApplyMaterial(1);
  // Marks the whole mirror as unknown. Preset 1 is already current and is therefore not sent
  // again, which leaves the full set for preset 0 to send.
  mDevice.apiSetRenderTarget(nullptr, nullptr);
  mRecorder.clearCalls();
  mDevice.apiApplyMaterial(0);
  EXPECT_EQ(mRecorder.count("SetRenderState"), 72);
  // Preset 0 uses two stages of 27 states each, and one more call switches off the stage behind
  // them: 2 * 27 + 1 = 55.
  EXPECT_EQ(mRecorder.count("SetTextureStageState"), 2 * 27 + 1);
  // A four-stage preset, then a one-stage one: stage 1 only is disabled.
  mDevice.apiApplyMaterial(36);
  mRecorder.clearCalls();
  mDevice.apiApplyMaterial(2);
  for (const auto& c : mRecorder.calls) {
    if (c.name == "SetTextureStageState") {
      EXPECT_LE(c.args[0], 1u);
    }
  }
  // Stages 2 and 3 keep what preset 36 gave them. That does no harm, because Direct3D stops at the
  // first stage whose colour operation is disabled.
  EXPECT_EQ(mDevice.stageState(1, 1), D3DTOP_DISABLE);
}

TEST_F(DeviceTest, RenderTargetLeavesPresetOneInForce) {
  start();
  // Starts from a preset other than 1, so that the switch made by apiSetRenderTarget is a real
  // change and sends everything.
  mDevice.apiApplyMaterial(3);
  mRecorder.clearCalls();
  mDevice.apiSetRenderTarget(nullptr, nullptr);
  EXPECT_EQ(mDevice.currentMaterial(), 1u);
  EXPECT_EQ(mRecorder.count("SetRenderState"), 72);
  // Preset 1 has a single stage: its 27 states, and one call to disable stage 1.
  EXPECT_EQ(mRecorder.count("SetTextureStageState"), 27 + 1);
  // Preset 1 already current: nothing is sent and the mirror stays invalid.
  mRecorder.clearCalls();
  mDevice.apiSetRenderTarget(nullptr, nullptr);
  EXPECT_EQ(mRecorder.count("SetRenderState"), 0);
  // All ones is the mirror's mark for an unknown value. It stays until a different preset is
  // applied, which then sends all 72 states again.
  EXPECT_EQ(mDevice.renderState(D3DRS_ZENABLE), 0xFFFFFFFFu);
  mDevice.apiApplyMaterial(2);
  EXPECT_EQ(mRecorder.count("SetRenderState"), 72);
}

TEST_F(DeviceTest, PresetFacts) {
  start();
  // Indexed by material type, with 42 entries. The loop runs to EN_MATERIAL_COUNT, so a new type
  // needs an entry here too, or the loop reads past the end.
  const int stages[] = {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                        1, 1, 1, 2, 2, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 4, 1, 3, 1, 4, 1};
  int listSum = 0;
  for (EN_MATERIAL_TYPE t = 0; t < EN_MATERIAL_COUNT; ++t) {
    EXPECT_EQ(mDevice.preset(t).stages, static_cast<DWORD>(stages[t])) << t;
    listSum += mDevice.preset(t).renderList;
  }
  // A checksum over the render lists of all presets. It catches a single changed value, but not
  // two changes that cancel each other out.
  EXPECT_EQ(listSum, 198);
  struct Fact {
    EN_MATERIAL_TYPE type;
    int stage;  // -1: render state
    DWORD state, value;
  };
  // Samples from the preset tables, with the states given by number. Float-valued states are
  // compared as raw bits, either written in hex or made with bits(). A stage of -1 selects the
  // render states, and any other value the table of that texture stage.
  const Fact facts[] = {
      {.type = 36, .stage = 1, .state = 7, .value = 0x3D8F5C29},
      {.type = 36, .stage = 1, .state = 10, .value = 0xBD8F5C29},
      {.type = 36, .stage = 0, .state = 19, .value = 0xC0600000},
      {.type = 23, .stage = 0, .state = 19, .value = 0xBF99999A},
      {.type = 6, .stage = -1, .state = 154, .value = bits(2.0f)},
      {.type = 30, .stage = -1, .state = 154, .value = bits(4.5f)},
      {.type = 5, .stage = -1, .state = 34, .value = 0x114254},
      {.type = 10, .stage = -1, .state = 60, .value = 0x80000000},
      {.type = 4, .stage = -1, .state = 137, .value = 0},
      {.type = 37, .stage = -1, .state = 23, .value = 5},
      {.type = 24, .stage = -1, .state = 27, .value = 1},
      {.type = 2, .stage = -1, .state = 27, .value = 0},
      {.type = 38, .stage = 2, .state = 1, .value = D3DTOP_MODULATE2X},
      {.type = 38, .stage = 1, .state = 1, .value = D3DTOP_MODULATE2X},
      {.type = 19, .stage = 0, .state = 2, .value = D3DTA_DIFFUSE},
  };
  for (const Fact& f : facts) {
    const auto& p = mDevice.preset(f.type);
    EXPECT_EQ(f.stage < 0 ? p.renderStates[f.state] : p.stageStates[f.stage][f.state], f.value)
        << "type " << f.type << " state " << f.state;
  }
}

TEST_F(DeviceTest, ShaderSetupsAndRegisterMap) {
  start();
  // Sixteen program texts, each created once on the device.
  EXPECT_EQ(mRecorder.vertexPrograms.size(), 14u);
  EXPECT_EQ(mRecorder.pixelPrograms.size(), 2u);
  for (const auto& [handle, text] : mRecorder.vertexPrograms) {
    // A result of 0 from rfind means that the text begins with the header. Together with the check
    // for END this leaves nothing before or after the program.
    EXPECT_EQ(text.rfind("!!ARBvp1.0", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 3), "END");
  }
  const std::string land = programText(dwMapShaderVertexShader);
  // Constant registers keep their numbers as program.env indices, so register 4 of the map is
  // env[4] in the text.
  EXPECT_NE(land.find("PARAM\tCV_WORLD[4] = { program.env[4..7] };"), std::string::npos);
  EXPECT_NE(land.find("program.env[50]"), std::string::npos);
  EXPECT_NE(std::string(programText(dwBumpVertexShaderVertexShader)).find("DIS#ABLED"),
            std::string::npos);
  EXPECT_NE(std::string(programText(dwPixelShaderPixelShader)).find("RECT"), std::string::npos);
  EXPECT_EQ(mDevice.vertexShader(2)->mHandle, 0x244u);
  EXPECT_EQ(mDevice.vertexShader(16)->mHandle, 0u);
  // Register 90.x is 0 in every set.
  for (EN_VERTEXSHADER_TYPE t = 0; t < 17; ++t) {
    // Not every set loads CV_CONSTANTS, so the check covers only the sets that do.
    for (const auto& c : mDevice.vertexShader(t)->mConstants) {
      if (c.reg == CV_CONSTANTS) {
        EXPECT_EQ(c.value[0], 0.0f);
      }
    }
  }

  // Making a type current loads its constants once.
  enShadingGroup g;
  g.vertexShaderType = 1;
  g.materialType = 2;
  mRecorder.clearCalls();
  mDevice.apiSetShader(&g);
  mDevice.apiSetShader(&g);
  // The second call with the same types must not set the shader again. The values below arrived
  // with the first call, as nothing else here loads constants.
  EXPECT_EQ(mRecorder.count("SetVertexShader"), 1);
  EXPECT_EQ(mRecorder.vertexConstants[CV_CONSTANTS][1], -30.0f);
  EXPECT_EQ(mRecorder.vertexConstants[CV_CLEAN_CONSTS][2], 0.5f);
}

// Every register of the constant map is declared under its name and number
// in the program texts, and every text is a whole ARB program.
TEST(ShaderPrograms, TextsDeclareTheRegisterMap) {
  // This test has no fixture and no start(), so it prepares the texts itself, before the table
  // below takes their pointers.
  initShaderPrograms();
  const unsigned long* const programs[] = {dwMapShaderVertexShader,
                                           dwStaticMeshShaderVertexShader,
                                           dw3DOrientedSpriteShaderVertexShader,
                                           dwRigidSkinningShaderVertexShader,
                                           dwBumpVertexShaderVertexShader,
                                           dwBorderMeshShaderVertexShader,
                                           dwSurfShaderVertexShader,
                                           dw3DSpriteShaderVertexShader,
                                           dwSimpleParticleSystemShaderVertexShader,
                                           dwFrameAnimatedMeshShaderVertexShader,
                                           dwWaterSurfaceShaderVertexShader,
                                           dwWaterClipPlaneShaderVertexShader,
                                           dwReflectiveWaterShaderVertexShader,
                                           dwWaterLightingShaderVertexShader,
                                           dwPixelShaderPixelShader,
                                           dwBumpPixelShaderPixelShader};
  // Collects all texts so that a register counts as declared if at least one program declares it.
  // The check does not tell which program that is.
  std::string all;
  for (const unsigned long* program : programs) {
    ASSERT_NE(program, nullptr);
    const std::string text = programText(program);
    EXPECT_TRUE(text.rfind("!!ARBvp1.0", 0) == 0 || text.rfind("!!ARBfp1.0", 0) == 0) << text;
    EXPECT_EQ(text.substr(text.size() - 3), "END");
    all += text;
  }
  struct Register {
    const char* name;
    int first;
    int count = 1;
  };
  // Numbers overlap, because different programs use the same register under different names: 86
  // has two names, the bone matrices cover 0 to 87, and the three registers from 88 reach over 89
  // and 90. A change to one entry can therefore affect several programs.
  const Register map[] = {
      {.name = "CV_WORLDVIEWPROJ", .first = 0, .count = 4},
      {.name = "CV_BONE_MATRICES", .first = 0, .count = 88},
      {.name = "CV_WORLD", .first = 4, .count = 4},
      {.name = "CV_DISPLACEMENT_SCALE", .first = 4},
      {.name = "CV_FRAMEWEIGHTS", .first = 16},
      {.name = "CV_CLEAN_CONSTS", .first = 17},
      {.name = "CV_PROJECTOR_WORLDVIEWPROJ", .first = 20, .count = 4},
      {.name = "CV_MAP_DIMS1", .first = 50},
      {.name = "CV_MAP_DIMS2", .first = 51},
      {.name = "VSR_TEXTURECOORDMODIFIERS", .first = 80},
      {.name = "CV_RIGIDBUMP1", .first = 82, .count = 4},
      {.name = "CV_WATERSURFACE1", .first = 86},
      {.name = "CV_RIGIDBUMP2", .first = 86},
      {.name = "VSR_GLIGHT_POSITION", .first = 87},
      {.name = "CV_INVPROJxINVVIEW", .first = 88, .count = 3},
      {.name = "VSR_SPRITECOLOR", .first = 89},
      {.name = "CV_CONSTANTS", .first = 90},
      {.name = "VSR_MAT_DIFFUSExLOCALLIGHT", .first = 91},
      {.name = "VSR_LIGHT_POSITION", .first = 92},
      {.name = "VSR_MAT_DIFFUSExLIGHT", .first = 93},
      {.name = "VSR_MAT_EMISSIVE_AMBIENT", .first = 94},
      {.name = "VSR_LOCALLIGHT_POSITION", .first = 95},
  };
  for (const Register& r : map) {
    std::string declared = std::string("PARAM\t") + r.name;
    // A single register gives "PARAM, tab, CV_CONSTANTS = program.env[90];". Four registers from
    // 20 on give an array over program.env[20..23], the last index being 20 + 4 - 1. Spacing and
    // tab must match the program texts exactly.
    if (r.count == 1)
      declared += " = program.env[" + std::to_string(r.first) + "];";
    else
      declared += "[" + std::to_string(r.count) + "] = { program.env[" + std::to_string(r.first) +
                  ".." + std::to_string(r.first + r.count - 1) + "] };";
    EXPECT_NE(all.find(declared), std::string::npos) << declared;
  }
}

TEST_F(DeviceTest, GroupVariablesAndBoneCap) {
  start();
  enShadingGroup g;
  g.vertexShaderType = 4;
  g.primitiveCount = 1;
  g.material.Diffuse = {0.5f, 0.5f, 0.5f, 1};
  mHost.sceneDescription.landMaterial.Diffuse = {1, 1, 1, 1};
  g.uScale[0] = 2;
  g.uOffset[0] = 3;
  mDevice.apiSetShader(&g);
  enNearestLight light;
  light.colour = {1, 1, 1, 1};
  light.position[0] = 10;
  light.distance = 10;
  // The host keeps a pointer to this local variable, so the light has to live through the draw. It
  // is taken away again before the second draw.
  mHost.light = &light;
  mDevice.apiDrawShadingGroup(&g);
  EXPECT_EQ(mRecorder.vertexConstants[VSR_TEXTURECOORDMODIFIERS][0], 2.0f);
  EXPECT_EQ(mRecorder.vertexConstants[VSR_TEXTURECOORDMODIFIERS][1], 3.0f);
  // The material's 0.5 times the light's colour 1. The position is scaled by the distance, 10 / 10
  // = 1, and register 93 holds the same 0.5 times the land material's 1.
  EXPECT_FLOAT_EQ(mRecorder.vertexConstants[VSR_MAT_DIFFUSExLOCALLIGHT][0], 0.5f);
  EXPECT_FLOAT_EQ(mRecorder.vertexConstants[VSR_LOCALLIGHT_POSITION][0], 1.0f);
  EXPECT_FLOAT_EQ(mRecorder.vertexConstants[VSR_MAT_DIFFUSExLIGHT][0], 0.5f);
  // Without a light 91 is zero and 95 keeps its value.
  mHost.light = nullptr;
  mDevice.apiDrawShadingGroup(&g);
  EXPECT_EQ(mRecorder.vertexConstants[VSR_MAT_DIFFUSExLOCALLIGHT][0], 0.0f);
  EXPECT_FLOAT_EQ(mRecorder.vertexConstants[VSR_LOCALLIGHT_POSITION][0], 1.0f);

  // Thirty bones are capped at twenty: registers from 80 on stay untouched.
  std::vector<D3DMATRIX> bones(30);
  // Fills every element with 7, a value not otherwise expected in the registers checked below, so
  // any register holding it was written from the bones.
  for (auto& b : bones) std::fill(&b.m[0][0], &b.m[0][0] + 16, 7.0f);
  g.vertexShaderType = 0;
  g.boneMatrices = bones.data();
  g.boneCount = 30;
  mDevice.apiSetShader(&g);
  mDevice.apiDrawShadingGroup(&g);
  // A bone takes four registers, so twenty fill 0 to 79 and this is the last one. Thirty would
  // reach 119 and overwrite the texture modifiers at 80 and the shared constants at 90.
  EXPECT_EQ(mRecorder.vertexConstants[79][0], 7.0f);
  EXPECT_NE(mRecorder.vertexConstants[VSR_TEXTURECOORDMODIFIERS][0], 7.0f);
  EXPECT_NE(mRecorder.vertexConstants[CV_CONSTANTS][0], 7.0f);
}

TEST_F(DeviceTest, NonIndexedGroupAboveLimitWarnsAndDraws) {
  start();
  enShadingGroup g;
  g.primitiveCount = 60001;
  mRecorder.clearCalls();
  mDevice.apiDrawShadingGroup(&g);
  // Exactly one box is expected, and it is only a warning: the draw call still goes to the device.
  EXPECT_EQ(mHost.boxes, (std::vector<std::string>{"Invalid primitive count for DP"}));
  EXPECT_EQ(mRecorder.count("DrawPrimitive"), 1);
}

TEST(ColourHelpers, MultiplyAddWithOneObject) {
  D3DCOLORVALUE c{1, 2, 3, 4};
  // The result is also every input, so each component has to be worked out from values not yet
  // overwritten. Each becomes c * c + c: 1 + 1 = 2, 4 + 2 = 6, 9 + 3 = 12 and 16 + 4 = 20.
  MultiplyAddColors(&c, &c, &c, &c);
  EXPECT_EQ(c.r, 2.0f);
  EXPECT_EQ(c.g, 6.0f);
  EXPECT_EQ(c.b, 12.0f);
  EXPECT_EQ(c.a, 20.0f);
}

}  // namespace
