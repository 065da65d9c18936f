// Result codes of the DirectX emulation and the exception boundary of its
// interface methods.
//
// Inside the emulation failures are thrown (Quarn::osExcept or another
// standard exception); they never cross an interface method. A method that
// can fail wraps its body in dxBoundary, which logs the exception through the
// source file's logger with the tag "ERROR" and returns kDxFail.
#pragma once

#include <exception>
#include <utility>

#include "platform/base/logging.h"
#include "platform/win32/osexcept.h"
#include "platform/win32/wintypes.h"

namespace Quarn {

// The emulation's one general failure code (FFFFF81C).
constexpr Windows::HRESULT kDxFail = -2020;

// Runs body (which returns an HRESULT); a standard exception becomes a log
// line and kDxFail. onFailure runs first, to undo half-made work.
template <class Body, class OnFailure>
Windows::HRESULT dxBoundary(Logging& logger, Body&& body, OnFailure&& onFailure) {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& e) {
    onFailure();
    logger.ensureSetup();
    if (logger.errorOn()) logger.message("ERROR", e);
    return kDxFail;
  }
}

template <class Body>
Windows::HRESULT dxBoundary(Logging& logger, Body&& body) {
  return dxBoundary(logger, std::forward<Body>(body), [] {});
}

}  // namespace Quarn

// Throws Quarn::osExcept with the message, the code and this source position.
#define QN_THROW(message, code) \
  throw Quarn::osExcept((message), (code), Quarn::sourceFileBaseName(__FILE__), __LINE__)

namespace Windows {

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);

}  // namespace Windows
