// A vertex shader of the emulation: the text of an ARB vertex program, its
// program index, and the vertex handler row of its declaration. The program
// is loaded once into each render target's context, under the index plus
// the target's offset; a text holding " DISABLED " is loaded but never
// enabled.
#pragma once

#include <cstdint>
#include <string>

#include "dx8/d3d/vertexhandler.h"

namespace Quarn {

class DXVertexShaderImp {
 public:
  // Program indices are 1..kMaxIndex: below the 19 names each surface
  // reserves, so index + offset never reaches another surface's block.
  static constexpr uint32_t kMaxIndex = 18;

  // The handler row of the declaration; throws osExcept "Cannot find render
  // piece" (-1) when no row has it.
  void setDesc(const uint32_t* declaration);
  // Copies the text, takes the next program index of the device's counter
  // lastIndex (each device numbers its shaders from 1) and loads the program
  // into the current context; throws osExcept for a null text, when the
  // device's indices are used up, or when OpenGL rejects the program (with
  // its error code). Vertex programs are enabled afterwards only if they
  // were before.
  void loadProgramFromString(const char* text, uint32_t& lastIndex);

  const std::string& program() const { return mProgram; }
  uint32_t programIndex() const { return mIndex; }
  dxVertexHandler* handler() const { return mHandler; }
  bool disabled() const { return mDisabled != 0; }

 private:
  std::string mProgram;
  uint32_t mIndex = 0;
  dxVertexHandler* mHandler = nullptr;
  int mDisabled = 0;
};

}  // namespace Quarn
