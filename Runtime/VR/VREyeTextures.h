#pragma once
// [SECTION] The VR device's eye textures, mirror view, distortion and occlusion meshes.
// The manager makes the eye textures from the provider's description at the device's render
// scale in one of three layouts (1 one texture per eye, 2 one double-wide texture, 4 one
// two-slice array), cycles through one set per frame in flight and, when the engine renders
// in a layout the provider cannot take, renders into a set of its own and copies into the
// provider's before present. The mirror draws the eye textures onto the back buffer; mode 4
// draws them through the provider's lens-distortion grid. Main thread.
//
//   CreateEyeTextures(device);            // rendering starts or the scale changed
//   SelectEyeTextureSet(device, frame);   // frame begin
//   ... cameras render into GetEyeTexture(eye) ...
//   CopyEyeTexturesToProvider(device);    // before present

#include <stdint.h>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

typedef int32_t InstanceID;
class Mesh;
class RenderTexture;
class Shader;
class VRDevice;
struct RenderSurfaceBase;
struct RenderTextureDesc;
struct VRDeviceState;

enum VREyeTextureLayout
{
    kVRLayoutNone = 0,
    kVRLayoutPerEye = 1,
    kVRLayoutDoubleWide = 2,
    kVRLayoutArray = 4,
};

// Grid of the distortion mesh; one mesh per eye.
enum
{
    kVRDistortionColumns = 40,
    kVRDistortionRows = 40,
    kVRDistortionVertexCount = kVRDistortionColumns * kVRDistortionRows,
    kVRDistortionIndexCount = (kVRDistortionColumns - 1) * (kVRDistortionRows - 1) * 6,
};

struct VREyeTextureSet
{
    RenderTexture* m_Texture[2] = {nullptr, nullptr};  // layouts 2 and 4 use index 0 only
    RenderSurfaceBase* m_Surface[2] = {nullptr, nullptr};  // recorded as the back end makes them
    int32_t m_Layout = kVRLayoutNone;
};

class VREyeTextureManager
{
public:
    VREyeTextureManager();
    ~VREyeTextureManager();  // the distortion resources go with it
    VREyeTextureManager(const VREyeTextureManager&) = delete;
    VREyeTextureManager& operator=(const VREyeTextureManager&) = delete;

    void Configure(int requestedLayout, bool srgb, int samples);
    // Supported layouts, eye size, set count, colour format, depth key and flags.
    void CopyDescription(const VRDeviceState& state);

    bool Create(float scale);
    // Destroys every texture of the engine set and the sets; answers how many went.
    int DestroyTextures();
    void SelectSet(uint32_t frameCount);
    void CopyToProvider();

    int GetDepthFormat() const;
    int GetLayoutInUse() const;
    RenderTextureDesc GetDesc() const;
    int EyeWidth(int layout) const;
    int EyeHeight() const;
    // Render-texture bytes of the texture at that scale, times the samples; 0 without one.
    uint64_t EstimateMemory(const RenderTexture* texture, float scale) const;
    // Records the surface with the set and eye whose texture it belongs to.
    bool FindSurfaceByTexture(RenderSurfaceBase* surface, int& set, int& eye);
    bool FindSurface(const RenderSurfaceBase* surface, int& set, int& eye) const;

    // [SECTION] Mirror and distortion
    void MirrorBlit(const VRDeviceState& state, int mode, bool letterbox, const Rectf& left, const Rectf& right);
    void EnsureDistortion(const VRDeviceState& state);
    void DrawDistortion(RenderTexture* left, RenderTexture* right);
    Mesh* GetDistortionMesh(int eye) const;

