// The OpenGL drivers a process loads stay loaded for its life.
#pragma once

namespace Quarn {

// Marks every OpenGL driver the process has loaded so far (a Mesa
// "*_dri.so") never to be unloaded. Closing the last X connection that uses
// a driver unloads it, and what the driver keeps in its own data then looks
// leaked to the leak checker; the next context would load it again. Called
// once a context exists. Any thread.
void keepOpenGLDriversLoaded();

}  // namespace Quarn
