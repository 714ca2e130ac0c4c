#pragma once
// [SECTION] The fake engine behind the engine-object forwarders (application and bundles,
// animation and playables, audio, cameras and canvases, materials and meshes). Most of their
// internal calls are recorded (CallRecorder.h: the arguments as text, a result the test sets);
// the calls whose behaviour the managed side depends on have small working fakes here:
//   - the log hook that SetLogCallbackDefined registers in the engine's log callbacks, which
//     calls Application.CallLogCallback by name;
//   - native asynchronous operations, animation curves and gradients from static pools whose
//     releases count the thread they ran on (finalisers release them);
//   - the name hash (CRC-32 of the UTF-8 bytes) and a playable graph of nodes with versions
//     and the engine's handle check;
//   - audio clips made from code, canvas renderers' materials, materials' property sheets,
//     meshes with channels, sub-meshes and a readable flag, and the by-reference conversions
//     of cameras and canvas renderers.
// FakeEngine::Install registers them and Reset forgets their state.

#include <stdint.h>

#include <atomic>
#include <string>
#include <vector>

#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"

namespace MorvaEngine
{
    class AsyncOperation;
    namespace Experimental::Director
    {
        struct PlayableHandle;
    }
}

namespace fake_engine
{
    void InstallForwarderFakes();
    void ReinstallForwarderFake(const char* name);
    void ResetForwarderFakes();

    // [SECTION] Pooled native records released by finalisers. Counts are process-wide and
    // never reset (a finaliser may run during a later test).
    struct PoolCounts
    {
        std::atomic<int32_t> made{ 0 };
        std::atomic<int32_t> released{ 0 };
        std::atomic<int32_t> releasedOnMainThread{ 0 };
    };
    PoolCounts& AsyncOperationCounts();
    PoolCounts& AnimationCurveCounts();
    PoolCounts& GradientCounts();

    // A native asynchronous operation, as the engine would hand it to its managed object.
    struct NativeOperation
    {
        bool isDone;
        float progress;
        int32_t priority;
        bool allowSceneActivation;
    };
    // A new managed operation of class klass (AsyncOperation or a subclass) with a pooled
    // native operation; null when the pool is exhausted.
    QuoraxObject* NewOperation(const QuoraxClass* klass);
    NativeOperation* NativeOperationOf(QuoraxObject* operation);

    // The keys an AnimationCurve's Init received (count; -1 for a null array).
    int32_t CurveKeyCount(QuoraxObject* curve);

    // [SECTION] The engine's name hash: CRC-32 of the UTF-8 bytes, 0 for null.
    int32_t NameHash(const char* utf8);

    // [SECTION] Playable nodes
    struct FakeNode
    {
        int32_t version = 1;
        float speed = 1.0f;
        bool applyFootIK = false, removeStartOffset = false;
        float position[3] = {}, rotation[4] = {};
        int32_t layerCount = 0;
    };
    // A node and a handle to its current version.
    MorvaEngine::Experimental::Director::PlayableHandle MakeNode();
    // The node is deleted and its record reused: handles to it go stale.
    void ReuseNode(const MorvaEngine::Experimental::Director::PlayableHandle& handle);
    FakeNode* NodeOf(const MorvaEngine::Experimental::Director::PlayableHandle& handle);
    // A managed playable of klass holding handle in its first field.
    QuoraxObject* NewPlayable(const QuoraxClass* klass, const MorvaEngine::Experimental::Director::PlayableHandle& handle);

