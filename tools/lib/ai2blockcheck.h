// Loads bytes as the second computer player's block of a saved game on a
// small game of three countries and a few units, and checks that a block it
// took saves, loads and saves again to the same bytes. The fuzz target and
// the tests share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Windows {
class XAI2;
}

namespace Tools {

// The player's block as Save writes it.
std::vector<uint8_t> SaveAi2Block(Windows::XAI2& ai);
// Gives the bytes to the player's Load.
void LoadAi2Block(Windows::XAI2& ai, const uint8_t* data, size_t size);

struct Ai2BlockCheck {
  bool tookPlans = false;  // the player kept plans from the bytes
  bool stable = true;      // Save -> Load -> Save gave the same bytes
};

Ai2BlockCheck CheckAi2Block(const uint8_t* data, size_t size);

}  // namespace Tools
