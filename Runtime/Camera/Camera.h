#pragma once
// [SECTION] Camera: the behaviour that renders the scene for a display or into a render
// texture. It holds the view, projection, target and clear settings; while it is enabled
// and its game object is active it sits in the render manager's depth-sorted lists
// (RenderManager.h). Matrices are cached with an implicit flag (derived from the settings)
// and a dirty flag (CameraProjection.cpp). Every constructed camera is in s_AllCameras,
// which the render-texture notifications walk. Main thread.
//
//   camera->SetFov(45);                       // projection, world-to-clip stale
//   Matrix4x4f clip = camera->GetWorldToClipMatrix();
//   RectInt pixels = camera->GetPixelRectInt();
//
// Index: [SECTION] Records, Camera (object overrides, settings, targets, render events,
// intermediate renderers, projection and conversions, culling, VR), free helpers.

#include <stdint.h>

#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Renderers/RenderingCommandBuffer.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"  // ExtractProjectionPlanes

class CullResults;
class SharedRendererScene;
struct CameraStackRenderingState;
struct ShaderPassContext;
struct Vector2f;
struct CameraTargetDesc;
class RenderTexture;
class Material;
class Shader;
class SharedMaterialData;
class Texture;
struct CameraCullingParameters;
struct CullingRequest;
struct LightCullingParameters;
struct MessageData;
struct SceneCullingInput;
struct RenderSurfaceBase;
struct RenderLoop;  // the camera's render-loop record (RenderLoops/RenderLoop.h)
struct ImageFilter;  // one filter of the render loop (RenderLoops/RenderLoop.h)

// [SECTION] Records
// A camera's matrices and their implicit flags, saved and restored around special renders.
struct CameraMatrixState
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Matrix4x4f nonJitteredProjection;
    uint8_t implicitWorldToCamera;
    uint8_t implicitProjection;
    uint8_t implicitNonJitteredProjection;
};

// The eye a stereo render is drawing, as StereoRender hands it to the VR device: the eye,
// the device's full-viewport argument and the camera's own normalized viewport rectangle,
// from which the device derives the eye's.
struct CameraEyeSettings
{
    int eye;
    int fullViewport;
    Rectf viewport;
};

// A ray: origin and unit direction (the managed Ray's layout).
struct CameraRay
{
    Vector3f origin;
    Vector3f direction;
};
static_assert(sizeof(CameraRay) == 24);

// What a render computes once per setup.
struct CameraRenderingParams
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position;
};

// What a standalone render puts back on the device when it ends.
struct CameraRenderState
{
    RectInt viewport;
    RectInt scissor;
    bool scissorEnabled;
    InstanceID activeTexture;
    bool sRGBWrite;
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
    // The global "_CameraDepthTexture" and "_CameraDepthNormalsTexture" (texture 0: none).
    struct GlobalTexture
    {
        int32_t textureID;
        int32_t dimension;
        int32_t extra;
    };
    GlobalTexture depthTexture;
    GlobalTexture depthNormalsTexture;
};

// The flags of the render calls.
enum CameraRenderFlags : uint32_t
{
    kCameraRenderEvenDisabled = 1u << 0,
    kCameraRenderSetTargets = 1u << 2,     // setup makes the targets and viewport active
    kCameraRenderNoStateSave = 1u << 4,    // a standalone render leaves the device state as it ends
    kCameraRenderReplacement = 1u << 6,    // a replacement shader: no script messages, no GUI layer
};

// What renders a culled camera between setup and the post-render messages: the render loop
// by default; reflection probes and terrain pass their own.
class Camera;
class CameraPerformRenderFunction
{
public:
    virtual ~CameraPerformRenderFunction() = default;
    virtual void Render(Camera* camera, int renderingPath, CullResults* results) = 0;
};

