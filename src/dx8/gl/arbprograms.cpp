// ARB program entry points through SDL_GL_GetProcAddress.
#include "dx8/gl/arbprograms.h"

#include <GL/glext.h>
#include <SDL.h>

namespace Quarn::arb {
namespace {

// Forwards ARB program calls through function pointers that SDL supplies. The first use of a
// wrapper runs the lookup in calls(), which fetches the whole table at once; the table then stays
// fixed for the rest of the process. A wrapper whose pointer is null returns without touching its
// arguments.
struct Calls {
  PFNGLGENPROGRAMSARBPROC gen = nullptr;
  PFNGLBINDPROGRAMARBPROC bind = nullptr;
  PFNGLPROGRAMSTRINGARBPROC string = nullptr;
  PFNGLPROGRAMENVPARAMETER4FVARBPROC env = nullptr;
};

const Calls& calls() {
  // The lookup waits for the first use because SDL can only answer once the OpenGL library is
  // loaded.
  static const Calls loaded = [] {
    Calls c;
    c.gen = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(SDL_GL_GetProcAddress("glGenProgramsARB"));
    c.bind = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(SDL_GL_GetProcAddress("glBindProgramARB"));
    c.string =
        reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(SDL_GL_GetProcAddress("glProgramStringARB"));
    c.env = reinterpret_cast<PFNGLPROGRAMENVPARAMETER4FVARBPROC>(
        SDL_GL_GetProcAddress("glProgramEnvParameter4fvARB"));
    return c;
  }();
  return loaded;
}

}  // namespace

// With no entry, names is left unwritten and keeps the caller's starting values.
void GenPrograms(GLsizei count, GLuint* names) {
  if (calls().gen) calls().gen(count, names);
}

void BindProgram(GLenum target, GLuint name) {
  if (calls().bind) calls().bind(target, name);
}

void ProgramString(GLenum target, GLenum format, GLsizei length, const void* text) {
  if (calls().string) calls().string(target, format, length, text);
}

void ProgramEnvParameter4fv(GLenum target, GLuint index, const GLfloat* values) {
  if (calls().env) calls().env(target, index, values);
}

}  // namespace Quarn::arb