    const VREyeTextureSet* GetCurrentSet() const { return m_CurrentSet; }
    const VREyeTextureSet* GetProviderSet() const { return m_ProviderSet; }
    const VREyeTextureSet& GetSet(int index) const { return m_Sets[(size_t)index]; }
    int GetSetCount() const { return (int)m_Sets.size(); }
    const VREyeTextureSet& GetEngineSet() const { return m_EngineSet; }
    bool IsCopyingToProvider() const { return m_CopyToProvider; }
    float GetRenderScale() const { return m_RenderScale; }
    int GetSamples() const { return m_Samples; }
    int GetRequestedLayout() const { return m_RequestedLayout; }
    uint32_t GetFlags() const { return m_Flags; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }

private:
    bool CreateAllSets(int layout, int samples);
    bool CreateSet(int layout, bool providerOwned, int samples, int index, VREyeTextureSet& set);
    // Made into slot (null again when it fails).
    bool CreateEyeTexture(RenderTexture*& slot, int eye, int vrUsage, int width, int height, int samples, bool array,
                          bool providerOwned, const char* name);
    void ClearTextures();
    void DestroyDistortion();

    dynamic_array<VREyeTextureSet> m_Sets;
    VREyeTextureSet m_EngineSet;
    VREyeTextureSet* m_CurrentSet = nullptr;
    VREyeTextureSet* m_ProviderSet = nullptr;
    int32_t m_RequestedLayout = kVRLayoutPerEye;
    uint32_t m_SupportedLayouts = 0;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_SetCount = 0;
    int32_t m_ColorFormat = 0;
    int32_t m_DepthKey = 0;
    uint32_t m_Flags = 0;
    RenderSurfaceBase* m_SharedColor[2] = {nullptr, nullptr};
    RenderSurfaceBase* m_SharedDepth[2] = {nullptr, nullptr};
    float m_RenderScale = 1.0f;
    int32_t m_Samples = 1;
    bool m_CopyToProvider = false;
    bool m_SRGB = false;
    Shader* m_DistortionShader = nullptr;
    InstanceID m_DistortionMaterial = 0;
    InstanceID m_DistortionMesh[2] = {0, 0};
};

// [SECTION] Drawing helpers
// Draws the source rectangle of source (null draws nothing) into the target rectangle of
// target (null: the back buffer) with the blit material (its array variant for an array
// source); corners in 0..1 units.
void DrawTextureRect(RenderTexture* source, const Vector2f& sourceMin, const Vector2f& sourceMax, RenderTexture* target,
                     const Vector2f& targetMin, const Vector2f& targetMax, bool flipV, bool arraySource);

struct VRFittedRects
{
    Vector2f sourceMin, sourceMax, targetMin, targetMax;
};
// Fits the source rectangle of a tw x th texture into the target rectangle of a W x H target,
// both centred: letterbox shrinks the drawn target, crop the used source. False (nothing to
// draw) when any size is zero.
bool FitRects(float tw, float th, const Rectf& source, float W, float H, const Rectf& target, bool letterbox,
              VRFittedRects& out);

// Fills mesh with the provider's distortion grid of the eye, squeezed into its half of the
// screen.
void BuildDistortionMesh(const VRDeviceState& state, int eye, Mesh& mesh);

// [SECTION] Device level
// What the graphics device offers for single-pass stereo: instanced stereo, and the method of
// the single-pass setting (0 none, 1 double-wide, 3 multiview). A back end that supports
// them fills this at start-up; none of this system's back ends does yet.
struct VRStereoSupport
{
    bool instancing = false;
    int32_t singlePassMethod = 0;
};
VRStereoSupport& GetVRStereoSupport();
// The stereo method in effect: 0 multi-pass, 1 double-wide, 2 instanced, 3 multiview.
int GetVRStereoMethod();
// True when the device may render (a set count of 0 makes no textures and succeeds).
bool CreateEyeTextures(VRDevice& device);
void ReleaseEyeTextures(VRDevice& device);
void SelectEyeTextureSet(VRDevice& device, uint32_t frameCount);
void CopyEyeTexturesToProvider(VRDevice& device);
void RenderMirror(VRDevice& device);
void DrawOcclusionMesh(VRDevice& device, const Rectf& viewport);
