// [SECTION] Camera rendering: the standalone render, the render of a culled camera, setup
// with the built-in camera values, clearing, the depth textures, the copy of a stack's final
// target into its intermediate and the clean-up.
// Index: [SECTION] Perform functions, Render, Setup, Clear, Depth textures, Clean-up.
#include <math.h>
#include <stdio.h>

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraDrawing.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/ImageEffects.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Halos.h"
#include "Runtime/Camera/LensFlares.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/LightmapBindings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Mesh/Renderers/ScriptableRenderContext.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/BillboardCameraParams.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/ClearRenderTarget.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    constinit Camera::RenderScriptHook s_PreRenderScriptHook = nullptr;
    constinit Camera::RenderScriptHook s_PostRenderScriptHook = nullptr;
    constinit Camera::RenderScriptHook s_PostRenderStepHook = nullptr;

    enum CameraEvent
    {
        kEventBeforeDepthTexture = 0,
        kEventAfterDepthTexture = 1,
        kEventBeforeDepthNormalsTexture = 2,
        kEventAfterDepthNormalsTexture = 3,
        kEventAfterEverything = 20,
    };

    class DefaultPerformRender : public CameraPerformRenderFunction
    {
    public:
        void Render(Camera* camera, int renderingPath, CullResults* results) override
        {
            if (camera != nullptr && results != nullptr && camera->GetRenderLoop() != nullptr)
                DoRenderLoop(*camera->GetRenderLoop(), renderingPath, *results, &camera->GetShadowMapCache(), false);
        }
    };
    DefaultPerformRender s_DefaultPerformRender;

    class DefaultPerformEyeRender : public CameraPerformEyeRenderFunction
    {
    public:
        void Render(Camera* camera, CullResults* results, ShaderPassContext& context) override
        {
            if (camera != nullptr && results != nullptr)
                camera->Render(*results, context, nullptr, kCameraRenderSetTargets,
                               &Camera::GetDefaultPerformRenderFunction());
        }
    };
    DefaultPerformEyeRender s_DefaultPerformEyeRender;

    // The eye's matrices as the camera's own, for culling and rendering that eye.
    void UseEyeMatrices(Camera& camera, int eye)
    {
        camera.SetWorldToCameraMatrix(camera.GetStereoViewMatrix(eye));
        camera.SetProjectionMatrix(camera.GetStereoProjectionMatrix(eye));
    }

    void SendToGameObject(Camera& camera, const EngineMessage& message)
    {
        if (GameObject* go = camera.GetGameObjectPtr())
            go->SendMessageToComponents(message);
    }

    int Keyword(const char* name)
    {
        return GetOrCreateKeyword(name);
    }

    BuiltinVector Vec(float x, float y, float z, float w) { return BuiltinVector{x, y, z, w}; }

    int DepthTextureName()
    {
        static const int name = PropertyNameToIndex("_CameraDepthTexture");
        return name;
    }
    int DepthNormalsTextureName()
    {
        static const int name = PropertyNameToIndex("_CameraDepthNormalsTexture");
        return name;
    }

    // The depth-normals pass's shader; null while the feature is off or its shader is missing.
    Shader* DepthNormalsShader()
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        if (settings == nullptr)
            return nullptr;
        const BuiltinShaderSettings& depthNormals = settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals);
        return depthNormals.m_Mode != 0 ? depthNormals.m_Shader.Get() : nullptr;
    }

    CameraRenderState::GlobalTexture SaveGlobalTexture(const ShaderPropertySheet& sheet, int name)
    {
        const TexturePropertyValue* value = sheet.FindTextureValue(name);
        if (value == nullptr)
            return {0, kTexPropDim2D, 0};
        return {value->textureID, value->assignedDimension, value->extraValue};
    }

    void RestoreGlobalTexture(ShaderPropertySheet& sheet, int name, const CameraRenderState::GlobalTexture& saved)
    {
        // A property the render made is emptied rather than left pointing at a released texture.
        if (saved.textureID != 0 || sheet.FindTextureValue(name) != nullptr)
            sheet.SetTextureID(name, saved.textureID, saved.dimension, saved.extra);
    }

    struct DepthTexturePass
    {
        const char* name;
        ColorRGBAf clearColor;
        int beforeEvent;
        int afterEvent;
        int globalTexture;      // the pass's global texture property
        int lastGlobalTexture;  // and the one that keeps the last camera's
    };

    // draw: the pass over the scene into the texture, made current and set up for.
    template<class Draw>
    void RenderDepthPassTexture(Camera& camera, RenderTexture* texture, const DepthTexturePass& pass,
                                ShaderPassContext& context, const CameraRenderingParams& params, Draw draw)
    {
        if (texture == nullptr)
            return;
        texture->SetName(pass.name);
        texture->SetFilterMode(0);
        RenderTexture::SetActive(texture);
        ClearRenderTarget(7, pass.clearColor, 1.0f, 0, context);
        camera.SetupRender(context, params, 0);
        camera.FireEvent(pass.beforeEvent);
        draw();
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            device->SetInvertCulling(false);
        context.properties.SetTexture(pass.globalTexture, texture);
        context.properties.SetTexture(pass.lastGlobalTexture, texture);
        camera.FireEvent(pass.afterEvent);
    }

    // The first camera of a stack rendering through an intermediate target that clears only
    // depth, or nothing, draws over what the stack's final target holds: that is copied into
    // its current target first.
    void CopyFinalTargetIntoIntermediate(Camera& camera, const CameraStackRenderingState& stack,
                                         ShaderPassContext& context, GfxDevice& device)
    {
        RenderTexture* final = stack.GetFinalTarget();
        RenderTexture* target = camera.GetCurrentTargetTexture();
        if (target == nullptr || target == final)
            return;
        RectInt rect = RectfToRectInt(camera.GetPixelRect(true));
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (final != nullptr && !caps.renderTexturesNeedNoFlip)
            rect.y = final->GetHeight() - (rect.y + rect.height);

        RenderTexture* copyTarget = target;
        RenderBufferManager* pool = GetRenderBufferManagerPtr();
        const bool temporary = final == nullptr || final->GetAntiAliasing() != target->GetAntiAliasing();
        if (temporary)
        {
            if (pool == nullptr)
                return;
            const int samples = final != nullptr ? final->GetAntiAliasing() : 1;
            copyTarget = pool->GetTempBuffer(rect.width, rect.height, 0, target->GetColorFormat(), 0, 0, 0, samples);
            if (copyTarget == nullptr)
                return;
            copyTarget->Create();
        }
        else
            target->Create();

        RenderTexture* previous = RenderTexture::GetActive();
        RenderTexture::SetActive(final);
        device.GrabIntoRenderTexture(copyTarget->GetColorSurface(), copyTarget->GetDepthSurface(), rect.x, rect.y,
                                     std::min(rect.width, copyTarget->GetWidth()),
                                     std::min(rect.height, copyTarget->GetHeight()));
        if (temporary)
        {
            copyTarget->SetTexelSizeFlip(true);
            Camera::BlitCopy(context, copyTarget, target, 0, false);
            pool->ReleaseTempBuffer(copyTarget);
        }
        ImageEffects::MarkMultisampled(previous);
        RenderTexture::SetActive(previous);
    }

    // The built-in camera values of setup.
    void SetCameraShaderValues(Camera& camera, ShaderPassContext& context, const CameraRenderingParams& params,
                               GfxDevice& device)
    {
        SetShaderTimeValues(-1.0f);
        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        values.GetVector(kShaderVecWorldSpaceCameraPos) = Vec(params.position.x, params.position.y, params.position.z, 0);

        Matrix4x4f worldToCamera = Matrix4x4f::identity;
        worldToCamera.Get(2, 2) = -1.0f;
        worldToCamera *= params.worldToCamera;
        values.GetMatrix(kShaderMatWorldToCamera) = worldToCamera;
        Matrix4x4f cameraToWorld;
        Matrix4x4f::InvertGeneral3D(worldToCamera, cameraToWorld);
        values.GetMatrix(kShaderMatCameraToWorld) = cameraToWorld;
        Matrix4x4f reflection = worldToCamera;
        reflection.Scale(Vector3f(1, -1, 1));
        static const int kReflection = PropertyNameToIndex("_Reflection");
        context.properties.SetMatrix(kReflection, reflection.GetPtr(), 0);

        Vector4f planes[6];
        ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
        for (int i = 0; i < 6; ++i)
            values.vectors[kShaderVecCameraWorldClipPlanes0 + i] = Vec(planes[i].x, planes[i].y, planes[i].z, planes[i].w);

        const float nearPlane = camera.GetProjectionNear();
        const float farPlane = camera.GetProjectionFar();
        const float flip = device.GetInvertProjectionMatrix() ? -1.0f : 1.0f;
        values.GetVector(kShaderVecProjectionParams) =
            Vec(flip, nearPlane, farPlane, farPlane != 0.0f ? 1.0f / farPlane : 1.0f);

        const Rectf pixels = camera.GetPixelRect(true);
        const float w = pixels.width, h = pixels.height;
        values.GetVector(kShaderVecScreenParams) =
            Vec(w, h, 1.0f + (w != 0.0f ? 1.0f / w : 1.0f), 1.0f + (h != 0.0f ? 1.0f / h : 1.0f));

        const float ratio = nearPlane != 0.0f ? farPlane / nearPlane : 1.0f;
        const float invFar = farPlane != 0.0f ? 1.0f / farPlane : 1.0f;
        const float x = 1.0f - ratio, y = ratio;
        values.GetVector(kShaderVecZBufferParams) = GetGraphicsCaps().usesReverseZ
                                                        ? Vec(-x, x + y, -x * invFar, (x + y) * invFar)
                                                        : Vec(x, y, x * invFar, y * invFar);

        const Matrix4x4f& p = params.projection;
        const bool ortho = p.Get(3, 0) == 0.0f && p.Get(3, 1) == 0.0f && p.Get(3, 2) == 0.0f && p.Get(3, 3) == 1.0f;
        const float size = camera.GetOrthographicSize();
        values.GetVector(kShaderVecOrthoParams) = Vec(size * camera.GetAspect(), size, 0.0f, ortho ? 1.0f : 0.0f);
        values.GetMatrix(kShaderMatCameraProjection) = p;
        Matrix4x4f inverse;
        Matrix4x4f::InvertFull(p, inverse);
        values.GetMatrix(kShaderMatCameraInvProjection) = inverse;

        const QualitySettings* quality = GetQualitySettingsPtr();
        const bool faceCameraPosition = quality != nullptr && quality->GetCurrent().billboardsFaceCameraPosition;
        SetBillboardCameraParams(context.keywords, values, faceCameraPosition, params.worldToCamera, params.position);
    }
}

