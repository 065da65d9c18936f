// Vertex shaders: ARB vertex programs with their vertex declaration.
#define GL_GLEXT_PROTOTYPES 1
#include "dx8/d3d/vertexshader.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cerrno>

#include "dx8/core/dxerror.h"
#include "dx8/gl/arbprograms.h"
#include "dx8/gl/glerrors.h"

namespace Quarn {

// Resolves a vertex declaration to its handler row and loads an ARB vertex program under the next
// index of a counter the caller owns. The two steps do not depend on each other: one fills only
// the handler, the other the text, index and disabled flag.
void DXVertexShaderImp::setDesc(const uint32_t* declaration) {
  dxVertexHandler* row = declaration ? dxVertexHandler::getEntryForDesc(declaration) : nullptr;
  if (!row || row == &gWireframe) QN_THROW("Cannot find render piece", -1);
  mHandler = row;
}

void DXVertexShaderImp::loadProgramFromString(const char* text, uint32_t& lastIndex) {
  mProgram.clear();
  if (!text) QN_THROW("no program", errno);
  mProgram = text;
  // Tested before the counter moves: 17 still passes and gives index 18, while 18 throws and stays
  // 18.
  if (lastIndex >= kMaxIndex) QN_THROW("too many vertex programs", static_cast<int>(lastIndex));
  QN_GL_ERRORS("pre-glProgramStringARB");
  const bool wasOn = glIsEnabled(GL_VERTEX_PROGRAM_ARB) == GL_TRUE;
  glEnable(GL_VERTEX_PROGRAM_ARB);
  mIndex = ++lastIndex;
  arb::BindProgram(GL_VERTEX_PROGRAM_ARB, mIndex);
  arb::ProgramString(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                     static_cast<GLsizei>(mProgram.size()), mProgram.data());
  GLenum error = QN_GL_ERRORS("glProgramStringARB");
  // A rejected program raises only GL_INVALID_OPERATION, which the error
  // check lets pass alone: the error position tells.
  GLint position = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  if (error == 0 && position != -1) error = GL_INVALID_OPERATION;
  // Restored before the throw below, so a rejected program also leaves the enable state as it was
  // found.
  if (!wasOn) glDisable(GL_VERTEX_PROGRAM_ARB);
  if (error != 0) QN_THROW("program compile fail", static_cast<int>(error));
  mDisabled = mProgram.find(" DISABLED ") != std::string::npos ? 1 : 0;
}

}  // namespace Quarn
