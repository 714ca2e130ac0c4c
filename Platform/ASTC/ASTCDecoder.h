#pragma once
// ASTC decoding (low dynamic range profile, 2D footprints 4, 5, 6, 8, 10 and 12) into
// RGBA32. One decompress-only codec context per footprint, made on first use; each decode
// holds its context's lock, since a one-thread context is not re-entrant.

#include <stddef.h>
#include <stdint.h>

// Decodes width x height from `source` (sourceBytes available) and copies
// min(height, dstHeight) rows of min(width, dstWidth) pixels into `destination`
// (dstWidth x 4 bytes a row). False, destination untouched, for an unknown footprint,
// too little source data or a codec failure.
bool DecompressASTC(int blockSize, int width, int height, const uint8_t* source, size_t sourceBytes, int dstWidth,
                    int dstHeight, uint8_t* destination);

// Frees the codec contexts (the engine's clean-up does, so that the codec's memory goes with
// the module); a later decode makes its context again.
void ReleaseASTCContexts();
// How many codec contexts were made (tests: concurrent first uses make each once).
int GetASTCContextCreationCount();
