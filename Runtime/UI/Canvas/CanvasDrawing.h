#pragma once
// [SECTION] Canvas drawing: how built batches reach the screen. Screen-overlay canvases are
// drawn display by display after that display's cameras (one draw per sub-batch over an
// orthographic projection of the display); screen-camera and world canvases are handed to
// the cameras that see them, one emission per batch with a 64-bit sorting word. Also the
// two default UI materials. Main thread; every read of a canvas's batches or buffers waits
// for its jobs first (SyncBatchWork).
//
//   UI::DrawOverlayCanvases(display);       // per display, after its cameras
//   UI::EmitCanvasesForCameraLists(2);      // off-screen cameras, then
//   UI::EmitCanvasesForCameraLists(1);      // on-screen cameras
//
// Sections: default materials, sync, overlay drawing, emission to cameras.

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class Camera;
class Material;
class SharedGfxBuffer;
class VertexDeclaration;

namespace UI
{
class Canvas;
struct UISubBatch;

// [SECTION] Default materials
// Made on first use on "UI/Default" / "UI/DefaultETC1" (the error shader when missing), hide
// flags 61, named "Default UI Material" / "ETC1 Supported UI Material"; the same material
// afterwards. The module's shut-down forgets them.
Material* GetDefaultCanvasMaterial();
Material* GetETC1SupportedCanvasMaterial();
void ForgetDefaultCanvasMaterials();

// [SECTION] Sync
// Waits for the canvas's batch job, then ends its geometry job.
void SyncBatchWork(Canvas& canvas);

// [SECTION] Overlay drawing
// The screen-overlay roots whose root targets the display, in root order; before the first
// of them the display's stencil is cleared, the viewport and screen parameters set and
// "morva_GUIZTestMode" is 8.
void DrawOverlayCanvases(int displayIndex);
// Orthographic over the canvas's target display (0..width, 0..height, -1000..1000) times the
// root canvas's local-to-world matrix.
Matrix4x4f OverlayProjection(const Canvas& canvas);
// The display's rendering size: a secondary display's own, else the screen's.
void GetCanvasDisplaySize(int displayIndex, float& width, float& height);

// [SECTION] Emission to cameras
enum CameraListBits
{
    kOnscreenCameraList = 1,
    kOffscreenCameraList = 2,
};

// What a camera's draw-once batch renderer is made from: one batch of one canvas. The
// pointers are the canvas's; a taker keeps references of its own to the buffers and sheets.
struct CanvasBatchEmission
{
    Canvas* canvas;
    Camera* camera;
    SharedGfxBuffer* vertexBuffer;
    VertexDeclaration* vertexDeclaration;
    uint32_t vertexStride;
    uint32_t channelMask;
    SharedGfxBuffer* indexBuffer;
    Matrix4x4f localToWorld;  // of the root canvas
    uint16_t depth;           // the emission counter
    Vector3f boundsCenter;    // the sorting canvas's hierarchy bounds, canvas space
    Vector3f boundsExtent;
    int materialInstanceID;
    int layer;
    uint64_t sortingWord;
    const UISubBatch* subBatches;
    int subBatchCount;
};
typedef void (*CanvasBatchEmitter)(const CanvasBatchEmission& emission);
// Who turns emissions into the camera's batch renderers; null (the start) drops them after
// everything up to the renderer's creation was done.
void SetCanvasBatchEmitter(CanvasBatchEmitter emitter);
CanvasBatchEmitter GetCanvasBatchEmitter();

// The sorting word of a canvas sorting on (layer value, order):
//   bits 63..44  all set
//   bits 43..32  0
//   bits 31..16  layer value, bit 31 inverted
//   bits 15..0   order + 32768
uint64_t CanvasSortingWord(int sortingLayerValue, int sortingOrder);

// "morva_GUIZTestMode" 4; every camera-mode and world root of the roots, in order, to each
// camera of the lists asked for (off-screen first) that sees it: a world canvas every one,
// a camera-mode canvas its own camera. Disabled or inactive cameras are skipped.
void EmitCanvasesForCameraLists(int listBits);
// The same for one camera rendered on request (its state is not checked).
void EmitCanvasesForCamera(Camera& camera);
}  // namespace UI
