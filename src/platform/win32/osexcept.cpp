#include "platform/win32/osexcept.h"

#include <cstring>

namespace Quarn {

osExcept::osExcept(const char* message, int code, const char* file, int line)
    : message_(message ? message : ""),
      code_(code),
      file_(file ? file : ""),
      hasFile_(file != nullptr),
      line_(line) {
  text_ = message_ + " (" + std::to_string(code_) + ")";
  if (hasFile_) text_ += " " + file_ + ":" + std::to_string(line_);
}

openFailure::openFailure(const char* path, int err)
    : osExcept((std::string("could not open file ") + (path ? path : "(null)") + ": " +
                std::strerror(err))
                   .c_str(),
               err) {}

}  // namespace Quarn