    // [SECTION] State the working fakes keep (reset with the engine)
    struct ForwarderState
    {
        // Scenes the fake unloads by name (others raise the engine's invalid-scene error).
        std::vector<std::string> loadedScenes;
        // The address of the handle every playable call received last.
        const void* lastHandle = nullptr;
        // AudioClip
        int32_t clipsConstructed = 0;
        bool constructReturnsNull = false;
        bool readerSetAtInit = false, positionSetAtInit = false;  // as Init_Internal saw the clip
        // Canvas renderers: the material count, the materials by index, the texture, the
        // colour (r, g, b, a; clear until set) and the geometry SetMesh copied out of its mesh
        // at once, as the engine does (Clear empties it; meshSets counts the SetMesh calls).
        struct CanvasRendererState
        {
            const NativeObject* renderer;
            int32_t materialCount;
            std::vector<QuoraxGCHandle> materials;
            QuoraxGCHandle texture;
            float color[4];
            int32_t meshSets = 0;
            std::vector<float> positions, uv0;  // three and two floats a vertex
            std::vector<uint8_t> colors;        // four bytes a vertex
            std::vector<int32_t> indices;       // the first sub-mesh
            bool cull = false;
            bool depthSet = false;              // get_absoluteDepth answers absoluteDepth, else the recorder's result
            int32_t absoluteDepth = 0;
            bool hasMoved = false;              // what get_hasMoved answers, set by tests
            bool rectClipping = false;          // EnableRectClipping until DisableRectClipping
            float clipRect[4] = {};             // x, y, width, height of the last enabling
        };
        std::vector<CanvasRendererState> canvasRenderers;
        bool blocksRaycasts = true;
        // Canvas groups: the alpha each group was last given (both calls are recorded; a
        // group never given one answers the recorder's result).
        struct CanvasGroupState
        {
            const NativeObject* group;
            float alpha;
        };
        std::vector<CanvasGroupState> canvasGroups;
        // Meshes: the array object the last channel write received.
        const QuoraxObject* lastChannelArray = nullptr;
        // Cameras: whether each conversion's result arrived zeroed.
        bool conversionResultWasZero = true;
        // Scene cameras (AddSceneCamera): once one is added, the camera list, pixel
        // rectangles, masks, clip planes, clear flags, depths, target textures, rays and ray
        // hits of the cameras listed here come from their entries (others keep the recorded
        // answers), and their renders are listed.
        struct CameraState
        {
            const NativeObject* camera = nullptr;
            QuoraxGCHandle object = kQuoraxGCHandleNone;  // the managed camera (strong)
            float pixelRect[4] = { 0.0f, 0.0f, 640.0f, 480.0f };
            int32_t eventMask = -1, cullingMask = -1, clearFlags = 1;
            float nearClip = 0.5f, farClip = 100.0f;
            float rayDirection[3] = { 0.0f, 0.0f, 1.0f };
            QuoraxGCHandle targetTexture = kQuoraxGCHandleNone;  // strong; none: renders to the screen
            QuoraxGCHandle hit3D = kQuoraxGCHandleNone, hit2D = kQuoraxGCHandleNone;  // the game objects the rays hit
            float distance3D = 0.0f;  // what the last 3D raycast received
            int32_t mask3D = 0;
            float depth = 0.0f;       // get_depth and set_depth
        };
        std::vector<CameraState> cameras;
        // Each Render of a scene camera, in call order: the camera and its target texture then.
        struct CameraRender
        {
            const NativeObject* camera = nullptr;
            const void* target = nullptr;  // the target texture's native record; null: the screen
        };
        std::vector<CameraRender> cameraRenders;
        // Bundles the fake serves (AddFakeBundle): assets by name (strong handles), and the
        // asynchronous loads made from them, pending until CompleteBundleLoads.
        struct BundleState
        {
            const void* bundle = nullptr;
            std::vector<std::pair<std::string, QuoraxGCHandle>> assets;
        };
        std::vector<BundleState> bundles;
        struct BundleLoad
        {
            QuoraxGCHandle request = kQuoraxGCHandleNone;  // the AssetBundleRequest (strong)
            QuoraxGCHandle asset = kQuoraxGCHandleNone;    // none: the bundle has no such asset
        };
        std::vector<BundleLoad> bundleLoads;
    };
    ForwarderState& Forwarders();
    // Lists camera (a managed Camera) among the scene's cameras, last in the engine's order.
    ForwarderState::CameraState& AddSceneCamera(QuoraxObject* camera);

    // [SECTION] Bundles: a bundle made here answers LoadAsset with the asset stored under the
    // name (of the asked type; null for another name) and LoadAssetAsync with a request that
    // stays pending (not done, progress 0, no asset) until CompleteBundleLoads. Other bundles
    // keep the recorded answers.
    QuoraxObject* AddFakeBundle(const char* name);
    void SetBundleAsset(QuoraxObject* bundle, const char* assetName, QuoraxObject* asset);
    int32_t PendingBundleLoads();
    void CompleteBundleLoads();

    // The log hook of SetLogCallbackDefined: times it was added to the engine's list, whether
    // it is there now, and how often CallLogCallback raised (the engine logs and goes on).
    // Each call of the hook is recorded under this name with (log type, on-main-thread).
    inline constexpr const char* kCallLogCallbackRecord = "MorvaEngine.Application::CallLogCallback";
    int32_t LogHookRegistrations();
    bool LogHookRegistered();
    int32_t LogHookExceptions();

    // The materials a canvas renderer holds (weak view: objects or null).
    int32_t CanvasMaterialCount(QuoraxObject* renderer);
    QuoraxObject* CanvasMaterial(QuoraxObject* renderer, int32_t index);
    QuoraxObject* CanvasTexture(QuoraxObject* renderer);
    void SetCanvasMaterialCount(QuoraxObject* renderer, int32_t count);
    const ForwarderState::CanvasRendererState& CanvasRendererOf(QuoraxObject* renderer);
    void SetCanvasHasMoved(QuoraxObject* renderer, bool moved);
    // The depth the canvas would give the renderer (its own answer in place of the recorder's).
    void SetCanvasAbsoluteDepth(QuoraxObject* renderer, int32_t depth);

    // [SECTION] Meshes
    struct NativeMesh : NativeObject
    {
        bool readable = true;
        int32_t vertexCount = 0;
        // Channel data as floats per channel (absent: empty and not present).
        bool present[8] = {};
        std::vector<float> channels[8];
        std::vector<std::vector<int32_t>> subMeshes = std::vector<std::vector<int32_t>>(1);  // the engine starts with one
    };
    NativeMesh* NativeMeshOf(QuoraxObject* mesh);
    QuoraxObject* NewMesh(const char* name);

    // [SECTION] Materials: a property sheet by ID (floats, colours, textures).
    struct NativeMaterial : NativeObject
    {
        struct Property
        {
            int32_t id;
            float value[4];
            QuoraxGCHandle texture = kQuoraxGCHandleNone;
        };
        std::vector<Property> properties;
        QuoraxGCHandle shader = kQuoraxGCHandleNone;
        ~NativeMaterial() override;
    };
    NativeMaterial* NativeMaterialOf(QuoraxObject* material);

    // A plain engine object of klass (a shader, a texture, a clip).
    QuoraxObject* NewEngineObject(const QuoraxClass* klass, const char* name);
}
