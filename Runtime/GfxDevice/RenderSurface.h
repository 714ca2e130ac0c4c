#pragma once
// [SECTION] Render surfaces and render-target setups.
// A render surface is the device's record of one colour or depth buffer that can be
// rendered to: the buffers of a render texture, and the two back-buffer surfaces that
// stand for the display. Callers hold surfaces by handle (a pointer to the record); the
// device creates, copies and destroys them (GfxDevice's render-surface operations) and
// binds sets of them through SetRenderTargets, which checks a setup before the back end
// sees it. Each back end appends its own fields to the head below; GetRenderSurfaceSize
// tells the whole record's size. Device owner's thread.
//
//   RenderTargetSetup setup = MakeRenderTargetSetup(1, &color, depth);
//   SetRenderTargets(device, setup);

#include <stddef.h>
#include <stdint.h>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// The head of every back end's surface record.
struct RenderSurfaceBase
{
    TextureID textureID;   // of the render texture the surface belongs to
    int32_t width;
    int32_t height;
    int32_t depth;         // volume depth or array slices; 1 for plain surfaces
    int32_t samples;       // 1 after allocation
    uint32_t flags;        // the render texture's creation flags, plus kSurfaceCreationFailed
    int32_t dim;           // texture dimension of the render texture
    uint8_t storeState;    // what happens to the contents when the surface is unbound
    uint8_t keepState;     // back-end state written with storeState
    uint8_t colorSurface;  // 1 colour, 0 depth
    uint8_t backBuffer;    // 1 for a back-buffer surface: DestroyRenderSurface leaves it
};
static_assert(sizeof(RenderSurfaceBase) == 32);

enum RenderSurfaceFlags : uint32_t
{
    // The back end could not make the API objects; the surface is returned all the same.
    kSurfaceCreationFailed = 0x40,
    // A VR eye texture's surface, and one whose storage the VR device may supply.
    kSurfaceVREyeTexture = 0x200,
    kSurfaceAllocateWithVRDevice = 0x400,
};

// Load and store actions of RenderTargetSetup.
enum RenderTargetLoadAction : uint8_t
{
    kRenderTargetLoad = 0,
    kRenderTargetClear = 1,
    kRenderTargetDontCareLoad = 2,
};
enum RenderTargetStoreAction : uint8_t
{
    kRenderTargetStore = 0,
    kRenderTargetDontCareStore = 1,  // any other value stores
};

// The render targets to bind; copied whole into the recording client's command stream.
struct RenderTargetSetup
{
    RenderSurfaceBase* color[kGfxMaxRenderTargets];
    RenderSurfaceBase* depth;  // or null
    int32_t colorCount;        // 0 .. kGfxMaxRenderTargets
    int32_t mipLevel;
    int32_t cubemapFace;       // -1: none
    int32_t depthSlice;
    uint32_t flags;            // kRenderTargetRebind
    uint8_t colorLoadAction[kGfxMaxRenderTargets];
    uint8_t colorStoreAction[kGfxMaxRenderTargets];
    uint8_t depthLoadAction;
    uint8_t depthStoreAction;
    uint8_t padding[2];
};
static_assert(sizeof(RenderTargetSetup) == 112);
static_assert(offsetof(RenderTargetSetup, depth) == 64);
static_assert(offsetof(RenderTargetSetup, colorCount) == 72);
static_assert(offsetof(RenderTargetSetup, mipLevel) == 76);
static_assert(offsetof(RenderTargetSetup, cubemapFace) == 80);
static_assert(offsetof(RenderTargetSetup, depthSlice) == 84);
static_assert(offsetof(RenderTargetSetup, flags) == 88);
static_assert(offsetof(RenderTargetSetup, colorLoadAction) == 92);
static_assert(offsetof(RenderTargetSetup, colorStoreAction) == 100);
static_assert(offsetof(RenderTargetSetup, depthLoadAction) == 108);
static_assert(offsetof(RenderTargetSetup, depthStoreAction) == 109);

enum RenderTargetSetupFlags : uint32_t
{
    kRenderTargetRebind = 0x10,  // bind again even when equal to the current setup (OpenGL ES)
};

// A setup of colorCount surfaces (load and store) and depth, mip 0, no cube face, slice 0.
RenderTargetSetup MakeRenderTargetSetup(int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth);

// The entry point every caller binds targets with. A setup is refused, with an error and
// nothing changed, when its colour count is outside 0..8, a colour slot holds null or a
// depth surface, or the depth slot holds a colour surface. Otherwise the device's active
// cube face, mip level and depth slice take the setup's, then SetRenderTargetsImpl binds.
void SetRenderTargets(GfxDevice& device, const RenderTargetSetup& setup);

// A new surface like source (its back end's fields included, so it shares source's API
// objects) but belonging to textureID; the back end hears of the change through
// AssignRenderSurfaceTextureID with the copied id. Null for a null source.
RenderSurfaceBase* CloneRenderSurfaceWithTextureID(GfxDevice& device, TextureID textureID, RenderSurfaceBase* source);