// What renders one eye of a stereo camera with that eye's (or both eyes' combined) cull
// results.
class CameraPerformEyeRenderFunction
{
public:
    virtual ~CameraPerformEyeRenderFunction() = default;
    virtual void Render(Camera* camera, CullResults* results, ShaderPassContext& context) = 0;
};

// Called at a camera event with the camera and the entry's user data (video playback).
typedef void (*CameraRenderEventCallback)(Camera& camera, void* userData);

// [SECTION] Camera
class Camera : public Behaviour
{
    MORVA_OBJECT_CLASS(Camera, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 20, kMaxColorTargets = 8 };

    Camera(MemLabelIdentifier label, CreationMode mode);

    // The "OnTransformChanged" handler and the former field name "is ortho graphic".
    static void InitializeClass();
    static void CleanupClass();

    // [SECTION] Object overrides
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    // Rendering path into -1..3; a perspective near plane at least 0.01; far at least
    // near + 0.01.
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // [SECTION] Settings
    float GetFov() const;
    // Refused with a warning while the VR device controls the field of view.
    void SetFov(float fieldOfView);
    void RestoreFovAfterVR();
    bool IsFovControlledByVR() const;
    float GetNear() const { return m_NearClip; }
    void SetNear(float nearClip);
    float GetFar() const { return m_FarClip; }
    void SetFar(float farClip);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    // Pixel width / height (1 when the height is 0); the aspect follows the target again.
    void ResetAspect();
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    float GetDepth() const { return m_Depth; }
    // Re-sorts the camera in the render manager when it is a member.
    void SetDepth(float depth);
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    // The stored value (-1 the graphics settings' tier, 1 forward, 2 and 3 deferred);
    // GetRenderingPath answers the path the camera renders with.
    int GetRenderingPathSetting() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    int GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int display) { m_TargetDisplay = display; }
    int GetStereoTargetEye() const { return m_TargetEye; }
    // Tells the VR device to add (eye not 0) or remove the camera when the value changes.
    void SetStereoTargetEye(int eye);
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetAllowMSAA() const { return m_AllowMSAA; }
    void SetAllowMSAA(bool allow) { m_AllowMSAA = allow; }
    // The deferred path clears the stencil after its lights.
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }
    // Renders through an intermediate texture even when nothing else asks for one.
    bool GetForceIntoRT() const { return m_ForceIntoRT; }
    void SetForceIntoRT(bool force) { m_ForceIntoRT = force; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool cull) { m_OcclusionCulling = cull; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    bool GetStereoMirrorMode() const { return m_StereoMirrorMode; }
    void SetStereoMirrorMode(bool mirror) { m_StereoMirrorMode = mirror; }
    float GetSavedFieldOfView() const { return m_SavedFieldOfView; }
    int GetCameraType() const { return m_CameraType; }
    void SetCameraType(int type) { m_CameraType = type; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    int GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    bool GetImplicitTransparencySortSettings() const { return m_ImplicitTransparencySortSettings; }
    bool IsCurrentlyRendering() const { return m_IsRendering; }
    InstanceID GetReplacementShaderID() const { return m_ReplacementShader.GetInstanceID(); }
    const core::string& GetReplacementTag() const { return m_ReplacementTag; }
    // The shader every renderer is drawn with (0: none) and its tag.
    void SetReplacementShader(InstanceID shader, const char* tag);
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    // 32 distances; 0 stands for the far plane.
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }

    // [SECTION] Targets
    RenderTexture* GetTargetTexture() const;
    // Created on the device first; null renders to the back buffer.
    void SetTargetTexture(RenderTexture* texture);
    void SetTargetBuffers(RenderTexture* texture, int count, RenderSurfaceBase* const* colorSurfaces,
                          RenderSurfaceBase* depthSurface, RenderTexture* const* owners);
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceBase* GetTargetColorBuffer(int index) const { return m_TargetColorBuffers[index]; }
    RenderSurfaceBase* GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    bool GetExplicitTargetBuffers() const { return m_ExplicitTargetBuffers; }
    // The texture that owns explicit colour target 0 (null: none).
    RenderTexture* GetFirstTargetBufferOwner() const { return m_TargetBuffersOriginatedFrom[0]; }
    // One null colour target (the back buffer) and no depth target; the target texture stays.
    void ResetTargetBuffers();
    // The render-texture code's notifications: every camera forgets the texture or surface.
    static void OnRenderTextureReleased(RenderSurfaceBase* surface, RenderTexture* texture);
    static void OnRenderTextureDestroyed(RenderTexture* texture);

    // [SECTION] Render events
    // A null function or a triple already listed is ignored.
    void AddRenderEventCallback(CameraRenderEventCallback function, void* userData, int eventType);
    // The first matching triple; the rest keep their order.
    void RemoveRenderEventCallback(CameraRenderEventCallback function, void* userData, int eventType);
    void InvokeRenderEventCallbacks(int eventType);
    int GetRenderEventCallbackCount() const { return (int)m_RenderEventCallbacks.size(); }
    RenderLoop* GetRenderLoop() const { return m_RenderLoop; }

    // [SECTION] Intermediate renderers: the draw-once renderers only this camera draws,
    // emptied once per frame before the cameras render and when it leaves the manager.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    // The shadow maps kept until the end of the render (of both eyes for a stereo camera).
    ShadowMapCache& GetShadowMapCache() { return m_ShadowMapCache; }
    // The command buffers attached per camera event.
    RenderEventCommandBuffers& GetRenderEvents() { return m_RenderEvents; }
    const RenderEventCommandBuffers& GetRenderEvents() const { return m_RenderEvents; }
    // The buffers of the event over the current render loop's node queue; nothing without one.
    void ExecuteCommandBuffers(int event, ShaderPassContext& context);
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(0); }

    // [SECTION] Projection and conversions (CameraProjection.cpp)
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    // The override the render loops set, else the projection.
    const Matrix4x4f& GetRenderProjectionMatrix() const;
    // Transparent objects draw with the projection itself, not the render override.
    bool GetRegularProjectionForTransparent() const { return m_RegularProjectionForTransparent; }
    void SetRegularProjectionForTransparent(bool regular) { m_RegularProjectionForTransparent = regular; }
    void SetRenderProjectionOverride(const Matrix4x4f* matrix);
    const Matrix4x4f& GetWorldToClipMatrix() const;
    const Matrix4x4f& GetCullingMatrix() const;
    void SetCullingMatrix(const Matrix4x4f& matrix);
    void ResetCullingMatrix();
    const Matrix4x4f& GetNonJitteredProjectionMatrix() const;
    void GetNonJitteredProjectionMatrixWithNear(float nearPlane, Matrix4x4f& out) const;
    void CalculateProjectionMatrix(Matrix4x4f& out, float nearPlane, float farPlane, float fieldOfView,
                                   float aspect) const;
    const Matrix4x4f& GetPreviousViewProjectionMatrix() const { return m_PreviousViewProjectionMatrix; }
    // The current projection times view becomes the previous one.
    void UpdatePreviousViewProjection();
    CameraMatrixState GetMatrixState() const;
    void SetMatrixState(const CameraMatrixState& state);
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    Rectf GetPixelRect(bool stereoAware = true) const;
    RectInt GetPixelRectInt() const;
    bool IsValidToRender() const;
    void WindowSizeHasChanged();
    // Six planes (left, right, bottom, top, near, far); baseFarDistance is what per-layer
    // cull distances are added to.
    void CalculateFrustumPlanes(Vector4f planes[6], const Matrix4x4f& cullingMatrix, float& baseFarDistance,
                                bool forceCameraPlanes, float farDistance) const;
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* ok = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToScreenPoint(const Vector3f& point) const;
    Vector3f ViewportToCameraPoint(const Vector3f& point) const;
    CameraRay ScreenPointToRay(float x, float y) const;
    bool UnprojectScreenPoint(const Vector3f& screen, Vector3f& out) const;
    float CalculateFarPlaneWorldSpaceLength() const;
    Vector3f GetPosition() const;

    // [SECTION] VR
    bool GetStereoEnabled() const;
    bool GetSinglePassStereo() const;
    bool GetStereoCullingCombined() const;
    float GetStereoSeparation() const;
    const Matrix4x4f& GetStereoViewMatrix(int eye) const;
    const Matrix4x4f& GetStereoProjectionMatrix(int eye) const;
    const Matrix4x4f& GetStereoWorldToClipMatrix(int eye) const;

    // [SECTION] Culling (CameraCulling.cpp)
    // Culls with flags 1 | 4 (| 2 with occlusion culling on); a replacement shader with its
    // tag (the tag is ignored without a shader).
    void Cull(Shader* replacementShader, const char* replacementTag, CullResults& results);
    // Flags extraFlags | 4 (| 2 with occlusion culling on), no replacement.
    void CustomCull(CullResults& results, uint32_t extraFlags);
    // The path the camera renders with: the tier's for -1; a deferred path the device
    // cannot run, or on an orthographic or off-centre camera, becomes forward (1).
    int GetRenderingPath() const;
    void CalculateCullingParameters(CameraCullingParameters& out) const;
    void PrepareCullingParameters(const CullingRequest& request, int renderingPath, CullResults& results) const;
    // With request bit 1 and the renderer scene's occlusion data: the camera's query and the
    // static visible array (the results destroy and free them), and the occlusion flag.
    void PrepareOcclusionQuery(const CullingRequest& request, CullResults& results) const;
    void PrepareSceneCullingInput(CullResults& results);
    // The scene culling jobs, the callback collection and the lights; waits for the scene
    // culling and the collection, sends "OnWillRenderObject" and calls the per-type
    // will-render callbacks.
    void CullScene(CullResults& results);
    // The light culling: gathering and the directional lights here, the rest in a job
    // behind the results' light fence.
    void CullLights(CullResults& results);
    // What light culling reads of the camera for the results' view.
    void FillLightCullingParameters(const CullResults& results, LightCullingParameters& out) const;
    bool IsCulling() const { return m_IsCulling; }
    // What managed scripting runs after "OnPreCull" (the camera class's pre-cull callback);
    // the scripting bridge installs it.
    typedef void (*PreCullScriptHook)(Camera& camera);
    static void SetPreCullScriptHook(PreCullScriptHook hook);

    // [SECTION] Blits (CameraDrawing.cpp)
    // A full-target quad through the material's pass (-1: every pass in turn), the source
    // (when set) as "_MainTex" with scale and offset. The destination (depth slice, cube face)
    // becomes the target when the flags ask for it or the active target is multisampled. An
    // invalid pass logs and draws nothing.
    static void BlitWithMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination,
                                 int depthSlice, Material* material, int pass, uint32_t flags, int cubeFace,
                                 const Vector2f& scale, const Vector2f& offset);
    // The drawing core over a material's shared data: kBlitSetMainTexture puts the source as
    // "_MainTex" on the blit's own block. The material itself is never changed.
    static void BlitPasses(ShaderPassContext& context, Texture* source, RenderTexture* destination, int depthSlice,
                           const SharedMaterialData& materialData, const char* materialName, Shader& shader, int pass,
                           uint32_t flags, int cubeFace, const Vector2f& scale, const Vector2f& offset);
    // A copy through the built-in copy material the source needs; nothing when source is the
    // destination. A null source copies the current target's pixels into the destination.
    static void BlitCopy(ShaderPassContext& context, Texture* source, RenderTexture* destination, int depthSlice,
                         bool keepViewport);
    // Made once (hide flags 61) from the shader found by name; null, with an error, without it.
    static Material* GetBlitCopyMaterial(bool fromTextureArray);
    static Material* GetBlitCopyDepthMaterial();
    // Forgets the cached copy materials (the class clean-up; tests between scenes).
    static void ForgetBlitCopyMaterials();

    // [SECTION] Rendering (CameraRendering.cpp)
    // The render loop with the camera's render-loop record; one shared instance.
    static CameraPerformRenderFunction& GetDefaultPerformRenderFunction();
    // A complete render outside the per-frame loop: culled here, in a stack of its own. A
    // call from inside this camera's own standalone render returns at once. Unless the
    // camera is of type 4, render hooks 111 and 112 and then the camera hook array
    // (GlobalCallbacks::cameraRenderOnRequest) run first.
    void StandaloneRender(uint32_t flags, Shader* replacementShader, const char* replacementTag,
                          CameraPerformRenderFunction* function);
    // Renders the camera for an eye as a culled camera with the default render loop; one
    // shared instance.
    static CameraPerformEyeRenderFunction& GetDefaultPerformEyeRenderFunction();
    // Both eyes (or the one the camera targets) of a stereo camera: culled once for both
    // eyes or once per eye, then each rendered by function between the VR device's eye
    // calls. Nothing for a null function.
    void StereoRender(ShaderPassContext& context, uint32_t cullFlags, CameraPerformEyeRenderFunction* function);
    // Renders an already culled camera; params null computes them.
    void Render(CullResults& results, ShaderPassContext& context, const CameraRenderingParams* params,
                uint32_t flags, CameraPerformRenderFunction* function);
    // Makes the camera current on the device: targets and viewport (flag bit 2), matrices
    // and the built-in camera values.
    void SetupRender(ShaderPassContext& context, const CameraRenderingParams& params, uint32_t flags);
    void CalculateRenderingParams(CameraRenderingParams& out) const;
    // The device's viewport, scissor, active target, sRGB writing and matrices; nothing
    // without a device.
    static void SaveRenderState(CameraRenderState& out);
    static void RestoreRenderState(const CameraRenderState& state);
    // The clear flags' clear over the render rectangle; colour only drops depth and stencil.
    void Clear(bool colorOnly);
    // The background as the clear uses it: linear in a linear colour space.
    ColorRGBAf GetClearColor() const;
    Rectf GetRenderRectangle() const;
    void UpdateVelocity();
    const Vector3f& GetVelocity() const { return m_Velocity; }
    // The depth and depth-normals textures the depth-texture mode and the path ask for.
    void RenderDepthTextures(CullResults& results, SharedRendererScene* scene);
    void ReleaseDepthTextures();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    void CleanupAfterRender(CullResults& results);
    // The event's command buffers, then its callbacks.
    void FireEvent(int eventType);
    // Clearing with the skybox and having one: the sky, between events 14 and 15.
    void RenderSkybox();
    // The faces of faceMask (bit i: face i, in the order +X, -X, +Y, -Y, +Z, -Z) seen from
    // the camera's position into a readable Cubemap or a cube RenderTexture (CubemapRendering.h);
    // the camera's settings come back afterwards. False, with the reason logged, for another
    // texture.
    bool RenderToCubemap(Texture* texture, int faceMask, Shader* replacementShader, const char* replacementTag);
    // The halos (none with a replacement shader), the lens flares when the game object has an
    // enabled flare layer, then the render manager's GUI-method behaviours.
    void RenderHalosAndFlares(CullResults& results, ShaderPassContext& context);
    bool IsRenderingStandalone() const { return m_IsRenderingStandalone; }
    bool IsRenderingEyes() const { return m_IsRenderingEyes; }
    // The eye being drawn; null outside an eye of StereoRender.
    const CameraEyeSettings* GetEyeSettings() const { return m_EyeSettings.eye >= 0 ? &m_EyeSettings : nullptr; }
    // What managed scripting runs before and after the render loop (the camera class's
    // pre- and post-render callbacks); the scripting bridge installs them.
    typedef void (*RenderScriptHook)(Camera& camera);
    static void SetRenderScriptHooks(RenderScriptHook preRender, RenderScriptHook postRender);
    // What a module draws over the camera's frame right after the post-render scripts (the
    // GI debug display); the module installs it at start and withdraws it at shut-down.
    static void SetPostRenderStepHook(RenderScriptHook hook);
    static RenderScriptHook GetPostRenderStepHook();

    // [SECTION] Image filters: a component's filter joins the list after opaque geometry
    // or the list after everything, as its flag says; a component's method is listed once.
    void AddImageFilter(const ImageFilter& filter);
    // Takes the component's entry of that method out of either list.
    void RemoveImageFilter(Object* component, void* method);
    // What registers the filters of the script components already enabled on the camera's
    // game object when the camera wakes; the scripting bridge installs it.
    typedef void (*ImageFilterScriptHook)(Camera& camera);
    static void SetImageFilterScriptHook(ImageFilterScriptHook hook);
    // Runs the list after opaque geometry (opaqueOnly) or the list after everything and
    // returns the texture the frame ends in, which becomes the current target.
    RenderTexture* RenderImageFilters(bool opaqueOnly);

    // [SECTION] Stacks (CameraStack.cpp)
    // What decides whether two cameras share a stack.
    void GetTargetDesc(CameraTargetDesc& out) const;
    // The render loop lists image filters.
    bool HasImageFilters() const;
    // A deferred path (2 or 3) is what the camera renders with.
    bool IsDeferred() const { return (GetRenderingPath() | 1) == 3; }
    // The working target of the stack's current camera (null: the screen), allocating the
    // stack's intermediate when its type needs one.
    RenderTexture* GetStackTargetForCamera(CameraStackRenderingState& state);
    // The texture a built-in render-texture type stands for in the current stack (command
    // buffers): 2 the current target, 1 the device's active colour target.
    RenderTexture* GetBuiltinTextureForType(int type) const;
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    // 1 without multisampling, else the quality level's anti-aliasing in 1..8.
    static int GetQualityAntiAliasing();
    // The colour format of a camera's working targets: the tier's HDR format when HDR is
    // wanted and allowed, else 10-bit colour unless bit 0 of flags is set, else the eye
    // texture's, else the device default (7).
    static int GetCameraTargetColorFormat(bool hdr, bool deferred, uint32_t flags);

    // [SECTION] All cameras
    static const dynamic_array<Camera*>& GetAllCameras();

    // The dirty flags, for tests of what a change marks stale.
    bool IsWorldToCameraDirty() const { return m_DirtyWorldToCamera; }
    bool IsProjectionDirty() const { return m_DirtyProjection; }
    bool IsWorldToClipDirty() const { return m_DirtyWorldToClip; }
    bool IsNonJitteredProjectionDirty() const { return m_DirtyNonJitteredProjection; }
    bool IsAspectImplicit() const { return m_ImplicitAspect; }
    bool IsProjectionImplicit() const { return m_ImplicitProjection; }
    bool IsNonJitteredProjectionImplicit() const { return m_ImplicitNonJitteredProjection; }

