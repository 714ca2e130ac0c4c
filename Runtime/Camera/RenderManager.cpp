#include "Runtime/Camera/RenderManager.h"

namespace
{
    constinit RenderManager s_RenderManager;
}

RenderManager& GetRenderManager()
{
    return s_RenderManager;
}

void RenderManager::RecordPreviousMatrices()
{
    ++m_CallCounts[kRecordPreviousMatrices];
}

void RenderManager::RenderOffscreenCameras()
{
    ++m_CallCounts[kRenderOffscreenCameras];
}

void RenderManager::RenderOnscreenCameras(int display)
{
    ++m_CallCounts[kRenderOnscreenCameras];
    m_LastOnscreenDisplay = display;
}

void RenderManager::UpdateCamerasWithoutRendering()
{
    ++m_CallCounts[kUpdateCamerasWithoutRendering];
}

void RenderManager::UpdateRenderersBeforeRendering()
{
    ++m_CallCounts[kUpdateRenderersBeforeRendering];
}

void RenderManager::RendererSceneFrameUpdate()
{
    ++m_CallCounts[kRendererSceneFrameUpdate];
}

void RenderManager::RendererSceneEndOfFrame()
{
    ++m_CallCounts[kRendererSceneEndOfFrame];
}

void RenderManager::SetupStereoCamera()
{
    ++m_CallCounts[kSetupStereoCamera];
}

void RenderManager::ReleaseShadowResources()
{
    ++m_CallCounts[kReleaseShadowResources];
}

void RenderManager::ResetCamerasRenderingInto(void*, void*)
{
    ++m_CallCounts[kResetCamerasRenderingInto];
}

void RenderManager::RefreshCameraAspects()
{
    ++m_CallCounts[kRefreshCameraAspects];
}

int RenderManager::GetCallCount(Operation operation) const
{
    return (unsigned)operation < (unsigned)kOperationCount ? m_CallCounts[operation] : 0;
}

void RenderManager::ResetCallCounts()
{
    for (int& count : m_CallCounts)
        count = 0;
    m_LastOnscreenDisplay = -1;
}
