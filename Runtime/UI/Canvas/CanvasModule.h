#pragma once
// [SECTION] The canvas module: what ties the canvas core into the frame. Started by the
// canvas class's start-up hook, stopped by its clean-up hook. Main thread.
//
// Frame order (player-loop slots and render hooks it writes):
//   slot 23   UpdateCanvasRectTransforms   screen-space roots sized to their display
//   slot 70   UpdateCanvasRectTransforms   again, after the scripts' updates
//   hook 111  PlaceCameraCanvases          camera-mode roots in front of their cameras
//   hook 112  WillRenderCanvases           managed rebuilds, then every root's update
//   hook 114  off-screen camera emission   (the player calls 114, then 113)
//   hook 113  on-screen camera emission
//   hook 115  DrawOverlayCanvases          per display, after its cameras
// A camera rendered on request runs 111 and 112 first, then the global camera hook array
// (EmitCanvasesForCamera). The device's resource-release hooks reach
// ReleaseAllCanvasBatches.

namespace UI
{
// Creates the canvas manager, writes the module's slots and hooks and joins the camera
// hook array and the device's release hooks.
void InitializeCanvasModule();
// Leaves the hooks, nulls every slot and hook it wrote, destroys the manager and forgets
// the default materials.
void ShutdownCanvasModule();

// Every loaded canvas frees its batches and buffers; each rebuilds at its next update.
void ReleaseAllCanvasBatches();
// Each root, in order, sizes its rect transform (camera-mode roots are not moved).
void UpdateCanvasRectTransforms();
// Each camera-mode root moves in front of its camera and raises what changed.
void PlaceCameraCanvases();
// The managed "SendWillRenderCanvases" (an exception is logged), then every root's update.
void WillRenderCanvases();
}  // namespace UI
