/*
 * Turns the batches built for each canvas into device draws or camera emissions. Screen-overlay
 * canvases are drawn straight to the device, one display at a time; screen-camera and world
 * canvases are passed batch by batch to the registered emitter. Both paths walk the canvas tree
 * the same way: a canvas is synced before its batches are read, the batches are taken in order,
 * and a placeholder batch marks where the next nested canvas goes. The paths share one global
 * depth-test property and each sets its own value, because the other may have run before it.
 */
#include "Runtime/UI/Canvas/CanvasDrawing.h"

#include <math.h>
#include <string.h>

#include "Platform/Host/HostShell.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasBatchData.h"
#include "Runtime/UI/Canvas/CanvasManager.h"

namespace UI
{
namespace
{
    // Values for the global "morva_GUIZTestMode": emission to cameras sets 4, overlay drawing sets
    // 8. The overlay setup clears the stencil but not the depth, so overlay UI must not be tested
    // against the depth that cameras left behind.
    enum { kCompareLessEqual = 4, kCompareAlways = 8 };

    // Held as instance ids, not pointers, so the material is resolved again at each request.
    InstanceID s_DefaultMaterial = kInstanceIDNone;
    InstanceID s_ETC1Material = kInstanceIDNone;
    CanvasBatchEmitter s_Emitter = nullptr;

    // Each shader needs a cache id of its own, since the id is passed by reference and stands for
    // one material. The result can be null and is handed on as it is.
    Material* CanvasMaterial(InstanceID& cache, const char* shaderName, const char* materialName)
    {
        Material* material = GetBuiltinMaterialOfShader(cache, shaderName);
        // The name is written only when it differs, so repeated requests leave the material
        // untouched.
        if (material != nullptr && strcmp(material->GetName(), materialName) != 0)
            material->SetName(materialName);
        return material;
    }

    void SetGUIZTestMode(float mode)
    {
        // Looked up once, on the first call, then reused for each later one.
        static const int32_t name = PropertyNameToIndex("morva_GUIZTestMode");
        if (GlobalShaderState* global = GetGlobalShaderState())
            global->properties.SetFloat(name, 0, mode);
    }

    // A nested canvas gets the root's matrix too, so one transform places the whole tree. Without
    // a game object or Transform on the root the result is identity.
    Matrix4x4f RootLocalToWorld(const Canvas& canvas)
    {
        const Canvas& root = canvas.GetRootCanvas();
        GameObject* go = root.GetGameObjectPtr();
        Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
        return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    }

    // [SECTION] Overlay drawing
    void SetUpOverlayDisplay(GfxDevice& device, int displayIndex)
    {
        float width = 0, height = 0;
        GetCanvasDisplaySize(displayIndex, width, height);
        // Stencil only: the color the cameras rendered stays visible beneath the UI.
        device.Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        device.SetViewport(RectInt{0, 0, (int)roundf(width), (int)roundf(height)});
        // The last two components are 1 + 1/size, so 1920 by 1080 gives about 1.00052 and 1.00093.
        device.GetBuiltinParamValues().vectors[kShaderVecScreenParams] =
            BuiltinVector{width, height, 1.0f + 1.0f / width, 1.0f + 1.0f / height};
        SetGUIZTestMode(kCompareAlways);
    }

    // Expects the matrices to be set and both buffers to be non-null. Passes form the outer loop,
    // so every sub-batch is drawn with pass 0 before pass 1 starts. A batch whose material or
    // shader is gone draws nothing.
    void DrawBatchOverlay(GfxDevice& device, const CanvasBatchData& data, const UIBatch& batch)
    {
        Material* material = PPtr<Material>::FromInstanceID(batch.materialInstanceID).Get();
        GlobalShaderState* global = GetGlobalShaderState();
        Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        if (shader == nullptr || global == nullptr)
            return;
        const int subShader = shader->GetActiveSubShaderIndex();
        const VertexStreamSource vertices = {data.vertexBuffer->GetBuffer(), data.vertexStride};
        GfxBuffer* indices = data.indexBuffer->GetBuffer();
        const int passCount = material->GetPassCount();
        for (int pass = 0; pass < passCount; ++pass)
        {
            // A result of -1 skips this pass only; the later passes are still tried.
            if (material->ApplyPass(pass, *global, subShader, 0) == -1)
                continue;
            for (int s = batch.firstSubBatch; s < batch.firstSubBatch + batch.subBatchCount; ++s)
            {
                const UISubBatch& sub = data.subBatches[s];
                // Sub-batches share the material but have separate sheets, so the properties are
                // set again before each draw. The sheet is dereferenced unchecked and must not be
                // null.
                device.SetShaderPropertiesCopied(*sub.sheet);
                device.DrawBuffers(indices, &vertices, 1, &sub.range, 1, data.vertexDeclaration, data.channelMask);
            }
        }
    }

