/*
 * Holds the flare asset, the components that feed it into the scene and the manager that fades and
 * draws flares. A lens flare component owns a handle to a record in the manager and resends its
 * whole state on changes; a flare layer registers its camera. For each registered camera the
 * manager keeps one brightness per record, at the same index. Rendering first updates those values
 * with ray casts run as jobs, then builds the sprites in geometry jobs and draws them in runs that
 * share a texture.
 */
#include "Runtime/Camera/LensFlares.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/IRaycast.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/TempMemoryHolder.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Base/ShaderPropertyLookup.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/MeshDrawing.h"
#include "Runtime/Textures/Texture.h"

MORVA_ATTACH_CLASS(Flare, 121);
MORVA_ATTACH_CLASS_WITH_HOOKS(LensFlare, 123, &LensFlare::InitializeClass, nullptr, &LensFlare::CleanupClass);
MORVA_ATTACH_CLASS(FlareLayer, 124);

namespace
{
    // Created by the first Get and dropped by Destroy. Code that only wants to unregister asks
    // GetIfExists, so that shutdown does not create the manager again.
    FlareManager* s_FlareManager = nullptr;
}

// [SECTION] Flare
Flare::Flare(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode), m_Elements(label) {}

Flare::~Flare() {}

void Flare::Reset()
{
    Super::Reset();
    // A new flare starts with one element sitting on the light itself (position 0); with an empty
    // list it would never be drawn.
    FlareElement element;
    element.m_ImageIndex = 0;
    element.m_Position = 0.0f;
    element.m_Size = 0.5f;
    element.m_Color = ColorRGBAf(1, 1, 1, 0);
    element.m_UseLightColor = true;
    element.m_Rotate = false;
    element.m_Zoom = true;
    element.m_Fade = true;
    m_Elements.clear();
    m_Elements.push_back(element);
    m_TextureLayout = 0;
    m_UseFog = true;
}

Texture* Flare::GetTexture() const
{
    return m_FlareTexture.Get();
}

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = PPtr<Texture>(texture);
}

template<class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    // The strings are the keys of the saved data, so renaming one loses the value stored under the
    // old name.
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture");
    transfer.Transfer(m_TextureLayout, "m_TextureLayout");
    transfer.Transfer(m_Elements, "m_Elements");
    transfer.Transfer(m_UseFog, "m_UseFog");
}

MORVA_IMPLEMENT_TRANSFERS(Flare)

// [SECTION] LensFlare
LensFlare::LensFlare(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

LensFlare::~LensFlare() {}

void LensFlare::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<LensFlare>(), EngineMessages::OnTransformChanged,
                                                &LensFlare::OnTransformChangedMessage, ::TypeOf<int>());
}

void LensFlare::OnTransformChangedMessage(Object* receiver, int, MessageData&)
{
    LensFlare* flare = static_cast<LensFlare*>(receiver);
    // Without a handle there is no record to refresh; the state is sent in full when the flare is
    // added.
    if (flare->m_Handle != -1)
        flare->SendState();
}

void LensFlare::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(1, 1, 1, 0);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    // A bit mask: 6 sets bits 1 and 2, so objects on layers 1 and 2 do not block the flare.
    m_IgnoreLayers = 6;
    m_Directional = false;
}

void LensFlare::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Loaded fields may differ from what the manager holds, so a registered flare resends them
    // unless bit 0 of the mode is set.
    if ((mode & 1) == 0 && m_Handle != -1)
        SendState();
}

void LensFlare::AddToManager()
{
    // The handle must come first, since SendState addresses the record by it.
    m_Handle = FlareManager::Get().AddFlare();
    SendState();
}

void LensFlare::RemoveFromManager()
{
    if (m_Handle == -1)
        return;
    if (FlareManager* manager = FlareManager::GetIfExists())
        manager->DeleteFlare(m_Handle);
    // Clearing the handle makes a second removal do nothing and stops later setters from writing
    // to a slot that may have a new owner.
    m_Handle = -1;
}

