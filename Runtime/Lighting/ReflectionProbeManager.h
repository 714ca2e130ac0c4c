#pragma once
// [SECTION] ReflectionProbeManager: the engine-wide reflection probes. Made and destroyed by
// the lighting module's class hooks, it keeps the default reflection the render settings
// hand it, the enabled probes, and their refresh requests: the immediate ones all run in
// the next update, the time-sliced ones one an update.
//
//   GetReflectionProbeManagerPtr()->SetDefaultReflection(cubemapID, intensity);
//   manager.ScheduleRefresh(kRenderAllBounces, probe, kAllProbeFaces);
//
// Main thread.

#include <stdint.h>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Lighting/ReflectionProbeData.h"

typedef int32_t InstanceID;
class Camera;
class MorvaScene;
class ReflectionProbe;
class RenderTexture;
class Texture;

// Bit i selects cube face i.
constexpr int kAllProbeFaces = 63;

// A pooled render target of a probe update: the texture the faces are rendered into and
// the convolution's scratch of the same settings, keyed by those settings. In use from
// AcquireRenderData until the update finishes or the probe goes.
struct ReflectionProbeRenderData
{
    Hash128 key;
    InstanceID textures[2] = {0, 0};
    bool ownsTextures = true;
    bool free = false;
};

struct ReflectionProbeRequest
{
    enum Kind { kRenderFaces = 0, kBlurFirstMip = 1, kFinishUpdate = 2, kRenderAllBounces = 3 };

    ReflectionProbe* probe;
    int faceMask;
    int kind;
};

// What executing a request does (ReflectionProbeRendering.cpp supplies the engine's).
class ReflectionProbeUpdateSteps
{
public:
    virtual void RenderFaces(ReflectionProbe& probe, int faceMask) = 0;
    virtual void ConvolveFirstMip(ReflectionProbe& probe) = 0;
    virtual void ConvolveRemainingMips(ReflectionProbe& probe) = 0;
    // Hands the result over: texture valid, refresh no longer pending, render data free.
    virtual void Finish(ReflectionProbe& probe) = 0;

protected:
    ~ReflectionProbeUpdateSteps() = default;
};

class ReflectionProbeManager
{
public:
    ReflectionProbeManager();
    // Frees the free pool entries (their textures kept), then the lists.
    ~ReflectionProbeManager();

    // The default (skybox or custom) reflection cube and its intensity.
    void SetDefaultReflection(InstanceID texture, float intensity);
    InstanceID GetDefaultReflectionTexture() const { return m_DefaultTexture; }
    float GetDefaultReflectionIntensity() const { return m_DefaultIntensity; }
    // [SECTION] Probe data
    // The default blend data, then a slot for each enabled cube probe in list order (other
    // probes only record slot 0).
    void RebuildProbeData();
    // Nothing for slot -1; a cube probe's box and record from its current texture.
    void FillProbeSlot(ReflectionProbe& probe, int slot);
    // A cube probe with a slot: its record's texture (null: the black cube) and decode values.
    void UpdateProbeTextureSlot(ReflectionProbe& probe, Texture* texture);
    const ReflectionProbeData& GetProbeData() const { return m_ProbeData; }
    // The default reflection texture, or the black cube (flag set) when it does not resolve.
    Texture* GetDefaultReflectionTexture(bool& usedBlackCube) const;
    Vector4f GetDefaultReflectionDecodeValues(const Texture* texture) const;

    // [SECTION] Enabled probes
    // Appended without a duplicate check (each AddToManager is matched by one removal).
    void AddProbe(ReflectionProbe& probe) { m_Probes.push_back(&probe); }
    bool IsListed(const ReflectionProbe& probe) const;
    const dynamic_array<ReflectionProbe*>& GetProbes() const { return m_Probes; }
    // Out of the list (the last one takes its place) and out of both queues (the others
    // keep their order); its data slot cleared.
    void RemoveProbe(InstanceID probe);

