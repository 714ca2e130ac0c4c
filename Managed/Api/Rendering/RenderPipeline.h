#pragma once
// [SECTION] The render-pipeline hook (namespace MorvaEngine.Experimental.Rendering): a managed
// pipeline in place of the engine's camera rendering. RenderPipelineManager keeps the asset
// last used and the pipeline it made; the engine calls DoRenderLoop_Internal for each render
// request and CleanupRenderPipeline to drop both. A different asset destroys the old asset's
// pipelines first; a pipeline that reports itself disposed is replaced at the next request.
// Errors of the asset's and the pipeline's operations reach the engine's call. Main thread,
// during rendering.

#include "Managed/Api/Rendering/Camera.h"

namespace MorvaEngine::Experimental::Rendering
{
    // The engine's native render context of one request.
    struct ScriptableRenderContext
    {
        QUORAX_STRUCT(ScriptableRenderContext, "MorvaEngine.Experimental.Rendering", "ScriptableRenderContext")
        System::IntPtr m_Ptr;

        ScriptableRenderContext() = default;
        explicit ScriptableRenderContext(System::IntPtr ptr) : m_Ptr(ptr) {}
    };
    static_assert(sizeof(ScriptableRenderContext) == sizeof(void*));

    using CameraArray = Array<Ref<Camera>>;

    class IPipeline
    {
        QUORAX_INTERFACE(IPipeline, "MorvaEngine.Experimental.Rendering", "IPipeline")

    public:
        struct Table
        {
            bool (*get_IsDisposed)(QuoraxObject* self);
            void (*Render)(QuoraxObject* self, ScriptableRenderContext renderContext, Ref<CameraArray> cameras);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return Self<C>(self)->get_IsDisposed(); },
            [](QuoraxObject* self, ScriptableRenderContext context, Ref<CameraArray> cameras) { Self<C>(self)->Render(context, cameras); },
        };
        // True once the pipeline may no longer render.
        bool get_IsDisposed() { return QuoraxTable().get_IsDisposed(QuoraxThis()); }
        void Render(ScriptableRenderContext renderContext, Ref<CameraArray> cameras)
        {
            QuoraxTable().Render(QuoraxThis(), renderContext, cameras);
        }
    };

    class IPipelineAsset
    {
        QUORAX_INTERFACE(IPipelineAsset, "MorvaEngine.Experimental.Rendering", "IPipelineAsset")

    public:
        struct Table
        {
            void (*DestroyPipelines)(QuoraxObject* self);
            Ref<IPipeline> (*CreatePipeline)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { Self<C>(self)->DestroyPipelines(); },
            [](QuoraxObject* self) -> Ref<IPipeline> { return Self<C>(self)->CreatePipeline(); },
        };
        // Releases every pipeline the asset made.
        void DestroyPipelines() { QuoraxTable().DestroyPipelines(QuoraxThis()); }
        Ref<IPipeline> CreatePipeline() { return QuoraxTable().CreatePipeline(QuoraxThis()); }
    };

    class RenderPipelineManager final : public System::Object
    {
        QUORAX_CLASS(RenderPipelineManager, "MorvaEngine.Experimental.Rendering", "RenderPipelineManager", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        static Ref<IPipeline> get_currentPipeline() { return s_CurrentPipeline; }
        static void set_currentPipeline(Ref<IPipeline> value) { s_CurrentPipeline = value; }

        // Called by the engine by name: false when there is no asset (the engine then renders
        // itself); a null pipeline from CreatePipeline raises NullReferenceException.
        static bool DoRenderLoop_Internal(Ref<IPipelineAsset> pipe, Ref<CameraArray> cameras, System::IntPtr loopPtr);
        // Destroys the current asset's pipelines (when there is one) and forgets asset and
        // pipeline.
        static void CleanupRenderPipeline();
        // Makes the current pipeline the asset's: false for a null asset.
        static bool PreparePipeline(Ref<IPipelineAsset> pipe);

    private:
        static inline Ref<IPipelineAsset> s_CurrentPipelineAsset;
        static inline Ref<IPipeline> s_CurrentPipeline;
    };
}
