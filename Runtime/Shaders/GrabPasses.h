#pragma once
// [SECTION] Grab passes: copies of what has been rendered so far into pooled temporary
// textures, which later passes read as a texture property. A named grab is copied once per
// camera and shared by every pass naming it; an unnamed one ("_GrabTexture") is taken again
// at every pass, the previous copy going back to the pool. Pass application grabs at once
// (GrabNow); a render loop that knows its passes ahead prepares the grabs (PrepareGrabPass)
// into a GrabMap and copies when each pass is reached (ApplyPreparedGrab). The cameras give
// everything back when a camera has finished (ReleaseGrabTextures). Main thread.
//
//   GrabMap grabs(kMemTempAlloc);
//   PrepareGrabPass(grabs, pass, camera);                       // while collecting passes
//   Pictrix::ApplyPass(pass, key, sheet, context, shader, 0, &grabs, nullptr);
//   grabs.Clear();   ...   ReleaseGrabTextures();               // end of the camera

#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

class Camera;
class RenderTexture;
struct RenderSurfaceBase;
struct ShaderPassContext;
namespace Pictrix { class Pass; }

// One prepared grab: the texture under the grab's name, its colour surface, the rectangle
// to copy and the state flags.
struct GrabSheet
{
    enum : uint8_t
    {
        kUnnamed = 1u << 0,  // copied at every pass
        kCopied = 1u << 1,   // copied already, or the texture was reused
    };

    explicit GrabSheet(MemLabelIdentifier label) : properties(label) {}

    ShaderPropertySheet properties;
    RenderSurfaceBase* surface = nullptr;
    RectInt rect = {0, 0, 0, 0};
    uint8_t flags = 0;
};

// The prepared grabs of one render loop, ordered by grab name; the sheets live in the map's
// label until Clear.
class GrabMap
{
public:
    explicit GrabMap(MemLabelIdentifier label) : m_Label(label), m_Entries(label) {}
    ~GrabMap() { Clear(); }
    GrabMap(const GrabMap&) = delete;
    GrabMap& operator=(const GrabMap&) = delete;

    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    GrabSheet* Find(int32_t name) const;
    // Takes ownership; replaces (and frees) a sheet already there.
    void Insert(int32_t name, GrabSheet* sheet);
    // Destroys every sheet and empties the map.
    void Clear();
    size_t GetCount() const { return m_Entries.size(); }

private:
    struct Entry
    {
        int32_t name;
        GrabSheet* sheet;
    };
    MemLabelIdentifier m_Label;
    dynamic_array<Entry> m_Entries;  // ascending by name
};

// The texture for a grab of camera: the named one of this camera when it exists (reused
// true, nothing copied), else a fresh pooled texture of the grab rectangle's size in the
// camera's format, named "GrabPass Temp", filled now when copyNow. Null when the pool has
// none. The previous unnamed texture goes back to the pool first.
RenderTexture* GetGrabTexture(const Camera& camera, int32_t name, bool unnamed, bool copyNow, bool& reused);
// Grabs for pass into the context's sheet (name -1: "_GrabTexture"); nothing without a
// current camera.
void GrabNow(int32_t name, ShaderPassContext& context);
// Prepares pass's grab for camera; true when the grab is available.
bool PrepareGrabPass(GrabMap& map, const Pictrix::Pass& pass, const Camera& camera);
// Copies a prepared grab when it is due and puts its texture into the context's sheet.
void ApplyPreparedGrab(int32_t name, ShaderPassContext& context, GrabMap& map);
// Every grab texture back to the pool.
void ReleaseGrabTextures();
// Forgets the grab textures without releasing them.
void ResetGrabTextures();
// Start-up of graphics: ResetGrabTextures, and the grab operations registered with pass
// application.
void InitializeGrabPasses();

// The textures held now (tests).
RenderTexture* GetUnnamedGrabTexture();
int GetNamedGrabTextureCount();
