#pragma once
// [SECTION] The per-frame canvas update: the instruction list rebuilt from the transform
// hierarchy when it is hierarchy-dirty, the dirty renderers copied in, and the batches
// rebuilt when the list is batch-dirty. Main thread.
//
//   UI::UpdateCanvas(*root, true);  // every root each frame; nested canvases follow

namespace UI
{
class Canvas;

// The overlap grid's smallest cell in canvas units: 120 without a rect transform, else the
// larger side of the size delta times the root's normalized bucket size (0.1 when 0), at
// least 1.
int BucketSize(const Canvas& canvas);

// Only when the list is hierarchy-dirty: one instruction per active renderer (and pop
// instruction) in hierarchy order, one placeholder per nested canvas with renderers, the
// nested canvases re-sorted and the absolute depths renumbered; the list is left
// batch-dirty.
void RebuildInstructionList(Canvas& canvas);

// Numbers the main handles of start's list and of its nested canvases' lists in drawing
// order, each nested canvas at its placeholder's position.
void AssignAbsoluteDepths(Canvas& start);

// Waits for the canvas's batch job, sizes its rect transform (updateRect), rebuilds and
// syncs its instructions, rebuilds its batches when they are dirty, then does the same for
// each nested canvas.
void UpdateCanvas(Canvas& canvas, bool updateRect);
}  // namespace UI
