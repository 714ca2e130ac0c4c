#pragma once
// [SECTION] Canvas batching: a canvas's instructions become batches and sub-batches through
// a chain of worker jobs (gather ranges, combine, sort by overlap depth, batch), and the
// device's geometry job fills the canvas's vertex and index buffers (CanvasBatchGeometry.h).
// Started on the main thread, which reads the result after the batch fence.
//
//   UI::BatchBuildInputs inputs = {...};
//   UI::BuildBatches(canvasBatchData, inputs);

#include <stdint.h>

namespace UI
{
struct CanvasBatchData;
struct CanvasBatchScratch;
struct UIInstruction;

struct BatchBuildInputs
{
    const UIInstruction* instructions;  // null or count 0: no batches
    int instructionCount;
    uint32_t vertexTotal;
    uint32_t indexTotal;
    bool screenSpace;            // zero-area elements do not draw
    float normalizedBucketSize;  // of the overlap grid's cell, relative to the bounds
    int bucketSize;              // the smallest cell, canvas units
    int channelFlags;            // the canvas's additional shader channels
    float alpha;                 // the canvas alpha
};

// Ends the previous fill, prepares the buffers and schedules the build. The instructions
// and their geometry must stay unchanged until the batch fence is done.
void BuildBatches(CanvasBatchData& data, const BatchBuildInputs& inputs);
// Releases sheets and buffers, ends the geometry job and empties the arrays.
void ClearBatchData(CanvasBatchData& data);
// Frees the jobs' working memory (their jobs done) and nulls the pointer.
void ReleaseBatchScratch(CanvasBatchScratch*& scratch);
}  // namespace UI
