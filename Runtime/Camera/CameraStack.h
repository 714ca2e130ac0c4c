#pragma once
// [SECTION] Camera stacks: cameras that render one after another into the same place share
// one decision about where they render (the screen or the target texture directly, or an
// intermediate texture copied to the final target at the end), one colour format and one
// anti-aliasing setting. The render manager groups its cameras into stacks each walk; the
// stack being rendered is a CameraStackRenderingState, which also holds the stack's
// temporary built-in render textures. Main thread.
//
//   std::vector<CameraStack> stacks;
//   BuildCameraStacks(manager.GetOnscreenCameras(), stacks);
//   CameraStackRenderingState state;
//   state.InitForStack(stacks[0], true);
//   ...  state.SetCurrentCamera(camera); RenderTexture* target = state.GetTarget(true);
//   state.EndStack(); state.ReleaseTemporaryTextures();
//
// Index: [SECTION] Target description, Stacks, Rendering state, Scope.

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Textures/StereoRenderTexture.h"

typedef int32_t InstanceID;
class Camera;
class RenderTexture;
struct RenderSurfaceBase;
struct RenderTextureDesc;

// [SECTION] Target description: two cameras may share a stack when theirs are equal.
struct CameraTargetDesc
{
    Rectf viewport{0, 0, 0, 0};
    RenderTexture* targetTexture = nullptr;  // resolved; null for the screen
    RenderSurfaceBase* colorTargets[8] = {};
    RenderSurfaceBase* depthTarget = nullptr;
    int32_t targetDisplay = 0;
    // Colour targets that are neither null nor the device's default colour surface.
    int32_t explicitColorTargetCount = 0;
    bool stereo = false;

    bool operator==(const CameraTargetDesc& other) const;
    bool operator!=(const CameraTargetDesc& other) const { return !(*this == other); }
};

// Where the cameras of a stack render.
enum CameraTargetType
{
    kCameraTargetIntermediate = 0,       // the stack's intermediate; the last camera copies it out
    kCameraTargetDirect = 1,             // the target texture or explicit targets
    kCameraTargetScreen = 2,             // the back buffer
    kCameraTargetStereoIntermediate = 3, // an intermediate per eye
    kCameraTargetStereoEyeTextures = 4,  // the VR eye textures
    kCameraTargetStereoResolved = 5,     // a multisampled intermediate resolved into the eyes
};

// [SECTION] Stacks
struct CameraStack
{
    CameraStack();

    dynamic_array<InstanceID> cameras;  // render order
    CameraTargetDesc desc;
    bool needsIntermediate = false;  // image filters or a forced render texture
    bool hdr = false;
    bool deferred = false;
    bool msaa = false;
    bool hasCommandBuffers = false;
};

// The enabled cameras of a render-manager list in list order, a new stack wherever the
// target description changes. The stacks already in out are reused.
void BuildCameraStacks(const dynamic_array<InstanceID>& cameras, std::vector<CameraStack>& out);

// [SECTION] Rendering state
struct CameraStackRenderingState
{
    enum { kBuiltinTextureCount = 20 };

    CameraStackRenderingState() = default;
    ~CameraStackRenderingState();
    CameraStackRenderingState(const CameraStackRenderingState&) = delete;
    CameraStackRenderingState& operator=(const CameraStackRenderingState&) = delete;

    void InitForStack(const CameraStack& stack, bool firstStackOfFrame);
    // A stack of one (standalone and cubemap renders); sets the camera's current target.
    void InitForCamera(Camera& camera);
    int ChooseTargetType() const;

    // The texture the current camera renders into (null: the screen). With allowFinal
    // false the last camera of an intermediate stack gets the final target.
    RenderTexture* GetTarget(bool allowFinal) const;
    RenderTexture* GetStereoTarget(bool allowFinal) const;
    RenderTexture* GetFinalTarget() const;
    bool IsLastCamera() const { return m_CurrentCamera != nullptr && m_CurrentCamera == m_LastCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    void SetEye(int eye) { m_CurrentEye = eye; }
    int GetEye() const { return m_CurrentEye; }

    void GetIntermediateTargetDesc(bool stereo, RenderTextureDesc& out) const;
    // The stack's intermediate for the current eye, allocated from the temporary pool on
    // the first call (null when the pool cannot make it).
    RenderTexture* GetOrAllocateIntermediate(bool stereo);
    RenderTexture* GetIntermediate() const;
    // One texture per built-in type for the whole stack; type 1 is the device's active
    // target. A failure is cached as null too.
    RenderTexture* GetTemporaryBuiltinRenderTexture(int type, int width, int height, int depthFormat,
                                                    int colorFormat, uint32_t createFlags, int readWrite,
                                                    int sampleCount, int surfaceUsage);
    // Every built-in texture and the intermediate back to the pool.
    void ReleaseTemporaryTextures();
    // Stereo stacks: the multisampled intermediate resolved into the eye texture, then the
    // VR device told the camera's and the frame's stereo rendering ended.
    void EndStack();

    int GetTargetType() const { return m_TargetType; }
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    Camera* GetFirstCamera() const { return m_FirstCamera; }
    Camera* GetLastCamera() const { return m_LastCamera; }
    Camera* GetLeftEyeCamera() const { return m_LeftEyeCamera; }
    Camera* GetRightEyeCamera() const { return m_RightEyeCamera; }
    const CameraTargetDesc& GetDesc() const { return m_Desc; }
    bool GetNeedsIntermediate() const { return m_NeedsIntermediate; }
    bool GetHDR() const { return m_HDR; }
    bool GetDeferred() const { return m_Deferred; }
    bool GetMSAA() const { return m_MSAA; }
    bool GetHasCommandBuffers() const { return m_HasCommandBuffers; }
    bool IsFirstStackOfFrame() const { return m_FirstStackOfFrame; }
    // A built-in type's slot without asking for it (null: not asked, or it failed).
    RenderTexture* PeekBuiltinTexture(int type) const;

private:
    RenderTexture* m_BuiltinTextures[kBuiltinTextureCount] = {};
    uint32_t m_BuiltinRequested = 0;  // bit per type: asked for, also when it failed
    StereoRenderTexture m_Intermediate;
    int32_t m_TargetType = kCameraTargetScreen;
    Camera* m_CurrentCamera = nullptr;
    Camera* m_FirstCamera = nullptr;
    Camera* m_LastCamera = nullptr;
    Camera* m_LeftEyeCamera = nullptr;
    Camera* m_RightEyeCamera = nullptr;
    CameraTargetDesc m_Desc;
    int32_t m_CurrentEye = 0;
    bool m_NeedsIntermediate = false;
    bool m_HDR = false;
    bool m_Deferred = false;
    bool m_MSAA = false;
    bool m_HasCommandBuffers = false;
    bool m_FirstStackOfFrame = false;
};

// [SECTION] Scope: the camera becomes the render manager's current camera with a fresh
// single-camera state; the previous camera and state come back at the end, the scope's
// temporary textures released.
class CameraStackScope
{
public:
    explicit CameraStackScope(Camera& camera);
    ~CameraStackScope();
    CameraStackScope(const CameraStackScope&) = delete;
    CameraStackScope& operator=(const CameraStackScope&) = delete;

    CameraStackRenderingState& GetState() { return m_State; }

private:
    CameraStackRenderingState m_State;
    Camera* m_PreviousCamera;
    CameraStackRenderingState* m_PreviousState;
};
