// The ARB vertex and fragment program calls, which the OpenGL library does
// not export: looked up through SDL once. A call whose entry is missing does
// nothing.
#pragma once

#include <GL/gl.h>

namespace Quarn::arb {

void GenPrograms(GLsizei count, GLuint* names);
void BindProgram(GLenum target, GLuint name);
void ProgramString(GLenum target, GLenum format, GLsizei length, const void* text);
void ProgramEnvParameter4fv(GLenum target, GLuint index, const GLfloat* values);

}  // namespace Quarn::arb