void LensFlare::SendState()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    Vector3f position(0, 0, 0);
    // One field serves both kinds: a directional flare sends its forward direction in world space,
    // a point flare its world position. Without a transform it stays zero.
    if (transform != nullptr)
        position = m_Directional ? transform->TransformDirection(Vector3f(0, 0, 1)) : transform->GetPosition();
    FlareManager::Get().UpdateFlare(m_Handle, m_Flare.Get(), position, m_Directional, m_Color, m_IgnoreLayers,
                                    m_Brightness, m_FadeSpeed);
}

Flare* LensFlare::GetFlare() const
{
    return m_Flare.Get();
}

#define MORVA_LENS_FLARE_SETTER(NAME, TYPE, FIELD) \
    void LensFlare::Set##NAME(TYPE value)            \
    {                                                \
        FIELD = value;                               \
        if (m_Handle != -1)                          \
            SendState();                             \
    }
// Each setter stores the value and, if the flare is registered, resends the whole state, even when
// the value is unchanged.
MORVA_LENS_FLARE_SETTER(Color, const ColorRGBAf&, m_Color)
MORVA_LENS_FLARE_SETTER(Brightness, float, m_Brightness)
MORVA_LENS_FLARE_SETTER(FadeSpeed, float, m_FadeSpeed)
MORVA_LENS_FLARE_SETTER(IgnoreLayers, uint32_t, m_IgnoreLayers)
MORVA_LENS_FLARE_SETTER(Directional, bool, m_Directional)
MORVA_LENS_FLARE_SETTER(Flare, Flare*, m_Flare)
#undef MORVA_LENS_FLARE_SETTER

template<class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    // The mask travels as a BitField and is copied back afterwards, which is what stores the value
    // on reading; on writing the copy changes nothing.
    BitField ignoreLayers(m_IgnoreLayers);
    transfer.Transfer(ignoreLayers, "m_IgnoreLayers");
    m_IgnoreLayers = ignoreLayers.m_Bits;
    transfer.Transfer(m_Directional, "m_Directional");
}

MORVA_IMPLEMENT_TRANSFERS(LensFlare)

// [SECTION] FlareLayer
FlareLayer::FlareLayer(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

FlareLayer::~FlareLayer() {}

void FlareLayer::AddToManager()
{
    // The camera is remembered so that removal unregisters the same one that was added. A layer on
    // an object without a camera registers nothing.
    m_Camera = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Camera>() : nullptr;
    if (m_Camera != nullptr)
        FlareManager::Get().AddCamera(*m_Camera);
}

void FlareLayer::RemoveFromManager()
{
    if (m_Camera != nullptr)
        if (FlareManager* manager = FlareManager::GetIfExists())
            manager->RemoveCamera(*m_Camera);
    m_Camera = nullptr;
}

template<class TransferFunction>
void FlareLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(FlareLayer)

// [SECTION] FlareManager: records and cameras
FlareManager& FlareManager::Get()
{
    if (s_FlareManager == nullptr)
        s_FlareManager = MORVA_NEW(FlareManager, kMemRenderer)();
    return *s_FlareManager;
}

FlareManager* FlareManager::GetIfExists()
{
    return s_FlareManager;
}

void FlareManager::Destroy()
{
    MORVA_DELETE(s_FlareManager, kMemRenderer);
    s_FlareManager = nullptr;
}

FlareManager::FlareManager() : m_Cameras(kMemRenderer), m_Records(kMemRenderer) {}

FlareManager::~FlareManager()
{
    // Entries hold plain pointers to their brightness arrays, so the manager must free them
    // itself.
    for (CameraBrightness& entry : m_Cameras)
        MORVA_DELETE(entry.brightness, kMemRenderer);
}

FlareManager::CameraBrightness* FlareManager::FindCamera(const Camera& camera) const
{
    CameraBrightness* begin = const_cast<CameraBrightness*>(m_Cameras.begin());
    CameraBrightness* end = const_cast<CameraBrightness*>(m_Cameras.end());
    // Entries are kept sorted by camera address, which this binary search relies on; AddCamera
    // inserts at the matching place.
    CameraBrightness* at = std::lower_bound(begin, end, &camera, [](const CameraBrightness& entry, const Camera* key) {
        return entry.camera < key;
    });
    return at != end && at->camera == &camera ? at : nullptr;
}

int FlareManager::AddFlare()
{
    // The lowest free slot is reused before the arrays grow. With slots used, free, used the
    // answer is 1; with all three used it is 3. A reused record keeps the former flare's values
    // until UpdateFlare, so callers send their state right after.
    for (size_t i = 0; i < m_Records.size(); ++i)
        if (m_Records[i].used == 0)
        {
            m_Records[i].used = 1;
            // The slot's old brightness would otherwise let the new flare start partly faded in.
            for (CameraBrightness& entry : m_Cameras)
                (*entry.brightness)[i] = 0.0f;
            return (int)i;
        }
    m_Records.push_back(FlareRecord());
    // Every camera's array grows together with the records, so one handle indexes both.
    for (CameraBrightness& entry : m_Cameras)
        entry.brightness->push_back(0.0f);
    return (int)m_Records.size() - 1;
}

void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional,
                               const ColorRGBAf& color, uint32_t ignoreLayers, float brightness, float fadeSpeed)
{
    if (handle < 0 || handle >= (int)m_Records.size())
        return;
    FlareRecord& record = m_Records[handle];
    record.color = color;
    record.position = position;
    // Stored by ID, so an asset destroyed in the meantime resolves to null at drawing instead of
    // leaving a dangling pointer.
    record.flare = flare != nullptr ? flare->GetInstanceID() : 0;
    record.ignoreLayers = ignoreLayers;
    record.brightness = brightness;
    record.fadeSpeed = fadeSpeed;
    record.directional = directional ? 1 : 0;
    // This also claims the slot, so a handle must not be updated after it has been deleted.
    record.used = 1;
}

