// The vertex handler lookup by declaration on arbitrary token arrays, which
// come from the game's shader declarations. The lookup has no length, so the
// tokens lie in a buffer of at least the lookup's token cap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dx8/d3d/vertexhandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t tokens = size / 4;
  std::vector<uint32_t> declaration(std::max<size_t>(tokens, Quarn::kMaxDeclarationTokens),
                                    0x20000000u);
  if (tokens) std::memcpy(declaration.data(), data, tokens * 4);
  const Quarn::dxVertexHandler* row = Quarn::dxVertexHandler::getEntryForDesc(declaration.data());
  if (row == &Quarn::gWireframe) return 0;
  const Quarn::dxVertexHandler* first = Quarn::dxVertexHandler::gHandlers;
  if (row < first + 15 || row >= first + 31) std::abort();
  // A found row has exactly the given tokens before the end token.
  const int count = row->tokenCount;
  if (count < 0 || static_cast<size_t>(count) >= declaration.size() ||
      declaration[count] != Quarn::kDeclarationEnd ||
      !std::equal(row->declaration, row->declaration + count, declaration.begin()))
    std::abort();
  return 0;
}
