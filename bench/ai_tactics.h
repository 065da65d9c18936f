// The first computer player's tactical searches in tessarch_bench_ai.
#pragma once

namespace aibench {

// Prints "ratio-ai-fire R": the fire search over its plain reference.
void PrintTacticsRatios(bool quick);
// Plays the 20-turn game of two first computer players on the 100 x 60 map
// (2 turns when quick) and prints "aivsai-20 seconds S peak-rss-mb M".
void PrintAiVsAi(bool quick);
// Plays the series on twinisles (two games when quick, one of two turns in
// a smoke run) and prints "aiseries-games-per-min G".
void PrintAiSeries(bool quick);

}  // namespace aibench