// [SECTION] Perform functions
CameraPerformRenderFunction& Camera::GetDefaultPerformRenderFunction()
{
    return s_DefaultPerformRender;
}

CameraPerformEyeRenderFunction& Camera::GetDefaultPerformEyeRenderFunction()
{
    return s_DefaultPerformEyeRender;
}

void Camera::SetRenderScriptHooks(RenderScriptHook preRender, RenderScriptHook postRender)
{
    s_PreRenderScriptHook = preRender;
    s_PostRenderScriptHook = postRender;
}

void Camera::SetPostRenderStepHook(RenderScriptHook hook) { s_PostRenderStepHook = hook; }

Camera::RenderScriptHook Camera::GetPostRenderStepHook() { return s_PostRenderStepHook; }

void Camera::FireEvent(int eventType)
{
    if (ShaderPassContext* context = GetGlobalShaderState())
        ExecuteCommandBuffers(eventType, *context);
    InvokeRenderEventCallbacks(eventType);
}

RenderTexture* Camera::RenderImageFilters(bool opaqueOnly)
{
    if (m_RenderLoop == nullptr)
        return m_CurrentTargetTexture;
    const ImageFilters& filters = RenderLoop::GetImageFilters(*m_RenderLoop);
    const dynamic_array<ImageFilter>& list = opaqueOnly ? filters.afterOpaque : filters.afterEverything;
    ShaderPassContext* context = GetGlobalShaderState();
    // Without filters the frame stays where it is, but for the end of the frame: a stack's
    // last camera still copies its intermediate into the final target (an empty chain).
    if (context == nullptr || (list.empty() && opaqueOnly))
        return m_CurrentTargetTexture;
    return opaqueOnly ? ImageEffects::RenderOpaqueEffects(*this, *context, list.data(), (int)list.size())
                      : ImageEffects::RenderEffects(*this, *context, list.data(), (int)list.size());
}

