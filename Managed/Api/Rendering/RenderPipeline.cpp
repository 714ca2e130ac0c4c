/*
 * Routes a render request to the pipeline of the asset the engine passes in. DoRenderLoop_Internal
 * first lets PreparePipeline settle the two shared statics, then renders through whatever pipeline
 * they hold. The pipeline is kept between requests, so CreatePipeline runs only when none is held
 * or the held one reports itself disposed.
 */
#include "Managed/Api/Rendering/RenderPipeline.h"

namespace MorvaEngine::Experimental::Rendering
{
    bool RenderPipelineManager::DoRenderLoop_Internal(Ref<IPipelineAsset> pipe, Ref<CameraArray> cameras, System::IntPtr loopPtr)
    {
        if (!PreparePipeline(pipe))
            return false;
        s_CurrentPipeline->Render(ScriptableRenderContext(loopPtr), cameras);
        return true;
    }

    void RenderPipelineManager::CleanupRenderPipeline()
    {
        // The asset must still be held at this point, since its pipelines are destroyed through
        // it; an exception here leaves both statics as they were.
        if (s_CurrentPipelineAsset.Get() != nullptr)
            s_CurrentPipelineAsset->DestroyPipelines();
        s_CurrentPipelineAsset = nullptr;
        s_CurrentPipeline = nullptr;
    }

    bool RenderPipelineManager::PreparePipeline(Ref<IPipelineAsset> pipe)
    {
        // Null counts as a different asset too: with an asset held, a null request destroys that
        // asset's pipelines, clears both statics and returns false below.
        if (!ReferenceEquals(pipe, s_CurrentPipelineAsset))
        {
            if (s_CurrentPipelineAsset.Get() != nullptr)
                CleanupRenderPipeline();
            s_CurrentPipelineAsset = pipe;
        }
        if (s_CurrentPipelineAsset.Get() == nullptr)
            return false;
        if (s_CurrentPipeline.Get() != nullptr && !s_CurrentPipeline->get_IsDisposed())
            return true;
        s_CurrentPipeline = s_CurrentPipelineAsset->CreatePipeline();
        return true;
    }
}

using namespace MorvaEngine::Experimental::Rendering;

QUORAX_REGISTER(ScriptableRenderContext, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(System::IntPtr);
}

QUORAX_REGISTER(IPipeline, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_IsDisposed);
    QUORAX_METHOD(Render);
}

QUORAX_REGISTER(IPipelineAsset, MorvaEngine::kImage)
{
    QUORAX_METHOD(DestroyPipelines);
    QUORAX_METHOD(CreatePipeline);
}

QUORAX_REGISTER(RenderPipelineManager, MorvaEngine::kImage)
{
    QUORAX_FIELD(s_CurrentPipelineAsset, QUORAX_PRIVATE);
    QUORAX_FIELD(s_CurrentPipeline, QUORAX_PRIVATE);
    QUORAX_METHOD(get_currentPipeline);
    QUORAX_METHOD(set_currentPipeline, QUORAX_PRIVATE);
    QUORAX_METHOD(DoRenderLoop_Internal, QUORAX_PRIVATE);
    QUORAX_METHOD(CleanupRenderPipeline, QUORAX_PRIVATE);
    QUORAX_METHOD(PreparePipeline, QUORAX_PRIVATE);
}
