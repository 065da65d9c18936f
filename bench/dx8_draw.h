// The drawing benchmarks of the device (BM_Draw) and their closing ratios.
#pragma once

// Prints "ratio-dx8-draw <case> R" for list, arrays and immediate after
// checking that the device's frame of each case matches direct OpenGL's;
// returns 1 when one does not (printing where), 0 otherwise (also without a
// display, when it prints nothing).
int PrintDrawRatios(bool quick);
// Prints ratio-dxt1-decode (dx8_dxt.cpp).
int PrintDxtRatio(bool quick);