// [SECTION] Render
void Camera::StandaloneRender(uint32_t flags, Shader* replacementShader, const char* replacementTag,
                              CameraPerformRenderFunction* function)
{
    if (m_IsRenderingStandalone)
        return;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    m_IsRenderingStandalone = true;
    GetRenderManager().UpdateRenderersBeforeRendering();
    if (m_CameraType != 4)
    {
        // The canvases first: camera placement (111) and will-render (112), then the hook
        // array hands this camera its canvas batches.
        const PlayerLoopSlots& slots = GetPlayerLoopSlots();
        for (int hook : {111, 112})
            if (PlayerLoopFunction function = slots.slots[hook])
                function();
        GetGlobalCallbacks().cameraRenderOnRequest.Invoke(*this);
    }
    const bool keepState = (flags & kCameraRenderNoStateSave) == 0;
    CameraRenderState saved;
    if (keepState)
        SaveRenderState(saved);

    {
        CameraStackScope scope(*this);
        if (m_ImplicitAspect)
            ResetAspect();
        CullResults results;
        Cull(replacementShader, replacementTag, results);
        const bool beganFrame = !device->IsInsideFrame();
        if (beganFrame)
        {
            device->BeginFrame();
            if (!device->IsValidState())
            {
                m_IsRenderingStandalone = false;
                device->EndFrame();
                if (keepState)
                    RestoreRenderState(saved);
                return;
            }
        }
        UpdateVelocity();
        ShaderPassContext* context = GetGlobalShaderState();
        if (context != nullptr)
            Render(results, *context, nullptr,
                   flags | kCameraRenderEvenDisabled | (replacementShader != nullptr ? kCameraRenderReplacement : 0u),
                   function);
        ClearIntermediateRenderers();
        if (beganFrame)
            device->EndFrame();
    }
    if (keepState)
        RestoreRenderState(saved);
    m_IsRenderingStandalone = false;
}

