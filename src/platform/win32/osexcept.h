// Exceptions of the platform layer.
#pragma once

#include <exception>
#include <string>

namespace Quarn {

// A platform failure: message, error code and, optionally, where it was raised.
// what() reads "message (code)" followed by " file:line" when a file is given.
class osExcept : public std::exception {
 public:
  osExcept(const char* message, int code, const char* file = nullptr, int line = 0);

  const char* what() const noexcept override { return mText.c_str(); }
  const char* message() const noexcept { return mMessage.c_str(); }
  int code() const noexcept { return mCode; }
  // Null when the exception was raised without a source position.
  const char* file() const noexcept { return mHasFile ? mFile.c_str() : nullptr; }
  int line() const noexcept { return mLine; }

 private:
  std::string mMessage;
  int mCode;
  std::string mFile;
  bool mHasFile;
  int mLine;
  std::string mText;
};

// Errors of the platform streams.
class notSupported : public osExcept {
 public:
  notSupported() : osExcept("operation not supported by this stream", 0) {}
};

class noStream : public osExcept {
 public:
  noStream() : osExcept("no file or inner stream", 0) {}
};

class openFailure : public osExcept {
 public:
  openFailure() : osExcept("could not open file", 0) {}
  explicit openFailure(const char* path, int err);
};

class outOfMemory : public osExcept {
 public:
  outOfMemory() : osExcept("out of memory", 0) {}
};

}  // namespace Quarn
