// The first computer player's tactical searches in tessarch_bench_ai.
#pragma once

namespace aibench {

// Prints "ratio-ai-fire R": the fire search over its plain reference.
void PrintTacticsRatios(bool quick);

}  // namespace aibench