void FlareManager::DeleteFlare(int handle)
{
    // Slots are only marked free; removing one would shift the handles of the flares after it.
    if (handle >= 0 && handle < (int)m_Records.size())
        m_Records[handle].used = 0;
}

void FlareManager::AddCamera(Camera& camera)
{
    CameraBrightness* entry = FindCamera(camera);
    if (entry == nullptr)
    {
        CameraBrightness* at = std::lower_bound(m_Cameras.begin(), m_Cameras.end(), &camera,
                                                [](const CameraBrightness& e, const Camera* key) { return e.camera < key; });
        // The index is taken before the insertion, which may move the array and leave the iterator
        // invalid.
        const size_t index = (size_t)(at - m_Cameras.begin());
        m_Cameras.insert(at, CameraBrightness{&camera, MORVA_NEW(dynamic_array<float>, kMemRenderer)(kMemRenderer)});
        entry = &m_Cameras[index];
    }
    // Adding a known camera again restarts its fades from zero, with one value per record.
    entry->brightness->clear();
    entry->brightness->resize(m_Records.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera& camera)
{
    CameraBrightness* entry = FindCamera(camera);
    if (entry == nullptr)
        return;
    // Erasing the entry drops only the pointer, so the array goes first.
    MORVA_DELETE(entry->brightness, kMemRenderer);
    m_Cameras.erase(entry);
}

const FlareRecord* FlareManager::GetRecord(int handle) const
{
    return handle >= 0 && handle < (int)m_Records.size() ? &m_Records[handle] : nullptr;
}

float FlareManager::GetBrightness(const Camera& camera, int handle) const
{
    const CameraBrightness* entry = FindCamera(camera);
    // The answer -1 means an unknown camera or handle, as distinct from 0 for a flare faded out
    // completely.
    if (entry == nullptr || handle < 0 || handle >= (int)entry->brightness->size())
        return -1.0f;
    return (*entry->brightness)[handle];
}

bool FlareManager::HasCamera(const Camera& camera) const
{
    return FindCamera(camera) != nullptr;
}

// [SECTION] FlareManager: visibility and fade
namespace
{
    struct FlareVisibilityItem
    {
        // The record is a copy, but brightness points into the camera's array, which must not be
        // resized while the jobs run.
        FlareRecord record;
        float* brightness;
        Vector3f viewport;
    };

    struct FlareVisibilityBatch
    {
        Vector3f cameraPosition;
        float farClip;
        float deltaTime;
        int32_t count;
        FlareVisibilityItem items[FlareManager::kRecordsPerVisibilityJob];
    };

    float FlareTarget(const FlareVisibilityBatch& batch, const FlareVisibilityItem& item)
    {
        const FlareRecord& record = item.record;
        const Vector3f& v = item.viewport;
        // A point flare beyond the far plane, or a flare outside the view rectangle, gets target 0
        // without a ray cast. Directional flares have no distance to compare.
        const bool candidate =
            (record.directional != 0 || v.z < batch.farClip) && v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f;
        if (!candidate)
            return 0.0f;
        IRaycast* raycast = GetIRaycast();
        // With no ray caster available nothing can block a flare, so it counts as visible.
        if (raycast == nullptr)
            return 1.0f;
        Vector3f direction;
        float distance;
        if (record.directional != 0)
        {
            direction = -record.position;
            distance = 10000.0f;
        }
        else
        {
            // The ray ends at the flare, so objects behind it do not hide it.
            direction = record.position - batch.cameraPosition;
            distance = Magnitude(direction);
        }
        const float length = Magnitude(direction);
        // A flare at the camera's own position has nothing in between.
        if (!(length > 0.0f))
            return 1.0f;
        direction = direction / length;
        RaycastHit hit;
        return raycast->Raycast(Ray(batch.cameraPosition, direction), ~record.ignoreLayers, kQueryTriggerUseGlobal, hit,
                                distance) ? 0.0f : 1.0f;
    }

    void RunVisibilityBatch(void* data)
    {
        FlareVisibilityBatch* batch = static_cast<FlareVisibilityBatch*>(data);
        for (int i = 0; i < batch->count; ++i)
        {
            FlareVisibilityItem& item = batch->items[i];
            const float target = FlareTarget(*batch, item);
            // Fading in takes whole steps and fading out half steps. Speed 3 at 0.02 seconds a
            // frame gives a step of 0.06: about 17 frames from 0 to 1 and about 34 back. The
            // clamps stop the value from overshooting its target of 0 or 1.
            const float step = item.record.fadeSpeed * batch->deltaTime;
            float current = *item.brightness;
            if (target > current)
                current = std::min(current + step, 1.0f);
            else if (target < current)
                current = std::max(current - step * 0.5f, 0.0f);
            *item.brightness = current;
        }
        // The batch belongs to its job and is freed here, so nobody may read it after the job has
        // run.
        MORVA_FREE(kMemTempJobAlloc, batch);
    }
}

void FlareManager::Update()
{
    m_LastVisibilityJobs = 0;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    CameraBrightness* entry = camera != nullptr ? FindCamera(*camera) : nullptr;
    if (entry == nullptr)
        return;
    const Vector3f cameraPosition = camera->GetPosition();
    // Outside play mode a full second passes per update, so the default speed of 3 takes a flare
    // all the way in or out at once.
    const float deltaTime = IsWorldPlaying() ? GetTimeManager().GetDeltaTime() : 1.0f;

    // The working arrays stay on the stack below 2000 bytes.
    const size_t maxJobs = (m_Records.size() + kRecordsPerVisibilityJob - 1) / kRecordsPerVisibilityJob;
    // Room for the case that each slot is in use; free slots only leave entries over, so the count
    // below cannot run past the end.
    TempMemoryHolder<JobFunctionAndData, 2000 / sizeof(JobFunctionAndData)> jobs(maxJobs);
    int jobCount = 0;
    FlareVisibilityBatch* batch = nullptr;
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        const FlareRecord& record = m_Records[i];
        if (record.used == 0)
            continue;
        if (batch == nullptr || batch->count == kRecordsPerVisibilityJob)
        {
            batch = static_cast<FlareVisibilityBatch*>(MORVA_MALLOC(kMemTempJobAlloc, sizeof(FlareVisibilityBatch)));
            // Out of memory, the flares not yet batched keep their brightness for this update; the
            // batches already made still run.
            if (batch == nullptr)
                break;
            batch->cameraPosition = cameraPosition;
            batch->farClip = camera->GetFar();
            batch->deltaTime = deltaTime;
            batch->count = 0;
            jobs[jobCount++] = JobFunctionAndData{&RunVisibilityBatch, batch};
        }
        const Vector3f point = record.directional != 0 ? cameraPosition + record.position : record.position;
        batch->items[batch->count++] =
            FlareVisibilityItem{record, &(*entry->brightness)[i], camera->WorldToViewportPoint(point)};
    }
    m_LastVisibilityJobs = jobCount;
    if (jobCount == 0)
        return;
    // Without a job queue the same batches run here one after another, which also frees them.
    if (GetJobQueue() == nullptr)
    {
        for (int j = 0; j < jobCount; ++j)
            jobs[j].function(jobs[j].userData);
        return;
    }
    JobFence fence;
    ScheduleMultipleJobs(fence, jobs.data(), jobCount);
    // The wait is required: the jobs write into the brightness array that the caller reads next.
    SyncFence(fence);
}

