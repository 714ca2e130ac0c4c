/*
 * Keeps one static table of shader property indices and hands it out by const reference. Start-up
 * fills the table through the registrar; a getter call that finds the flag clear fills it too, so
 * both routes end in the same Resolve. Clean-up clears only the flag and leaves the old numbers in
 * place, which makes the next getter call look up the names again.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopPropertyNames.h"

#include "Runtime/Camera/RenderLoops/LegacyDeferredRenderLoop.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"

namespace
{
    RenderLoopPropertyNames s_Names = {};
    // True only while s_Names matches the current property-name table; the getter tests this flag
    // and not the indices themselves.
    bool s_Resolved = false;

    // Overwrites each index unconditionally, so running it again after a clean-up leaves no old
    // value behind.
    void Resolve()
    {
        RenderLoopPropertyNames& n = s_Names;
        n.lightPos = PropertyNameToIndex("_LightPos");
        n.lightDir = PropertyNameToIndex("_LightDir");
        n.lightColor = PropertyNameToIndex("_LightColor");
        n.lightTexture0 = PropertyNameToIndex("_LightTexture0");
        n.lightBuffer = PropertyNameToIndex("_LightBuffer");
        n.lightAsQuad = PropertyNameToIndex("_LightAsQuad");
        n.stencilNonBackground = PropertyNameToIndex("_StencilNonBackground");
        n.shadowMapTexture = PropertyNameToIndex("_ShadowMapTexture");
        n.cameraDepthTexture = PropertyNameToIndex("_CameraDepthTexture");
        n.cameraNormalsTexture = PropertyNameToIndex("_CameraNormalsTexture");
        n.lastCameraDepthTexture = PropertyNameToIndex("_LastCameraDepthTexture");
        n.lastCameraNormalsTexture = PropertyNameToIndex("_LastCameraNormalsTexture");
        n.cameraReflectionsTexture = PropertyNameToIndex("_CameraReflectionsTexture");
        static const char* const kGBuffer[5] = {"_CameraGBufferTexture0", "_CameraGBufferTexture1",
                                                "_CameraGBufferTexture2", "_CameraGBufferTexture3",
                                                "_CameraGBufferTexture4"};
        // Element i receives the name ending in digit i, so callers can index the array directly
        // by G-buffer texture number.
        for (int i = 0; i < 5; ++i)
            n.cameraGBufferTexture[i] = PropertyNameToIndex(kGBuffer[i]);
        n.srcBlend = PropertyNameToIndex("_SrcBlend");
        n.dstBlend = PropertyNameToIndex("_DstBlend");
        n.hasLastPositionData = PropertyNameToIndex("_HasLastPositionData");
        n.forceNoMotion = PropertyNameToIndex("_ForceNoMotion");
        n.previousM = PropertyNameToIndex("_PreviousM");
        n.previousVP = PropertyNameToIndex("_PreviousVP");
        n.nonJitteredVP = PropertyNameToIndex("_NonJitteredVP");
        n.motionVectorDepthBias = PropertyNameToIndex("_MotionVectorDepthBias");
        n.cameraMotionVectorsTexture = PropertyNameToIndex("_CameraMotionVectorsTexture");
        n.lightTextureB0 = PropertyNameToIndex("_LightTextureB0");
        // Set last, once the whole table is filled.
        s_Resolved = true;
    }

    void Initialize(void*) { Resolve(); }
    void Cleanup(void*)
    {
        ForgetLegacyDeferredMaterial();
        // The indices belong to the name table of this run; without this reset a later start in
        // the same process could hand out old ones.
        s_Resolved = false;
    }
    // After the property-name table (order 0).
    InitializeAndCleanupRegistrar s_RenderLoopPropertyNamesRegistrar(&Initialize, &Cleanup, 1);
}

const RenderLoopPropertyNames& GetRenderLoopPropertyNames()
{
    if (!s_Resolved)
        Resolve();
    return s_Names;
}
