// The OpenGL drivers a process loads stay loaded for its life.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Quarn {

// The OpenGL drivers the process has loaded (Mesa's "*_dri.so"), by the
// names the dynamic loader knows them by, in its order. Any thread.
std::vector<std::string> loadedOpenGLDrivers();

// Opens the loaded library of that name again, without loading it, only to
// mark it never to be unloaded. Does nothing when it is not loaded.
void keepLibraryLoaded(const std::string& name);

// Marks every OpenGL driver the process has loaded so far never to be
// unloaded: calls open (keepLibraryLoaded unless a test watches) with each
// name of loadedOpenGLDrivers(), after the loader's list has been read: open
// may take the loader's locks (during the walk, that would be the opposite
// order of a dlopen on another thread). Closing the last X connection that
// uses a driver unloads it, and what the driver keeps in its own data then
// looks leaked to the leak checker; the next context would load it again.
// Called once a context exists. Any thread.
void keepOpenGLDriversLoaded(
    const std::function<void(const std::string& name)>& open = keepLibraryLoaded);

}  // namespace Quarn
