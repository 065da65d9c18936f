// The rendering recorder.
#include "dx8/gl/recorder.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace Quarn {
namespace {

using Clock = std::chrono::steady_clock;
// Tells a first start from a later one, because gLastStart holds no real time until a recording
// has begun.
bool gStarted = false;
Clock::time_point gLastStart;

}  // namespace

uint32_t gDebugKeys = 0;
Recorder* Recorder::me = nullptr;

Recorder::Recorder() : mOut("rendering.3dmf", std::ios::out | std::ios::trunc) {}

void Recorder::trigger(const char* event) {
  if (std::strcmp(event, "Present") == 0) {
    if (mRecording) cleanRecording();
    return;
  }
  // The request bit is cleared before the time check, so a request that comes too early is
  // dropped, not kept for a later scene.
  if (std::strcmp(event, "BeginScene") == 0 && (gDebugKeys & 8)) {
    gDebugKeys &= ~8u;
    const Clock::time_point now = Clock::now();
    if (!gStarted || now - gLastStart >= std::chrono::seconds(5)) {
      gStarted = true;
      gLastStart = now;
      startRecording();
    }
  }
}

void Recorder::startRecording() {
  mRecording = true;
  std::printf("Recording started.\n");
  mOut << "3DMetafile ( 1 6 Stream tableofcontents0> )\n";
  mOut << "# Recording started.\n";
}

void Recorder::cleanRecording() {
  std::printf("Recording done.\n");
  mOut << "# Recording done.\n";
  // The stream stays open for the next recording, so flushing is what gets this one out to the
  // file now.
  mOut.flush();
  mRecording = false;
}

std::ostream& Recorder::ind() {
  for (int i = 0; i < mDepth; ++i) mOut << '\t';
  return mOut;
}

// The output is a PolyLine whatever the mode, which appears only in a comment line. Each index is
// resolved to its vertex, so a shared vertex is written again each time.
void Recorder::recIndexedPrimitive(int mode, const void* vertices, int stride, int,
                                   const uint16_t* indices, int count) {
  if (!mRecording) return;
  ind() << "######\n";
  ind() << "# Indexed primitive \n";
  ind() << "######\n";
  ind() << "# recIndexedPrimitive ( " << enum2str(mode) << ", " << count << " )\n";
  ind() << "PolyLine (\n";
  ++mDepth;
  ind() << count << " # nVertices\n";
  const auto* bytes = static_cast<const unsigned char*>(vertices);
  for (int i = 0; i < count; ++i) {
    float xyz[3];
    // The position is taken from the first 12 bytes of a vertex. With stride 32, index 3 reads
    // from byte 96. Copying avoids any alignment demand on the vertex data.
    std::memcpy(xyz, bytes + static_cast<size_t>(stride) * indices[i], sizeof xyz);
    ind() << xyz[0] << ' ' << xyz[1] << ' ' << xyz[2] << '\n';
  }
  --mDepth;
  ind() << ")\n";
  ind() << "######\n";
}

const char* Recorder::enum2str(int mode) {
  switch (mode) {
    case 0:
      return "GL_POINTS";
    case 3:
      return "GL_LINE_STRIP";
    case 4:
      return "GL_TRIANGLES";
    case 5:
      return "GL_TRIANGLE_STRIP";
    case 7:
      return "GL_QUADS";
    default:
      return "unknown";
  }
}

}  // namespace Quarn
