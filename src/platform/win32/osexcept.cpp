// The platform layer's exceptions: their text, and the failure to open a file.
#include "platform/win32/osexcept.h"

#include <cstring>

namespace Quarn {

osExcept::osExcept(const char* message, int code, const char* file, int line)
    : mMessage(message ? message : ""),
      mCode(code),
      mFile(file ? file : ""),
      mHasFile(file != nullptr),
      mLine(line) {
  mText = mMessage + " (" + std::to_string(mCode) + ")";
  if (mHasFile) mText += " " + mFile + ":" + std::to_string(mLine);
}

openFailure::openFailure(const char* path, int err)
    : osExcept((std::string("could not open file ") + (path ? path : "(null)") + ": " +
                std::strerror(err))
                   .c_str(),
               err) {}

}  // namespace Quarn