    // [SECTION] Requests
    // Nothing for an unlisted probe; a warning while requests run. A full refresh goes to
    // the immediate list once a probe, the other kinds to the back of the time-sliced queue.
    void ScheduleRefresh(int kind, ReflectionProbe& probe, int faceMask);
    const dynamic_array<ReflectionProbeRequest>& GetImmediateRequests() const { return m_Immediate; }
    const dynamic_array<ReflectionProbeRequest>& GetTimeSlicedRequests() const { return m_TimeSliced; }
    // Unlisted: a warning and the render ID unchanged. Pending and not forced (bit 0 of
    // flags): the render ID. Otherwise the requests of the slicing mode are queued, the
    // target stored, and the render ID becomes this frame's number.
    enum { kRequestForce = 1 };
    int RequestProbeUpdate(ReflectionProbe& probe, int timeSlicingMode, InstanceID targetTexture, int flags);
    // Every listed realtime every-frame probe, unforced, without a target.
    void RequestEveryFrameUpdates();
    // With realtime probes on in the quality level: every immediate request that may run
    // (an on-load probe waits for the GI output), then the front time-sliced one. True when
    // an update was finished by a time-sliced step.
    bool ProcessRefreshRequests();
    // Null: the engine's own rendering steps.
    void SetUpdateSteps(ReflectionProbeUpdateSteps* steps);

    // [SECTION] Probe rendering (ReflectionProbeRendering.cpp)
    // Into the probe's render data (acquired when it has none), by probe type.
    void RenderProbeFaces(ReflectionProbe& probe, int faceMask);
    // The result into the target texture (the realtime one destroyed) or into the realtime
    // texture (made when missing); valid, no longer pending, render data back in the pool.
    void FinishProbeUpdate(ReflectionProbe& probe);
    // "Reflection Probes Camera" (hide flags 61, disabled), made again when it is gone.
    Camera& GetProbeCamera();
    // A free entry of equal settings, else a new one with two textures.
    ReflectionProbeRenderData& AcquireRenderData(ReflectionProbe& probe);

    // [SECTION] Render data pool
    dynamic_array<ReflectionProbeRenderData*>& GetRenderDataPool() { return m_Pool; }
    // Frees the free entries (later ones move up), their owned textures destroyed when asked.
    void PurgeFreeRenderData(bool destroyTextures);
    // The engine's active-scene callback: a purge with textures.
    static void OnActiveSceneChanged(MorvaScene* previous, MorvaScene* current);

private:
    void Execute(const ReflectionProbeRequest& request);

    InstanceID m_DefaultTexture = 0;
    float m_DefaultIntensity = 1.0f;
    bool m_SchedulingAllowed = true;
    dynamic_array<ReflectionProbe*> m_Probes;
    dynamic_array<ReflectionProbeRequest> m_Immediate;
    // First in, first out.
    dynamic_array<ReflectionProbeRequest> m_TimeSliced;
    dynamic_array<ReflectionProbeRenderData*> m_Pool;
    ReflectionProbeData m_ProbeData;
    ReflectionProbeUpdateSteps* m_Steps;
    InstanceID m_ProbeCamera = 0;
};

// The pool key of a probe's render textures: device, type, size, HDR, colour space, sRGB.
Hash128 GetProbeRenderDataKey(const ReflectionProbe& probe);
// Default HDR or plain format, cube for cube probes, the probe's (or the target's) size
// clamped into 16..2048 with a warning, hide flags 61, the probe's name.
RenderTexture* CreateProbeRenderTexture(const ReflectionProbe& probe, bool useMipmaps);
bool ShouldUseProbeMipmaps();
void ConvolveProbeFirstMip(ReflectionProbe& probe);
void ConvolveProbeRemainingMips(ReflectionProbe& probe);
// Above 0 while a cube probe renders (the sun set-up gives no sun light then).
int GetReflectionProbeRenderDepth();
ReflectionProbeUpdateSteps& GetReflectionProbeRenderSteps();

ReflectionProbeManager* GetReflectionProbeManagerPtr();
void InitializeReflectionProbeManager();
void CleanupReflectionProbeManager();