void Camera::StereoRender(ShaderPassContext& context, uint32_t cullFlags, CameraPerformEyeRenderFunction* function)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (function == nullptr || device == nullptr)
        return;
    m_IsRenderingEyes = true;
    const CameraMatrixState savedMatrices = GetMatrixState();
    const RectInt savedViewport = device->GetViewport();
    const bool implicitAspect = m_ImplicitAspect;
    const float savedAspect = m_Aspect;

    IVRDevice* vr = GetIVRDevice();
    int firstEye = 0, lastEye = -1;
    if (vr != nullptr)
    {
        if (m_StereoMirrorMode)
            lastEye = 0;
        else
        {
            firstEye = (m_TargetEye & 1) != 0 ? 0 : 1;
            lastEye = (m_TargetEye & 2) != 0 ? 1 : 0;
            if (m_TargetEye == 0)
                lastEye = -1;
        }
        SetAspect(vr->GetEyeAspect(m_NormalizedViewPortRect, firstEye, 0));
    }
    const bool combined = GetStereoCullingCombined();
    if (vr != nullptr)
        vr->BeginStereoCamera(*this, GetSinglePassStereo());

    CullResults combinedResults;
    CullResults eyeResults[2];
    if (combined)
    {
        Matrix4x4f view = GetWorldToCameraMatrix(), projection = GetProjectionMatrix();
        if (vr != nullptr)
        {
            float separation = 0.0f;
            vr->GetCullingMatrices(*this, view, projection, separation);
        }
        SetWorldToCameraMatrix(view);
        SetProjectionMatrix(projection);
        CustomCull(combinedResults, cullFlags | kCullStereo);
        SetMatrixState(savedMatrices);
    }
    else
    {
        // Culling refuses a camera that is rendering its eyes.
        m_IsRenderingEyes = false;
        for (int eye = firstEye; eye <= lastEye; ++eye)
        {
            UseEyeMatrices(*this, eye);
            CustomCull(eyeResults[eye], cullFlags);
            SetMatrixState(savedMatrices);
        }
        m_IsRenderingEyes = true;
    }

    UpdateVelocity();
    CameraStackRenderingState* stack = GetRenderManager().GetCurrentCameraStack();
    // The device narrows the camera's rectangle to each eye's; the camera keeps its own.
    const Rectf ownViewport = m_NormalizedViewPortRect;
    for (int eye = firstEye; eye <= lastEye; ++eye)
    {
        if (stack != nullptr)
            stack->SetEye(eye);
        m_EyeSettings = CameraEyeSettings{eye, 0, ownViewport};
        if (vr != nullptr)
            vr->SetupEye(this, eye, 0);
        UseEyeMatrices(*this, eye);
        function->Render(this, combined ? &combinedResults : &eyeResults[eye], context);
        if (vr != nullptr)
            vr->EndEye(*this, eye);
        m_EyeSettings.eye = -1;
        m_NormalizedViewPortRect = ownViewport;
        device->SetViewport(savedViewport);
        if (implicitAspect)
            ResetAspect();
    }
    if (stack != nullptr)
        stack->SetEye(0);

    m_IsRenderingEyes = false;
    ClearIntermediateRenderers();
    m_CurrentTargetTexture = m_TargetTexture.Get();
    CameraRenderingParams params;
    CalculateRenderingParams(params);
    SetupRender(context, params, kCameraRenderSetTargets);
    m_ShadowMapCache.ReleaseAll();
    device->SetViewport(savedViewport);
    SetMatrixState(savedMatrices);
    if (implicitAspect)
        ResetAspect();
    else
        SetAspect(savedAspect);
}