protected:
    ~Camera() override;

private:
    void CullWithRequest(const CullingRequest& request, CullResults& results);
    void MarkProjectionDirty();
    void OnTransformChanged();
    static void OnTransformChangedMessage(Object* receiver, int, MessageData& data);

    struct RenderEventCallbackEntry
    {
        CameraRenderEventCallback function;
        void* userData;
        int32_t eventType;
    };

    // Settings (serialized)
    uint32_t m_ClearFlags = 1;
    ColorRGBAf m_BackGroundColor{0, 0, 0, 0};
    Rectf m_NormalizedViewPortRect{0, 0, 0, 0};
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_FieldOfView = 60.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_Depth = 0.0f;
    BitField m_CullingMask{0xFFFFFFFFu};
    int32_t m_RenderingPath = -1;
    PPtr<RenderTexture> m_TargetTexture;
    int32_t m_TargetDisplay = 0;
    int32_t m_TargetEye = 3;
    bool m_HDR = true;
    bool m_AllowMSAA = true;
    bool m_ForceIntoRT = false;
    bool m_OcclusionCulling = true;
    float m_StereoConvergence = 10.0f;
    float m_StereoSeparation = 0.022f;
    bool m_StereoMirrorMode = false;

    // Run-time state
    uint32_t m_EventMask = 0xFFFFFFFFu;
    PPtr<Shader> m_ReplacementShader;
    core::string m_ReplacementTag;
    float m_LayerCullDistances[32] = {};
    bool m_LayerCullSpherical = false;
    float m_Aspect = 1.0f;
    int32_t m_TransparencySortMode = 0;
    Vector3f m_TransparencySortAxis{0, 0, 1};
    bool m_ImplicitTransparencySortSettings = true;
    int32_t m_OpaqueSortMode = 0;
    bool m_ClearStencilAfterLightingPass = false;
    bool m_UsingHDR = false;
    uint32_t m_DepthTextureMode = 0;
    int32_t m_CameraType = 1;
    RenderSurfaceBase* m_TargetColorBuffers[kMaxColorTargets] = {};
    int32_t m_TargetColorBufferCount = 1;
    RenderSurfaceBase* m_TargetDepthBuffer = nullptr;
    RenderTexture* m_TargetBuffersOriginatedFrom[kMaxColorTargets] = {};
    RenderTexture* m_CurrentTargetTexture = nullptr;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    Vector3f m_Velocity{0, 0, 0};
    Vector3f m_LastPosition{0, 0, 0};

    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    mutable Matrix4x4f m_NonJitteredProjectionMatrix;
    mutable Matrix4x4f m_CullingMatrix;
    Matrix4x4f m_PreviousViewProjectionMatrix;
    mutable Matrix4x4f m_StereoViewMatrices[2];
    mutable Matrix4x4f m_StereoProjectionMatrices[2];
    mutable Matrix4x4f m_StereoWorldToClipMatrices[2];
    Matrix4x4f m_RenderProjectionOverride;
    bool m_HasRenderProjectionOverride = false;
    bool m_RegularProjectionForTransparent = false;
    mutable float m_SavedFieldOfView = -1.0f;

    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitProjection = true;
    bool m_ImplicitNonJitteredProjection = true;
    bool m_ImplicitCullingMatrix = true;
    bool m_ImplicitAspect = true;
    bool m_ImplicitStereoView = true;
    bool m_ImplicitStereoProjection = true;
    mutable bool m_DirtyWorldToCamera = true;
    mutable bool m_DirtyProjection = true;
    mutable bool m_DirtyWorldToClip = true;
    mutable bool m_DirtyNonJitteredProjection = true;

    bool m_IsCulling = false;
    bool m_IsRendering = false;
    bool m_IsRenderingStandalone = false;
    bool m_IsRenderingEyes = false;
    bool m_ExplicitTargetBuffers = false;
    CameraEyeSettings m_EyeSettings = {-1, 0, Rectf(0.0f, 0.0f, 1.0f, 1.0f)};

    // Owned
    RenderLoop* m_RenderLoop = nullptr;
    dynamic_array<RenderEventCallbackEntry> m_RenderEventCallbacks;
    IntermediateRenderers m_IntermediateRenderers;
    ShadowMapCache m_ShadowMapCache{kMemShadow};
    RenderEventCommandBuffers m_RenderEvents{kCameraEventCount};
};

// [SECTION] Free helpers
// Edges rounded to whole pixels; an edge below 0 gives 0.
RectInt RectfToRectInt(const Rectf& rect);
// The camera of the first active game object tagged "MainCamera" whose camera is enabled.
Camera* FindMainCameraComponent();
