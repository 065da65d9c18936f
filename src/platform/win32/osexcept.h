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

  const char* what() const noexcept override { return text_.c_str(); }
  const char* message() const noexcept { return message_.c_str(); }
  int code() const noexcept { return code_; }
  // Null when the exception was raised without a source position.
  const char* file() const noexcept { return hasFile_ ? file_.c_str() : nullptr; }
  int line() const noexcept { return line_; }

 private:
  std::string message_;
  int code_;
  std::string file_;
  bool hasFile_;
  int line_;
  std::string text_;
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