void Camera::SaveRenderState(CameraRenderState& out)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    out.viewport = device->GetViewport();
    out.scissor = device->GetScissorRect();
    out.scissorEnabled = device->IsScissorEnabled();
    RenderTexture* active = RenderTexture::GetActive();
    out.activeTexture = active != nullptr ? active->GetInstanceID() : 0;
    out.sRGBWrite = device->GetSRGBWrite();
    out.world = device->GetWorldMatrix();
    out.view = device->GetViewMatrix();
    out.projection = device->GetProjectionMatrix();
    if (const ShaderPassContext* context = GetGlobalShaderState())
    {
        out.depthTexture = SaveGlobalTexture(context->properties, DepthTextureName());
        out.depthNormalsTexture = SaveGlobalTexture(context->properties, DepthNormalsTextureName());
    }
    else
        out.depthTexture = out.depthNormalsTexture = {0, kTexPropDim2D, 0};
}

void Camera::RestoreRenderState(const CameraRenderState& state)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    // The current camera and stack are already back (the stack scope): its setup comes first.
    if (Camera* current = GetRenderManager().GetCurrentCamera())
        if (ShaderPassContext* context = GetGlobalShaderState())
        {
            CameraRenderingParams params;
            current->CalculateRenderingParams(params);
            current->SetupRender(*context, params, 0);
        }
    RenderTexture::SetActive(PPtr<RenderTexture>::FromInstanceID(state.activeTexture).Get());
    device->SetSRGBWrite(state.sRGBWrite);
    device->SetViewport(state.viewport);
    if (state.scissorEnabled)
        device->SetScissorRect(state.scissor);
    else
        device->DisableScissor();
    device->SetProjectionMatrix(state.projection);
    device->SetViewMatrix(state.view);
    device->SetWorldMatrix(state.world);
    if (ShaderPassContext* context = GetGlobalShaderState())
    {
        RestoreGlobalTexture(context->properties, DepthTextureName(), state.depthTexture);
        RestoreGlobalTexture(context->properties, DepthNormalsTextureName(), state.depthNormalsTexture);
    }
}

