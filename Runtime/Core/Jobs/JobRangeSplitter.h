#pragma once
// Splits item counts into ranges packed into blocks of a fixed item capacity, for work
// that is cut into blocks first and into jobs second. Each AddRanges call is one job:
// its ranges carry the same job index.
//
// Start a context with currentBlock -1 and placedInBlock = blockCapacity, so that the
// first item opens block 0; blocks must have room for every block the items fill.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

struct JobRangeBlock
{
    int32_t firstRange;  // index of the block's first range in the range array
    int32_t rangeCount;
};

struct JobItemRange
{
    uint64_t firstItem;
    uint64_t itemCount;
};

struct JobRangeSplitContext
{
    int64_t currentBlock;
    uint64_t placedInBlock;  // items placed in the current block
    uint64_t jobIndex;
    JobRangeBlock* blocks;
    uint64_t blockCapacity;  // items per block
};

struct JobRangesAdded
{
    size_t firstRange;
    size_t rangeCount;
};

// Appends ranges covering 0..itemCount-1, cut where blocks fill up, each with the
// context's job index; the job index then grows by one. A capacity of 0 adds nothing.
JobRangesAdded AddRanges(JobRangeSplitContext& context, uint64_t itemCount, dynamic_array<JobItemRange>& ranges,
                         dynamic_array<int32_t>& jobIndices);
// The range count up to the end of the last block that has ranges; 0 when all are empty.
int GetRangeCountUpToLastBlock(const JobRangeBlock* blocks, int blockCount);
// Takes the last range of the last block above lowestBlock that has one and answers its
// index; -1 when there is none.
int TakeRangeFromBlocks(JobRangeBlock* blocks, int blockCount, int lowestBlock);
