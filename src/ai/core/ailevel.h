// The first opponent's skill level, read by its searches and set by its turn.
#pragma once

namespace Windows {

// Skill level 1..3 of the current turn; 0 before the first.
extern int ailevel;

}  // namespace Windows