void Camera::Render(CullResults& results, ShaderPassContext& context, const CameraRenderingParams* params,
                    uint32_t flags, CameraPerformRenderFunction* function)
{
    if (!IsValidToRender() || !results.isValid)
        return;
    if (m_IsRendering)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the "
                            "camera (Camera.CopyFrom) if you wish to do this.",
                            GetInstanceID());
        return;
    }
    GfxDevice* devicePtr = GetUncheckedGraphicsDevice();
    if (devicePtr == nullptr)
        return;
    GfxDevice& device = *devicePtr;
    if (!device.IsInsideFrame())
        device.BeginFrame();
    m_IsRendering = true;

    const bool scripts = (flags & kCameraRenderReplacement) == 0;
    if (scripts)
    {
        RendererScene& scene = GetRendererScene();
        scene.SetLocked(true);
        const int hideFlags = GetHideFlags();
        SetHideFlags(hideFlags | 0x40);
        RenderTexture* targetBefore = m_CurrentTargetTexture;
        SendToGameObject(*this, EngineMessages::OnPreRender);
        if (m_CurrentTargetTexture != targetBefore)
        {
            CameraRenderingParams now;
            CalculateRenderingParams(now);
            SetupRender(context, now, kCameraRenderSetTargets);
        }
        if (s_PreRenderScriptHook != nullptr)
            s_PreRenderScriptHook(*this);
        if ((hideFlags & 0x40) == 0)
            SetHideFlags(GetHideFlags() & ~0x40);
        scene.SetLocked(false);
    }
    if (!IsValidToRender())
    {
        WarningStringObject("After executing OnPreRender callback Camera is no longer valid to render.", GetInstanceID());
        m_IsRendering = false;
        return;
    }

    GetRenderManager().UpdateRenderersBeforeRendering();
    SharedRendererScene* shared = results.GetSharedRendererScene();
    CameraRenderingParams computed;
    if (params == nullptr)
    {
        CalculateRenderingParams(computed);
        params = &computed;
    }
    m_CurrentTargetTexture = m_TargetTexture.Get();
    const bool renderEnabled = (flags & kCameraRenderEvenDisabled) != 0 || GetEnabled();

    if (IsScriptableRenderPipelineActive())
    {
        if (m_CameraType != 4)
        {
            Camera* self = this;
            RenderWithScriptableRenderPipeline(&self, 1);
            ClearIntermediateRenderers();
        }
    }
    else
    {
        RenderDepthTextures(results, shared);
        if (CameraStackRenderingState* stack = GetRenderManager().GetCurrentCameraStack())
            m_CurrentTargetTexture = GetStackTargetForCamera(*stack);
        CalculateRenderingParams(computed);
        SetupRender(context, computed, flags);
        if (IsValidToRender())
        {
            CameraStackRenderingState* stack = GetRenderManager().GetCurrentCameraStack();
            if (stack != nullptr && stack->GetTargetType() != kCameraTargetDirect &&
                stack->GetTargetType() != kCameraTargetScreen && stack->GetCurrentCamera() == stack->GetFirstCamera() &&
                (m_ClearFlags == 3 || m_ClearFlags == 4))
                CopyFinalTargetIntoIntermediate(*this, *stack, context, device);
            if (m_RenderLoop != nullptr && shared != nullptr)
                PrepareRenderLoop(*this, *shared, *m_RenderLoop);
            if (function != nullptr)
                function->Render(this, results.sceneCullingInput.renderingPath, &results);
            if (scripts)
            {
                SendToGameObject(*this, EngineMessages::OnPostRender);
                if (s_PostRenderScriptHook != nullptr)
                    s_PostRenderScriptHook(*this);
                if (s_PostRenderStepHook != nullptr)
                    s_PostRenderStepHook(*this);
            }
        }
        if (renderEnabled)
        {
            RenderHalosAndFlares(results, context);
            if (m_RenderLoop != nullptr)
                RenderImageEffects(*m_RenderLoop, false);
            if (GUILayer* layer = GetGameObject().QueryComponent<GUILayer>(); layer != nullptr && layer->GetEnabled())
                layer->RenderGUILayer(GetCullingMask(), context, GetPixelRect());
            ExecuteCommandBuffers(kCameraEventAfterEverything, context);
        }
    }
    if (!m_IsRenderingEyes)
        m_CurrentTargetTexture = m_TargetTexture.Get();
    m_IsRendering = false;
    // The event's buffers ran while the frame was still being rendered.
    if (renderEnabled)
        InvokeRenderEventCallbacks(kEventAfterEverything);
    results.SyncAllJobs();
    CleanupAfterRender(results);
}