    void DrawCanvasOverlay(GfxDevice& device, Canvas& canvas)
    {
        // Has to come before the batches are read, as the jobs may still be writing them.
        SyncBatchWork(canvas);
        const CanvasBatchData& data = canvas.GetBatchData();
        const dynamic_array<Canvas*>& nested = canvas.GetNestedCanvases();
        // Without batches there are no placeholders to give positions, so the nested canvases are
        // drawn in list order.
        if (data.batches.empty())
        {
            for (Canvas* child : nested)
                DrawCanvasOverlay(device, *child);
            return;
        }
        // Index of the nested canvas the next placeholder stands for. With batches A, placeholder,
        // B and one nested canvas N, the order is A, N, B. The nested list must therefore be in
        // the same order as the placeholders, and a nested canvas without a placeholder is not
        // drawn.
        size_t next = 0;
        for (const UIBatch& batch : data.batches)
        {
            if (batch.placeholder)
            {
                // Placeholders beyond the nested canvases draw nothing.
                if (next < nested.size())
                    DrawCanvasOverlay(device, *nested[next++]);
                continue;
            }
            // Set for each batch, not once per canvas, because a nested canvas drawn in between
            // leaves its own matrices on the device.
            device.SetProjectionMatrix(OverlayProjection(canvas));
            device.SetViewMatrix(Matrix4x4f::identity);
            device.SetWorldMatrix(Matrix4x4f::identity);
            if (data.vertexBuffer != nullptr && data.indexBuffer != nullptr)
                DrawBatchOverlay(device, data, batch);
        }
    }

    // [SECTION] Emission to cameras
    bool IsEmptyHierarchyBox(const MinMaxAABB& box)
    {
        // A box that nothing was added to keeps its inverted infinite corners. Either corner is
        // enough to call it empty, but all three axes of that corner must be infinite.
        const bool minInfinite = box.m_Min.x == INFINITY && box.m_Min.y == INFINITY && box.m_Min.z == INFINITY;
        const bool maxInfinite = box.m_Max.x == -INFINITY && box.m_Max.y == -INFINITY && box.m_Max.z == -INFINITY;
        return minInfinite || maxInfinite;
    }

    bool IsEnabledAndActive(const Camera& camera)
    {
        const GameObject* go = camera.GetGameObjectPtr();
        return camera.GetEnabled() && go != nullptr && go->IsActiveInHierarchy();
    }

    void EmitBatch(Canvas& canvas, const UIBatch& batch, const Matrix4x4f& matrix, int layer, Camera& camera,
                   uint16_t depth)
    {
        // Bounds and sorting word come from the sorting canvas, not from the canvas that owns the
        // batch. Batches below one sorting canvas thus share both, and only the depth tells their
        // order.
        Canvas& sorting = const_cast<Canvas&>(canvas.GetSortingCanvas());
        const MinMaxAABB bounds = sorting.HierarchyBounds();
        if (IsEmptyHierarchyBox(bounds))
            return;
        const CanvasBatchData& data = canvas.GetBatchData();
        CanvasBatchEmission emission;
        emission.canvas = &canvas;
        emission.camera = &camera;
        emission.vertexBuffer = data.vertexBuffer;
        emission.vertexDeclaration = data.vertexDeclaration;
        emission.vertexStride = data.vertexStride;
        emission.channelMask = data.channelMask;
        emission.indexBuffer = data.indexBuffer;
        emission.localToWorld = matrix;
        emission.depth = depth;
        // A box from (0, 0) to (100, 40) gives center (50, 20) and extent (50, 20): the extent is
        // half the size.
        emission.boundsCenter = (bounds.m_Min + bounds.m_Max) * 0.5f;
        emission.boundsExtent = (bounds.m_Max - bounds.m_Min) * 0.5f;
        emission.materialInstanceID = batch.materialInstanceID;
        emission.layer = layer;
        emission.sortingWord = CanvasSortingWord(sorting.GetSortingLayerValue(), sorting.GetStoredSortingOrder());
        // Points into the canvas's own array, and the emission is a local, so the emitter has to
        // take what it needs before it returns.
        emission.subBatches = data.subBatches.data() + batch.firstSubBatch;
        emission.subBatchCount = batch.subBatchCount;
        if (s_Emitter != nullptr)
            s_Emitter(emission);
    }

