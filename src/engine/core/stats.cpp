// The statistics overlay: the frame rate and, while profiling, the device,
// cache and scene counters and the profiler's lines.
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/profiler.h"
#include "engine/device/device.h"
#include "engine/render/renderer.h"
#include "engine/resource/resourcemanager.h"
#include "engine/text/textstring.h"
#include "platform/base/timestuff.h"

namespace Windows {

// Draws the overlay through drawStats: the frame rate, then, if ProfilerStatus is set, the device
// and scene counters, and last the profiler's own lines. Each text goes through infoLine into a
// string of the shared Info array, which loadSystemFont fills. Drawing the counters also clears
// most of the device's statistics, so those lines show what has gathered since the previous
// profiled call.
int allocCount = 0;
int allocSumm = 0;
int unknownPointers = 0;

namespace {

constexpr float kStatsLineDepth = 10.0f;
constexpr unsigned long kProfilerX = 10;
constexpr unsigned long kProfilerY = 270;

// Shows one line in Info[slot] at (x, y).
void infoLine(int slot, int x, int y, const char* text) {
  enString* s = Info[slot];
  // Slots stay empty if the font or the string could not be made. The index itself is not checked,
  // so callers must keep within Info.
  if (!s) return;
  s->SetText(text);
  s->SetPosition(x, y, kStatsLineDepth);
  s->Draw();
}

}  // namespace

void enEngine::drawStats() {
  // Static, so the measurement carries over between calls; it advances only while the rate is
  // shown.
  static enFrameRate rate;
  enProfiler::Start("Render():DrawStats");
  char line[128];
  int slot = 0;
  if (mShowFrameRate) {
    std::snprintf(line, sizeof line, "%d", rate.frame(timeGetTime()));
    infoLine(slot, 10, 10, line);
  }
  ++slot;
  if (ProfilerStatus) {
    struct Counter {
      const char* format;
      long long value;
      int x, y;
    };
    // Stands in when there is no device; the reset further down then just writes to this local.
    enDeviceStatistics none;
    enDeviceStatistics& d = mDevice ? mDevice->statistics() : none;
    const long long shared =
        mResourceManager ? static_cast<long long>(mResourceManager->sharedList().size()) : 0;
    const long long priv =
        mResourceManager ? static_cast<long long>(mResourceManager->privateList().size()) : 0;
    // The Att lines add the skipped calls to those made: 40 textures set and 60 skipped show as
    // TexSw:40 and TexSwAtt:100.
    const Counter device[] = {
        {"Polygons:%lld", d.primitives, 10, 20},
        {"DPs:%lld", d.indexedDraws, 250, 20},
        {"TexSw:%lld", d.texturesSet, 10, 30},
        {"TexSwAtt:%lld", d.texturesSet + d.texturesSkipped, 10, 40},
        {"VB:%lld", d.streamsSet, 10, 50},
        {"VBAtt:%lld", d.streamsSet + d.streamsSkipped, 10, 60},
        {"TSS:%lld", d.stageStatesSet, 10, 70},
        {"TSSAtt:%lld", d.stageStatesSet + d.stageStatesSkipped, 10, 80},
        {"RS:%lld", d.renderStatesSet, 10, 90},
        {"RSAtt:%lld", d.renderStatesSet + d.renderStatesSkipped, 10, 100},
        {"RL[Shared] size:%lld", shared, 10, 110},
        {"RL[Private] size:%lld", priv, 10, 120},
    };
    for (const Counter& c : device) {
      std::snprintf(line, sizeof line, c.format, c.value);
      infoLine(slot++, c.x, c.y, line);
    }
    if (mRenderer && mRenderer->hooks()->gameScreen()) {
      std::snprintf(line, sizeof line, "Max polys per patch:%d",
                    static_cast<int>(d.largestLandPatch));
      infoLine(slot, 10, 150, line);
    }
    // Outside the test, so slot 13 stays reserved when the patch line is not drawn.
    ++slot;
    const Counter scene[] = {
        {"MeshInstances:%lld", mMeshInstances, 10, 160},
        {"Updated units count:%lld", mUpdatedUnits, 10, 170},
        {"Effects count:%lld", mEffects, 10, 180},
        {"Updated effects count:%lld", mUpdatedEffects, 10, 190},
        {"Land patches visible:%lld", mVisiblePatches, 10, 200},
        {"Updated surfs count:%lld", mUpdatedSurfs, 10, 210},
        {"boxes:%lld", mBoxes, 10, 220},
        {"allocations count:%lld", allocCount, 10, 230},
        {"allocations amount:%lld", allocSumm, 10, 240},
        {"unknown pointers deleted:%lld", unknownPointers, 10, 250},
    };
    for (const Counter& c : scene) {
      std::snprintf(line, sizeof line, c.format, c.value);
      infoLine(slot++, c.x, c.y, line);
    }
    // d refers to the device's own statistics, so these three values must be saved before the
    // assignment wipes them; they carry on across calls.
    const uint32_t largest = d.largestLandPatch, primitives = d.primitives, draws = d.indexedDraws;
    d = enDeviceStatistics{};
    d.largestLandPatch = largest;
    d.primitives = primitives;
    d.indexedDraws = draws;
  }
  enProfiler::DrawStaticstics(kProfilerX, kProfilerY);
  enProfiler::End("Render():DrawStats");
}

}  // namespace Windows