// [SECTION] FlareManager: rendering
namespace
{
    // One render's job data: the header, the device's job records, then the per-flare inputs
    // and their copied elements, in one job-temporary block freed after the last job.
    struct alignas(16) FlareJobBlock
    {
        int32_t count;
        FlareGeometryInput* flares;
        DynamicVBOGeometryJobInstruction* Jobs() { return reinterpret_cast<DynamicVBOGeometryJobInstruction*>(this + 1); }
    };
    // The job records start right behind the header, and BlockOf steps back by exactly one header.
    // The fixed size of 16 also keeps the records on a 16-byte boundary.
    static_assert(sizeof(FlareJobBlock) == 16);

    FlareJobBlock& BlockOf(DynamicVBOGeometryJobInstruction* firstJob)
    {
        // Valid only for the first job record; any other address would give a wrong header.
        return reinterpret_cast<FlareJobBlock*>(firstJob)[-1];
    }

    void RunFlareJob(void* data)
    {
        DynamicVBOGeometryJobInstruction* job = static_cast<DynamicVBOGeometryJobInstruction*>(data);
        // The job value is the record's own index, so subtracting it leads back to the first
        // record: job 3 steps back three.
        FlareJobBlock& block = BlockOf(job - job->jobValue);
        if (job->vertexPointer != nullptr && job->indexPointer != nullptr)
            BuildFlareGeometry(block.flares[job->jobValue], static_cast<FlareVertex*>(job->vertexPointer),
                               job->indexPointer);
    }