void Camera::CalculateRenderingParams(CameraRenderingParams& out) const
{
    out.worldToCamera = GetWorldToCameraMatrix();
    out.projection = GetRenderProjectionMatrix();
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    out.position = Vector3f(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
}

// [SECTION] Setup
Rectf Camera::GetRenderRectangle() const
{
    RenderTexture* current = m_CurrentTargetTexture;
    if (current != nullptr && current != m_TargetTexture.Get() && current != m_TargetBuffersOriginatedFrom[0] &&
        ((current->GetVRUsage() == 0) || !m_IsRenderingEyes))
        return Rectf(0.0f, 0.0f, (float)current->GetWidth(), (float)current->GetHeight());
    return GetPixelRect(true);
}

void Camera::SetupRender(ShaderPassContext& context, const CameraRenderingParams& params, uint32_t flags)
{
    GfxDevice* devicePtr = GetUncheckedGraphicsDevice();
    if (devicePtr == nullptr)
        return;
    GfxDevice& device = *devicePtr;
    const bool stereo = GetStereoEnabled();

    m_UsingHDR = m_CurrentTargetTexture != nullptr && IsHDRRTFormat(m_CurrentTargetTexture->GetColorFormat());
    static const int kHDRKeyword = Keyword("MORVA_HDR_ON");
    if (m_UsingHDR)
        context.keywords.Enable(kHDRKeyword);
    else
        context.keywords.Disable(kHDRKeyword);

    if ((flags & kCameraRenderSetTargets) != 0)
    {
        if (RenderTexture* target = m_CurrentTargetTexture)
        {
            target->Create();
            RenderSurfaceBase* color = target->GetColorSurface();
            RenderTexture::SetActiveTargets(1, &color, target->GetDepthSurface(), 0, -1, 0, 0);
        }
        else
        {
            RenderSurfaceBase* colors[kMaxColorTargets];
            for (int i = 0; i < m_TargetColorBufferCount; ++i)
                colors[i] = m_TargetColorBuffers[i];
            if (colors[0] == nullptr)
                colors[0] = device.GetBackBufferColorSurface();
            RenderSurfaceBase* depth = m_TargetDepthBuffer != nullptr ? m_TargetDepthBuffer : device.GetBackBufferDepthSurface();
            RenderTexture::SetActiveTargets(m_TargetColorBufferCount, colors, depth, 0, -1, 0, 0);
            if (!m_ExplicitTargetBuffers)
                m_CurrentTargetTexture = m_TargetBuffersOriginatedFrom[0];
        }
        Rectf viewport = device.IsActiveRenderTargetBackBuffer() ? GetPixelRect(false) : GetRenderRectangle();
        if (stereo)
            viewport.x = viewport.y = 0.0f;
        device.SetViewport(RectfToRectInt(viewport));
    }

    device.SetProjectionMatrix(params.projection);
    device.SetViewMatrix(params.worldToCamera);
    SetCameraShaderValues(*this, context, params, device);
    // Lightmapped draws decode their baked and realtime lightmaps with these.
    if (const LightmapSettings* lightmaps = GetLightmapSettingsPtr())
        SetLightmapDecodeValues(lightmaps->GetLightmapDecodeValues(), lightmaps->GetRealtimeLightmapDecodeValues(),
                                context.properties);
}

// [SECTION] Clear
ColorRGBAf Camera::GetClearColor() const
{
    ColorRGBAf color = m_BackGroundColor;
    if (GetActiveColorSpace() == 1)
    {
        color.r = GammaToLinear(color.r);
        color.g = GammaToLinear(color.g);
        color.b = GammaToLinear(color.b);
    }
    return color;
}

void Camera::Clear(bool colorOnly)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    ShaderPassContext* context = GetGlobalShaderState();
    if (device == nullptr || context == nullptr)
        return;
    // A sky drawn over the whole target needs no colour clear.
    const bool sky = m_ClearFlags == 1 && GetCameraSkyboxMaterial(*this) != nullptr;
    uint32_t clearFlags;
    switch (m_ClearFlags)
    {
        case 1:
            clearFlags = sky ? 6 : 7;
            break;
        case 2:
            clearFlags = 7;
            break;
        case 3:
            clearFlags = 6;
            break;
        default:
            return;
    }
    if (colorOnly)
        clearFlags &= 1u;
    Rectf rect = GetRenderRectangle();
    if (GetIVRDevice() != nullptr)
        rect.x = rect.y = 0.0f;
    const RectInt pixels = RectfToRectInt(rect);
    device->SetScissorRect(pixels);
    ClearRenderTarget(clearFlags, sky ? ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f) : GetClearColor(), 1.0f, 0, *context);
    device->DisableScissor();
}

void Camera::RenderHalosAndFlares(CullResults& results, ShaderPassContext& context)
{
    const Matrix4x4f& worldToCamera = GetWorldToCameraMatrix();
    if (HaloManager* halos = GetHaloManagerPtr())
        halos->RenderHalos(context, results, worldToCamera);
    if (FlareLayer* layer = GetGameObject().QueryComponent<FlareLayer>(); layer != nullptr && layer->GetEnabled())
        FlareManager::Get().RenderFlares(worldToCamera);
    GetRenderManager().InvokeOnGUI();
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != 1)
        return;
    Material* sky = GetCameraSkyboxMaterial(*this);
    ShaderPassContext* context = GetGlobalShaderState();
    if (sky == nullptr || context == nullptr)
        return;
    FireEvent(kCameraEventBeforeSkybox);
    ::RenderSkybox(sky, *this, *context);
    FireEvent(kCameraEventAfterSkybox);
}

void Camera::UpdateVelocity()
{
    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManagerIfExists();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const float inverse = delta > 0.0f ? 1.0f / delta : 0.0f;
    m_Velocity = Vector3f((position.x - m_LastPosition.x) * inverse, (position.y - m_LastPosition.y) * inverse,
                          (position.z - m_LastPosition.z) * inverse);
    m_LastPosition = position;
}