    // With framePath set, a disabled or inactive camera gets nothing; without it the camera's
    // state is ignored. The counter is shared by the whole recursion, so nested canvases continue
    // the parent's numbering.
    void EmitCanvasToCamera(Canvas& canvas, Camera& camera, uint16_t& counter, bool framePath)
    {
        // Comes before the camera check, so the canvas is synced even when the camera is then
        // skipped.
        SyncBatchWork(canvas);
        if (framePath && !IsEnabledAndActive(camera))
            return;
        const Matrix4x4f matrix = RootLocalToWorld(canvas);
        GameObject* go = canvas.GetGameObjectPtr();
        // The layer is that of this canvas's own game object, while the matrix is the root's.
        const int layer = go != nullptr ? (int)go->GetLayer() : 0;
        const CanvasBatchData& data = canvas.GetBatchData();
        const dynamic_array<Canvas*>& nested = canvas.GetNestedCanvases();
        if (data.batches.empty())
        {
            for (Canvas* child : nested)
                EmitCanvasToCamera(*child, camera, counter, framePath);
            return;
        }
        size_t next = 0;
        for (const UIBatch& batch : data.batches)
        {
            if (batch.placeholder)
            {
                if (next < nested.size())
                    EmitCanvasToCamera(*nested[next++], camera, counter, framePath);
                continue;
            }
            // Raised before use, so the first batch has depth 1. A batch that EmitBatch drops for
            // empty bounds still uses up a number; gaps are harmless, as only the rising order
            // counts.
            ++counter;
            EmitBatch(canvas, batch, matrix, layer, camera, counter);
        }
    }

    void EmitToList(Canvas& canvas, int mode, const dynamic_array<InstanceID>& cameras, uint16_t& counter)
    {
        for (InstanceID id : cameras)
        {
            // An id that no longer resolves to a camera is passed over.
            Camera* camera = PPtr<Camera>::FromInstanceID(id).Get();
            if (camera != nullptr && (mode == kRenderModeWorld || camera == canvas.GetRootCanvas().GetCamera()))
                EmitCanvasToCamera(canvas, *camera, counter, true);
        }
    }
}

// [SECTION] Default materials
Material* GetDefaultCanvasMaterial()
{
    return CanvasMaterial(s_DefaultMaterial, "UI/Default", "Default UI Material");
}

Material* GetETC1SupportedCanvasMaterial()
{
    return CanvasMaterial(s_ETC1Material, "UI/DefaultETC1", "ETC1 Supported UI Material");
}

void ForgetDefaultCanvasMaterials()
{
    // Only the ids are reset; the materials themselves are not destroyed here.
    s_DefaultMaterial = kInstanceIDNone;
    s_ETC1Material = kInstanceIDNone;
}

// [SECTION] Sync
void SyncBatchWork(Canvas& canvas)
{
    // The batch job is waited for first, and the geometry fence is read only after that.
    canvas.WaitForBatchJob();
    CanvasBatchData& data = canvas.GetBatchData();
    if (data.geometryFence != 0)
    {
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            device->SyncGeometryJob(data.geometryFence);
        // Cleared even without a device, so a second sync has no geometry job left to end.
        data.geometryFence = 0;
    }
}

// [SECTION] Overlay drawing
void GetCanvasDisplaySize(int displayIndex, float& width, float& height)
{
    // Display 0, an index out of range and a display without a reported size all fall through to
    // the screen's size.
    if (displayIndex > 0 && displayIndex < HostDisplayCount())
    {
        if (const DisplaySize* size = HostGetDisplaySize(HostGetDisplayHandle(displayIndex)))
        {
            width = (float)size->width;
            height = (float)size->height;
            return;
        }
    }
    const ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? (float)screen->GetWidth() : 0.0f;
    height = screen != nullptr ? (float)screen->GetHeight() : 0.0f;
}

Matrix4x4f OverlayProjection(const Canvas& canvas)
{
    float width = 0, height = 0;
    GetCanvasDisplaySize(canvas.GetTargetDisplay(), width, height);
    Matrix4x4f projection;
    projection.SetOrtho(0, width, 0, height, -1000, 1000);
    // The root's matrix is folded into the projection, which is why the overlay path keeps view
    // and world at identity. On a 1920 by 1080 display, the point (960, 540) after the root's
    // matrix lands in the middle.
    projection *= RootLocalToWorld(canvas);
    return projection;
}

void DrawOverlayCanvases(int displayIndex)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    CanvasManager* manager = GetCanvasManagerPtr();
    if (device == nullptr || manager == nullptr)
        return;
    // Set up on the first matching canvas, so a display without overlay canvases keeps its
    // stencil, viewport and test mode.
    bool displaySetUp = false;
    for (Canvas* canvas : manager->GetRoots())
    {
        if (canvas->GetRootTargetDisplay() != displayIndex || canvas->GetRenderMode() != kRenderModeScreenOverlay)
            continue;
        if (!displaySetUp)
        {
            SetUpOverlayDisplay(*device, displayIndex);
            displaySetUp = true;
        }
        DrawCanvasOverlay(*device, *canvas);
    }
}

