// The drawing benchmarks of the device (BM_Draw) and their closing ratios.
#pragma once

// Prints "ratio-dx8-draw <case> R" for list, arrays and immediate; returns
// 0 (also without a display, when it prints nothing).
int PrintDrawRatios(bool quick);
// Prints ratio-dxt1-decode (dx8_dxt.cpp).
int PrintDxtRatio(bool quick);