// [SECTION] Depth textures
void Camera::RenderDepthTextures(CullResults& results, SharedRendererScene* scene)
{
    ShaderPassContext* global = GetGlobalShaderState();
    static const int kSoftParticles = Keyword("SOFTPARTICLES_ON");
    if (global != nullptr)
        global->keywords.Disable(kSoftParticles);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool soft = !m_Orthographic && quality != nullptr && quality->GetCurrent().softParticles;
    const int path = GetRenderingPath() | 1;
    uint32_t mode = m_DepthTextureMode;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The deferred buffers' depth is readable wherever the device samples depth surfaces.
    const bool deferredDepthReadable = caps.hasSampledDepth;
    if (soft && path == 3 && global != nullptr)
        global->keywords.Enable(kSoftParticles);
    if (path == 3 && !deferredDepthReadable)
        mode |= 1u;
    // Forward: screen-space shadows would add the depth bit; no light casts shadows yet.
    if (path == 3)
    {
        if (deferredDepthReadable)
            mode &= ~1u;
        mode &= ~2u;
    }
    if (mode == 0 || !caps.hasDepthTextures || !IsValidToRender())
        return;
    if (soft && (mode & 1u) != 0 && global != nullptr)
        global->keywords.Enable(kSoftParticles);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return;
    CameraRenderingParams params;
    CalculateRenderingParams(params);
    ShaderPassContext& context = *global;
    if ((mode & 1u) != 0)
    {
        static const DepthTexturePass kDepth = {"Camera DepthTexture", ColorRGBAf(1, 1, 1, 1), kEventBeforeDepthTexture,
                                         kEventAfterDepthTexture, DepthTextureName(),
                                         PropertyNameToIndex("_LastCameraDepthTexture")};
        pool->ReleaseTempBuffer(m_DepthTexture);
        m_DepthTexture = pool->GetTempBufferWithVolumeDepth(-1, -1, 2, 1, 0, 1, 1, 0, 1);
        const ReplacementShaderRecord replacement = {results.replacementShader, results.replacementTag};
        RenderDepthPassTexture(*this, m_DepthTexture, kDepth, context, params, [&] {
            if (scene != nullptr)
                RenderDepthPassForScene(*scene, replacement, 0, context);
        });
    }
    if ((mode & 2u) != 0 && DepthNormalsShader() != nullptr)
    {
        static const DepthTexturePass kDepthNormals = {"Camera DepthNormalsTexture", ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f),
                                                kEventBeforeDepthNormalsTexture, kEventAfterDepthNormalsTexture,
                                                DepthNormalsTextureName(),
                                                PropertyNameToIndex("_LastCameraDepthNormalsTexture")};
        pool->ReleaseTempBuffer(m_DepthNormalsTexture);
        m_DepthNormalsTexture = pool->GetTempBuffer(-1, -1, 2, 0, 0, 1, 0, 1);
        RenderDepthPassTexture(*this, m_DepthNormalsTexture, kDepthNormals, context, params, [&] {
            if (scene != nullptr)
                RenderReplacementPassForScene(*scene, DepthNormalsShader(), "RenderType", context);
        });
    }
    const int renderer = GetUncheckedGraphicsDevice() != nullptr ? GetUncheckedGraphicsDevice()->GetRendererCode() : 0;
    if (IsOpenGLRenderer(renderer))
        SetupRender(context, params, kCameraRenderSetTargets);
}

void Camera::ReleaseDepthTextures()
{
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
    {
        pool->ReleaseTempBuffer(m_DepthTexture);
        pool->ReleaseTempBuffer(m_DepthNormalsTexture);
    }
    m_DepthTexture = nullptr;
    m_DepthNormalsTexture = nullptr;
}

// [SECTION] Clean-up
void Camera::ExecuteCommandBuffers(int event, ShaderPassContext& context)
{
    RenderLoopContext* loop = m_RenderLoop != nullptr ? m_RenderLoop->context : nullptr;
    if (loop != nullptr && loop->renderNodes != nullptr)
        m_RenderEvents.ExecuteCommandBuffers(event, 0xFFFFFFFFu, context, *loop->renderNodes);
}

void Camera::CleanupAfterRender(CullResults& results)
{
    // What the lights' buffers took at their shadow events stays theirs until the camera is done.
    for (const ActiveLight& light : results.activeLights.lights)
        if (light.light != nullptr)
            light.light->GetCommandBuffers().ReleaseTemporaryResources();
    m_RenderEvents.ReleaseTemporaryResources();
    if (m_RenderLoop != nullptr)
        CleanupAfterRenderLoop(*m_RenderLoop);
    ReleaseDepthTextures();
    // A stereo camera keeps its maps for the other eye: StereoRender gives them back.
    if (!GetStereoEnabled())
        m_ShadowMapCache.ReleaseAll();
}
