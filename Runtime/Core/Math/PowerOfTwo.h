// Whether a size is a power of two (texture sides, buffer sizes).
#pragma once

inline bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
