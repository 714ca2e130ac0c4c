#pragma once
// [SECTION] Halos: soft glow sprites around points in the world. The `Halo` component
// (class 122) gives its game object a halo of its own colour and size; lights with their
// halo on register through the same HaloManager. Each camera draws every visible halo of
// its culling layers in one draw: small camera-facing cones (a fan of eight triangles in
// one strip, 21 vertices a halo) built in geometry jobs of up to 64 halos. `HaloLayer`
// (class 125) exists as a class only: every camera draws halos. The manager lives with the
// render manager. Main thread; the jobs write only their own vertices.
//
//   HaloManager* halos = GetHaloManagerPtr();
//   const int handle = halos->AddHalo();
//   halos->UpdateHalo(handle, position, ColorRGBA32(255, 200, 0, 255), 1u << layer, 2.0f);
//   halos->RenderHalos(context, results, camera.GetWorldToCameraMatrix());
//
// Index: [SECTION] Halo, HaloLayer, HaloManager, geometry.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"

class CullResults;
struct FlareVertex;
struct MessageData;
struct ShaderPassContext;

// [SECTION] Halo (class 122)
// Stored after the Behaviour fields: "m_Color" (four bytes r, g, b, a in any byte order),
// "m_Size".
class Halo : public Behaviour
{
    MORVA_OBJECT_CLASS(Halo, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 122 };
    Halo(MemLabelIdentifier label, CreationMode mode);

    // The "OnTransformChanged" handler.
    static void InitializeClass();
    static void CleanupClass() {}

    // Colour (128, 128, 128, 255), size 5.
    void Reset() override;
    // After the base: a registered halo sends its state again unless mode bit 0 is set.
    void AwakeAfterLoad(int mode) override;
    // A record of the manager (none without one), then its state; leaving deletes it.
    void AddToManager() override;
    void RemoveFromManager() override;

    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    int GetHandle() const { return m_Handle; }

protected:
    ~Halo() override;

private:
    void SendState();
    static void OnTransformChangedMessage(Object* receiver, int, MessageData&);

    ColorRGBA32 m_Color{0, 0, 0, 0};
    float m_Size = 0.0f;
    int32_t m_Handle = 0;
};

// [SECTION] HaloLayer (class 125)
class HaloLayer : public Behaviour
{
    MORVA_OBJECT_CLASS(HaloLayer, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 125 };
    HaloLayer(MemLabelIdentifier label, CreationMode mode);

    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~HaloLayer() override;
};

// [SECTION] HaloManager
struct HaloRecord
{
    Vector3f position;        // world
    Vector3f cameraPosition;  // in the space of the camera drawn last
    ColorRGBA32 color;
    float size;
    int32_t handle;  // unique among the records, from 1
    uint32_t layers;  // 1 << the owner's layer
};

class HaloManager
{
public:
    enum { kHalosPerJob = 64, kVerticesPerHalo = 21 };

    HaloManager();
    ~HaloManager();
    HaloManager(const HaloManager&) = delete;
    HaloManager& operator=(const HaloManager&) = delete;

    // The last record's handle + 1 (1 for an empty list): a record at the origin, colour
    // (0, 0, 0, 255), size 1, layers 1.
    int AddHalo();
    // The first record of the handle; nothing without one.
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, uint32_t layers, float size);
    // The first record of the handle goes; the later ones move down in order.
    void DeleteHalo(int handle);

    // The current camera's halos: nothing for an empty list or a replacement shader. Every
    // record's camera-space position is updated; halos wholly in front of the camera, of a
    // layer it draws and of a size above 0 are drawn with the light-halo material.
    void RenderHalos(ShaderPassContext& context, const CullResults& results, const Matrix4x4f& worldToCamera);

    const dynamic_array<HaloRecord>& GetRecords() const { return m_Records; }
    // The halos and geometry jobs of the last render that drew.
    int GetLastDrawnHaloCount() const { return m_LastDrawn; }
    int GetLastJobCount() const { return m_LastJobs; }

private:
    dynamic_array<HaloRecord> m_Records;
    InstanceID m_Material = kInstanceIDNone;
    int m_LastDrawn = 0;
    int m_LastJobs = 0;
};

// Made with the render manager and destroyed with it; null outside that span.
HaloManager* GetHaloManagerPtr();
void CreateHaloManager();
void DestroyHaloManager();

// [SECTION] Geometry
// One halo's 21 vertices. p: its camera-space position; with stereo the vertices face
// cameraPosition in world space around the world position instead.
void BuildHaloGeometry(const HaloRecord& halo, bool stereo, const Vector3f& cameraPosition, bool linear,
                       FlareVertex* out);