    void FreeFlareJobs(void* data)
    {
        // The data must be the first job record. This one call frees the header, records, inputs
        // and copied elements together.
        MORVA_FREE(kMemTempJobAlloc, &BlockOf(static_cast<DynamicVBOGeometryJobInstruction*>(data)));
    }

    float FogDensity()
    {
        ILighting* lighting = GetILighting();
        // A density of 0 makes the fog factor exp(0) = 1, so flares that use fog stay undimmed
        // when there is none.
        return lighting != nullptr && lighting->GetFog() ? lighting->GetFogDensity() : 0.0f;
    }

    struct DrawnFlare
    {
        int record;
        float brightness;
        Flare* flare;
        Texture* texture;
    };
}

void FlareManager::RenderFlares(const Matrix4x4f& worldToCamera)
{
    m_LastDrawnFlares = 0;
    // Kept by ID: the engine's object clean-up may take the material first.
    Material* material = PPtr<Material>::FromInstanceID(m_Material).Get();
    // The material may be created or replaced through the local pointer, so its ID is stored again
    // below.
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->GetBuiltinShaderSettings(kBuiltinShaderLensFlare).CreateMaterialIfNeeded(material, 1);
    m_Material = material != nullptr ? material->GetInstanceID() : kInstanceIDNone;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    GfxDevice* device = GetUncheckedGraphicsDevice();
    GlobalShaderState* context = GetGlobalShaderState();
    if (material == nullptr || camera == nullptr || device == nullptr || context == nullptr)
        return;
    const float fogDensity = FogDensity();
    const bool stereo = camera->GetStereoEnabled();
    // Must run before brightness is read, so that this frame shows the new fade values.
    Update();

    CameraBrightness* entry = FindCamera(*camera);
    // Cameras without a registered flare layer draw no flares.
    if (entry == nullptr)
        return;
    TempMemoryHolder<DrawnFlare, 2000 / sizeof(DrawnFlare)> drawn(m_Records.size());
    int count = 0;
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        const FlareRecord& record = m_Records[i];
        const float brightness = (*entry->brightness)[i];
        // The negated comparison also skips a brightness that is not a number.
        if (record.used == 0 || !(brightness > 0.0f))
            continue;
        Flare* flare = PPtr<Flare>::FromInstanceID(record.flare).Get();
        Texture* texture = flare != nullptr ? flare->GetTexture() : nullptr;
        if (texture == nullptr || flare->GetElements().empty())
            continue;
        drawn[count++] = DrawnFlare{(int)i, brightness, flare, texture};
    }
    // 16-bit indices: the flares past 65536 vertices are left out (their indices would wrap).
    int kept = 0, vertices = 0;
    // The limit allows 16384 elements in all. The loop stops at the first flare that does not fit,
    // so smaller ones after it are left out too.
    for (; kept < count && vertices + 4 * (int)drawn[kept].flare->GetElements().size() <= 65536; ++kept)
        vertices += 4 * (int)drawn[kept].flare->GetElements().size();
    m_LastDrawnFlares = kept;
    if (kept == 0)
        return;
    const int elementTotal = vertices / 4;

    // In order: header, one job record and one input per kept flare, then the elements of all
    // flares back to back.
    const size_t bytes = sizeof(FlareJobBlock) + (size_t)kept * (sizeof(DynamicVBOGeometryJobInstruction) +
                                                                 sizeof(FlareGeometryInput)) +
                         (size_t)elementTotal * sizeof(FlareElement);
    void* memory = MORVA_MALLOC(kMemTempJobAlloc, bytes);
    if (memory == nullptr)
        return;
    FlareJobBlock* block = new (memory) FlareJobBlock();
    block->count = kept;
    block->flares = reinterpret_cast<FlareGeometryInput*>(block->Jobs() + kept);
    FlareElement* elements = reinterpret_cast<FlareElement*>(block->flares + kept);

    Matrix4x4f cameraToWorld;
    Matrix4x4f::InvertGeneral3D(worldToCamera, cameraToWorld);
    const Vector3f cameraPosition = camera->GetPosition();
    // The second column of the inverted view matrix is the camera's up axis in world space.
    const Vector3f cameraUp(cameraToWorld.Get(0, 1), cameraToWorld.Get(1, 1), cameraToWorld.Get(2, 1));
    const bool linear = GetActiveColorSpace() == 1;
    uint32_t firstVertex = 0;
    for (int f = 0; f < kept; ++f)
    {
        const DrawnFlare& d = drawn[f];
        const FlareRecord& record = m_Records[d.record];
        const dynamic_array<FlareElement>& source = d.flare->GetElements();
        // The jobs read this copy and never touch the Flare object.
        memcpy(elements, source.data(), source.size() * sizeof(FlareElement));
        const Vector2f texel = d.texture->GetTexelSize();
        FlareGeometryInput& in = block->flares[f];
        in.worldToCamera = worldToCamera;
        in.cameraToWorld = cameraToWorld;
        in.cameraPosition = cameraPosition;
        in.cameraUp = cameraUp;
        in.color = record.color;
        in.position = record.position;
        // The flare's own brightness times its current fade for this camera.
        in.brightness = record.brightness * d.brightness;
        in.fogDensity = fogDensity;
        in.twiceNear = 2.0f * camera->GetNear();
        // Texel sizes can be negative; the absolute value keeps the inset pointing inward.
        in.halfTexel = Vector2f(0.5f * fabsf(texel.x), 0.5f * fabsf(texel.y));
        in.elements = elements;
        in.elementCount = (int32_t)source.size();
        in.layout = d.flare->GetTextureLayout();
        in.firstVertex = firstVertex;
        in.directional = record.directional != 0;
        in.useFog = d.flare->GetUseFog();
        in.stereo = stereo;
        in.linear = linear;
        // Both output pointers start out null and are filled in by the device; the last value is
        // the index that RunFlareJob uses to find its input.
        block->Jobs()[f] = DynamicVBOGeometryJobInstruction{nullptr, nullptr, 4u * (uint32_t)in.elementCount,
                                                            6u * (uint32_t)in.elementCount, sizeof(FlareVertex),
                                                            (uint32_t)f};
        // Both cursors move past this flare. After flares of 2 and 3 elements, the next one starts
        // at element 5 and vertex 20.
        elements += source.size();
        firstVertex += 4u * (uint32_t)in.elementCount;
    }
    DynamicChunkHandle chunk;
    // This hands the block over: FreeFlareJobs releases it once the jobs are done, so the code
    // below reads only the drawn list and never the block.
    device->ScheduleDynamicVBOGeometryJobs(&RunFlareJob, &FreeFlareJobs, nullptr, block->Jobs(), kept,
                                           kGfxTopologyTriangles, &chunk);
    DynamicVBO* vbo = device->GetDynamicVBO();
    const VertexFormat* format = GetDynamicGeometryVertexFormat().GetVertexFormat();
    if (vbo == nullptr || format == nullptr || !vbo->IsChunkHandleValid(chunk))
    {
        // Jobs may already be under way, so they are waited for even though nothing is drawn.
        device->SyncAllGeometryJobs();
        return;
    }
    // The chunk is drawn once its jobs have filled it and it is released.
    device->SyncAllGeometryJobs();

    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Matrix4x4f savedView = device->GetViewMatrix();
    // Without stereo the vertices are already in camera space, so both matrices must be identity.
    // Stereo vertices are in world space and still need the view matrix.
    device->SetWorldMatrix(Matrix4x4f::identity);
    if (!stereo)
        device->SetViewMatrix(Matrix4x4f::identity);
    static const int kFlareTexture = PropertyNameToIndex("_FlareTexture");
    Shader* shader = material->GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    uint32_t firstIndex = 0;
    for (int start = 0; start < kept;)
    {
        // Neighbouring flares with the same texture share one draw. The order is kept, so textures
        // A, A, B, A take three draws.
        int end = start + 1;
        uint32_t indexCount = 6u * (uint32_t)drawn[start].flare->GetElements().size();
        while (end < kept && drawn[end].texture == drawn[start].texture)
            indexCount += 6u * (uint32_t)drawn[end++].flare->GetElements().size();
        context->properties.SetTexture(kFlareTexture, drawn[start].texture);
        // The texture has to be set before the pass is applied. A negative result skips this draw
        // only; the index offset still moves on.
        const int channels = material->ApplyPass(0, *context, subShader, 0);
        if (channels >= 0)
        {
            // Index offsets are in bytes, two per index: after a run of 5 elements, or 30 indices,
            // the next run starts at byte 60. The vertex range covers the whole chunk because
            // indices count from its start.
            const DynamicDrawParams part{sizeof(FlareVertex), 0, (uint32_t)vertices, firstIndex * 2u, indexCount};
            vbo->DrawChunk(chunk, (uint32_t)channels, GetDynamicGeometryVertexFormat().GetChannelMask(),
                           format->GetVertexDeclaration((uint32_t)channels, nullptr, false), &part, 1);
        }
        firstIndex += indexCount;
        start = end;
    }
    // Later drawing relies on the camera's matrices, so both are restored.
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

Material* FlareManager::GetMaterial() const
{
    // Null until a render has made the material, or after the object behind the ID is gone.
    return PPtr<Material>::FromInstanceID(m_Material).Get();
}
