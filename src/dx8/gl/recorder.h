// The rendering recorder: dumps drawn geometry as a text 3D metafile,
// "rendering.3dmf" in the current folder.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>

namespace Quarn {

// Debug switches; bit value 8 asks the recorder to start at the next scene.
extern uint32_t gDebugKeys;

class Recorder {
 public:
  // Opens "rendering.3dmf" for writing, emptying it; when that fails the
  // writes are lost.
  Recorder();

  // "Present" ends a recording; "BeginScene" starts one when debug bit 8 is
  // set and the last start is at least 5 seconds ago.
  void trigger(const char* event);
  void startRecording();
  void cleanRecording();
  // One tab per indentation level.
  std::ostream& ind();
  // Writes an indexed draw as a poly-line when recording.
  void recIndexedPrimitive(int mode, const void* vertices, int stride, int ignored,
                           const uint16_t* indices, int count);
  static const char* enum2str(int mode);

  bool recording() const { return mRecording; }

  // Made by the first device; lives for the run.
  static Recorder* me;

 private:
  std::ofstream mOut;
  bool mRecording = false;
  int mDepth = 0;
};

}  // namespace Quarn