// [SECTION] Emission to cameras
void SetCanvasBatchEmitter(CanvasBatchEmitter emitter)
{
    s_Emitter = emitter;
}

CanvasBatchEmitter GetCanvasBatchEmitter()
{
    return s_Emitter;
}

uint64_t CanvasSortingWord(int sortingLayerValue, int sortingOrder)
{
    // Flipping the top bit makes signed layers compare correctly as unsigned: layer -1 gives
    // 0x7FFF0000, layer 0 gives 0x80000000.
    const uint32_t layer = ((uint32_t)(uint16_t)sortingLayerValue << 16) ^ 0x80000000u;
    // The offset does the same for the order: -1 becomes 0x7FFF and 0 becomes 0x8000. Only 16 bits
    // are kept, so the ordering holds for -32768 to 32767.
    const uint32_t order = (uint16_t)((uint32_t)sortingOrder + 32768u);
    return 0xFFFFF00000000000ull | (uint64_t)(layer | order);
}

void EmitCanvasesForCameraLists(int listBits)
{
    SetGUIZTestMode(kCompareLessEqual);
    CanvasManager* manager = GetCanvasManagerPtr();
    RenderManager* renderManager = GetRenderManagerPtr();
    if (manager == nullptr || renderManager == nullptr)
        return;
    // One counter runs over all roots and both lists of this call, so depths keep rising from root
    // to root; the next call starts again at 0.
    uint16_t counter = 0;
    for (Canvas* canvas : manager->GetRoots())
    {
        const int mode = canvas->GetRenderMode();
        if (mode != kRenderModeScreenCamera && mode != kRenderModeWorld)
            continue;
        // The lists are handled inside the root loop: with both bits set, a root goes to its
        // off-screen and then its on-screen cameras before the next root begins.
        if ((listBits & kOffscreenCameraList) != 0)
            EmitToList(*canvas, mode, renderManager->GetOffscreenCameras(), counter);
        if ((listBits & kOnscreenCameraList) != 0)
            EmitToList(*canvas, mode, renderManager->GetOnscreenCameras(), counter);
    }
}

void EmitCanvasesForCamera(Camera& camera)
{
    SetGUIZTestMode(kCompareLessEqual);
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager == nullptr)
        return;
    uint16_t counter = 0;
    for (Canvas* canvas : manager->GetRoots())
    {
        const int mode = canvas->GetRenderMode();
        // A screen-camera canvas matches only the camera assigned to its root.
        if (mode == kRenderModeWorld || (mode == kRenderModeScreenCamera && canvas->GetRootCanvas().GetCamera() == &camera))
            EmitCanvasToCamera(*canvas, camera, counter, false);
    }
}
}  // namespace UI
