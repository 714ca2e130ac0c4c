/*
 * Keeps a list of halos and draws the visible ones for the current camera in one strip. A Halo
 * component takes a handle from the manager, then pushes its state into the record behind it after
 * a transform message or a setter call; handle 0 means not registered, and then nothing is sent.
 * RenderHalos moves the records into camera space, copies the drawable ones into blocks for
 * geometry jobs, waits for the jobs and draws the chunk they filled. Vertices are in camera space
 * for mono and in world space for stereo, and the view matrix set for the draw must match.
 */
#include "Runtime/Camera/Halos.h"

#include <math.h>
#include <string.h>

#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LensFlares.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/MeshDrawing.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(Halo, 122, &Halo::InitializeClass, nullptr, &Halo::CleanupClass);
MORVA_ATTACH_CLASS(HaloLayer, 125);

namespace
{
    HaloManager* s_HaloManager = nullptr;
}

// [SECTION] Halo
Halo::Halo(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

Halo::~Halo() {}

void Halo::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<Halo>(), EngineMessages::OnTransformChanged,
                                                &Halo::OnTransformChangedMessage, ::TypeOf<int>());
}

void Halo::OnTransformChangedMessage(Object* receiver, int, MessageData&)
{
    Halo* halo = static_cast<Halo*>(receiver);
    if (halo->m_Handle != 0)
        halo->SendState();
}

void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if ((mode & 1) == 0 && m_Handle != 0)
        SendState();
}

void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManagerPtr();
    if (manager == nullptr)
        return;
    // AddHalo fills the record with default values, so SendState must follow to put in the real
    // ones, and it needs m_Handle set first.
    m_Handle = manager->AddHalo();
    SendState();
}

void Halo::RemoveFromManager()
{
    // The manager may already be gone; the handle is cleared either way so that later setters and
    // transform messages send nothing.
    if (m_Handle != 0)
        if (HaloManager* manager = GetHaloManagerPtr())
            manager->DeleteHalo(m_Handle);
    m_Handle = 0;
}

void Halo::SendState()
{
    HaloManager* manager = GetHaloManagerPtr();
    GameObject* go = GetGameObjectPtr();
    if (manager == nullptr || go == nullptr)
        return;
    Transform* transform = go->QueryComponent<Transform>();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    // The layer number becomes a one-bit mask to compare with a camera's culling mask: layer 5
    // gives 32. The & 31 keeps the shift below the 32 bits of the type.
    manager->UpdateHalo(m_Handle, position, m_Color, 1u << (go->GetLayer() & 31u), m_Size);
}

void Halo::SetColor(ColorRGBA32 color)
{
    m_Color = color;
    if (m_Handle != 0)
        SendState();
}

void Halo::SetSize(float size)
{
    m_Size = size;
    if (m_Handle != 0)
        SendState();
}

template<class TransferFunction>
void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Size, "m_Size");
}

MORVA_IMPLEMENT_TRANSFERS(Halo)

// [SECTION] HaloLayer
HaloLayer::HaloLayer(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

HaloLayer::~HaloLayer() {}

template<class TransferFunction>
void HaloLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(HaloLayer)

// [SECTION] HaloManager
HaloManager* GetHaloManagerPtr()
{
    return s_HaloManager;
}

void CreateHaloManager()
{
    if (s_HaloManager == nullptr)
        s_HaloManager = MORVA_NEW(HaloManager, kMemRenderer)();
}

void DestroyHaloManager()
{
    MORVA_DELETE(s_HaloManager, kMemRenderer);
    s_HaloManager = nullptr;
}

HaloManager::HaloManager() : m_Records(kMemRenderer) {}

HaloManager::~HaloManager() {}

int HaloManager::AddHalo()
{
    // Records are appended and deletion keeps their order, so handles rise along the list and the
    // last one plus 1 is unused by any live record. With 1, 2, 3, deleting 2 makes the next handle
    // 4, but deleting 3 makes it 3 again, so a handle must be dropped once its halo is deleted.
    const int handle = m_Records.empty() ? 1 : m_Records.back().handle + 1;
    m_Records.push_back(HaloRecord{Vector3f(0, 0, 0), Vector3f(0, 0, 0), ColorRGBA32(0, 0, 0, 255), 1.0f, handle, 1u});
    return handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, uint32_t layers, float size)
{
    for (HaloRecord& record : m_Records)
        if (record.handle == handle)
        {
            record.position = position;
            record.color = color;
            record.layers = layers;
            record.size = size;
            return;
        }
}

void HaloManager::DeleteHalo(int handle)
{
    for (HaloRecord* it = m_Records.begin(); it != m_Records.end(); ++it)
        if (it->handle == handle)
        {
            m_Records.erase(it);
            return;
        }
}

// [SECTION] Geometry
void BuildHaloGeometry(const HaloRecord& halo, bool stereo, const Vector3f& cameraPosition, bool linear,
                       FlareVertex* out)
{
    const float a = halo.size;
    const Vector3f& p = halo.cameraPosition;
    ColorRGBA32 color = halo.color;
    // Fades the halo when it is nearer than twice its size. Points ahead of the camera have
    // negative z, so size 2 at z -3 gives e = 128 + 1 = 129, and a channel of 200 becomes 200 *
    // 129 >> 8 = 100. At z = -size e is 1, which takes every channel to 0. The formula needs z at
    // or below -size, which the visibility test in RenderHalos ensures.
    if (p.z > -2.0f * a)
    {
        const uint32_t e = (uint32_t)(int)floorf(255.0f * (-p.z / a - 1.0f) + 0.5f) + 1u;
        color = ColorRGBA32((uint8_t)((color.r * e) >> 8), (uint8_t)((color.g * e) >> 8),
                            (uint8_t)((color.b * e) >> 8), (uint8_t)((color.a * e) >> 8));
    }
    if (linear)
    {
        // Alpha skips the gamma conversion: it is set aside here and put back after the float
        // colour was built with 0 in its place.
        const uint8_t alpha = color.a;
        color = ColorRGBA32::FromFloatColor(ColorRGBAf(GammaToLinear(color.r / 255.0f), GammaToLinear(color.g / 255.0f),
                                                       GammaToLinear(color.b / 255.0f), 0.0f));
        color.a = alpha;
    }

    Vector3f apex, right, up, centre;
    if (!stereo)
    {
        centre = p;
        right = Vector3f(a, 0, 0);
        up = Vector3f(0, a, 0);
        apex = Vector3f(p.x, p.y, p.z + 0.333f * a);
    }
    else
    {
        centre = halo.position;
        const Vector3f toCamera = cameraPosition - centre;
        BuildFacingBasis(toCamera, Vector3f(0, 1, 0), Vector3f(1, 0, 0), right, up);
        right = right * a;
        up = up * a;
        // A camera exactly at the halo gives length 0; the apex then stays at the centre and the
        // division is avoided.
        const float length = Magnitude(toCamera);
        // Towards the camera, as the mono cone's apex.
        apex = length > 0.0f ? centre + toCamera * (0.333f * a / length) : centre;
    }
    // Corners and edge midpoints of a square with side 2 * size, in order round the edge; rimUV
    // must follow the same order.
    const Vector3f rim[8] = {centre - right,      centre - right - up, centre - up,        centre + right - up,
                             centre + right,      centre + right + up, centre + up,        centre - right + up};
    const Vector2f rimUV[8] = {Vector2f(0, 0.5f), Vector2f(0, 0), Vector2f(0.5f, 0), Vector2f(1, 0),
                               Vector2f(1, 0.5f), Vector2f(1, 1), Vector2f(0.5f, 1), Vector2f(0, 1)};
    const FlareVertex apexVertex{apex, color, Vector2f(0.5f, 0.5f)};
    // A, A, then each rim point followed by A, L again, A, A.
    int n = 0;
    // The strip takes 2 + 9 * 2 + 1 = 21 vertices, which must equal kVerticesPerHalo. Triangles
    // such as apex, rim 0, apex have no area, and neither have those joining one halo to the next,
    // because each halo starts and ends with a doubled apex. That leaves eight real ones such as
    // rim 0, apex, rim 1; the ninth step repeats rim 0 to close the fan.
    out[n++] = apexVertex;
    out[n++] = apexVertex;
    for (int i = 0; i < 9; ++i)
    {
        out[n++] = FlareVertex{rim[i % 8], color, rimUV[i % 8]};
        out[n++] = apexVertex;
    }
    out[n++] = apexVertex;
}

namespace
{
    struct HaloJobBlock
    {
        Vector3f cameraPosition;
        int32_t count;
        bool stereo;
        bool linear;
        HaloRecord halos[HaloManager::kHalosPerJob];
    };

    // The job records, then the blocks, in one job-temporary allocation.
    struct alignas(16) HaloJobs
    {
        int32_t count;
        HaloJobBlock* blocks;
        DynamicVBOGeometryJobInstruction* Jobs() { return reinterpret_cast<DynamicVBOGeometryJobInstruction*>(this + 1); }
    };
    static_assert(sizeof(HaloJobs) == 16);

    // Undoes Jobs() by stepping back one header. firstJob must be element 0 of the array; from any
    // other element the step lands among the jobs instead of on the header.
    HaloJobs& JobsOf(DynamicVBOGeometryJobInstruction* firstJob)
    {
        return reinterpret_cast<HaloJobs*>(firstJob)[-1];
    }

    void RunHaloJob(void* data)
    {
        DynamicVBOGeometryJobInstruction* job = static_cast<DynamicVBOGeometryJobInstruction*>(data);
        // jobValue is the job's own index, so subtracting it leads to job 0 and from there to the
        // header; the same index picks the block.
        const HaloJobBlock& block = JobsOf(job - job->jobValue).blocks[job->jobValue];
        FlareVertex* vertices = static_cast<FlareVertex*>(job->vertexPointer);
        if (vertices == nullptr)
            return;
        for (int i = 0; i < block.count; ++i)
            BuildHaloGeometry(block.halos[i], block.stereo, block.cameraPosition, block.linear,
                              vertices + HaloManager::kVerticesPerHalo * i);
    }

    void FreeHaloJobs(void* data)
    {
        // Jobs and blocks share the header's allocation, so this one free releases everything.
        MORVA_FREE(kMemTempJobAlloc, &JobsOf(static_cast<DynamicVBOGeometryJobInstruction*>(data)));
    }
}

void HaloManager::RenderHalos(ShaderPassContext& context, const CullResults& results, const Matrix4x4f& worldToCamera)
{
    // Zeroed before the early returns, so a render that leaves before building any jobs reports 0
    // for both.
    m_LastDrawn = m_LastJobs = 0;
    if (m_Records.empty() || results.replacementShader != nullptr)
        return;
    // Only the instance ID is kept between renders, so the material is looked up anew each time;
    // when that gives null, the light-halo setting can create another.
    Material* material = PPtr<Material>::FromInstanceID(m_Material).Get();
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->GetBuiltinShaderSettings(kBuiltinShaderLightHalo).CreateMaterialIfNeeded(material, 1);
    m_Material = material != nullptr ? material->GetInstanceID() : kInstanceIDNone;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (material == nullptr || device == nullptr)
        return;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    const uint32_t cullingMask = camera != nullptr ? camera->GetCullingMask() : 0xFFFFFFFFu;

    int visible = 0;
    for (HaloRecord& record : m_Records)
    {
        const Vector3f& q = record.position;
        const Matrix4x4f& m = worldToCamera;
        // Written for every record, drawn or not; the second loop and BuildHaloGeometry rely on
        // this value.
        record.cameraPosition = Vector3f(m.Get(0, 0) * q.x + m.Get(0, 1) * q.y + m.Get(0, 2) * q.z + m.Get(0, 3),
                                         m.Get(1, 0) * q.x + m.Get(1, 1) * q.y + m.Get(1, 2) * q.z + m.Get(1, 3),
                                         m.Get(2, 0) * q.x + m.Get(2, 1) * q.y + m.Get(2, 2) * q.z + m.Get(2, 3));
        // A size of 0 or below would pass halos behind the camera with a mirrored fan.
        if (record.size > 0.0f && record.cameraPosition.z <= -record.size && (record.layers & cullingMask) != 0)
            ++visible;
    }
    if (visible == 0)
        return;
    // Rounds up: 64 visible halos make 1 block, 65 make 2.
    const int blockCount = (visible + kHalosPerJob - 1) / kHalosPerJob;
    const size_t bytes =
        sizeof(HaloJobs) + (size_t)blockCount * (sizeof(DynamicVBOGeometryJobInstruction) + sizeof(HaloJobBlock));
    void* memory = MORVA_MALLOC(kMemTempJobAlloc, bytes);
    if (memory == nullptr)
        return;
    HaloJobs* jobs = new (memory) HaloJobs();
    jobs->count = blockCount;
    jobs->blocks = reinterpret_cast<HaloJobBlock*>(jobs->Jobs() + blockCount);
    const bool stereo = camera != nullptr && camera->GetStereoEnabled();
    const Vector3f cameraPosition = camera != nullptr ? camera->GetPosition() : Vector3f(0, 0, 0);
    const bool linear = GetActiveColorSpace() == 1;
    int block = -1;
    for (const HaloRecord& record : m_Records)
    {
        // Must stay the same test as in the counting loop above: the allocation is sized by that
        // count, and a looser test here would write past the last block.
        if (!(record.size > 0.0f && record.cameraPosition.z <= -record.size && (record.layers & cullingMask) != 0))
            continue;
        if (block < 0 || jobs->blocks[block].count == kHalosPerJob)
        {
            HaloJobBlock& b = jobs->blocks[++block];
            b.cameraPosition = cameraPosition;
            b.count = 0;
            b.stereo = stereo;
            b.linear = linear;
        }
        HaloJobBlock& b = jobs->blocks[block];
        b.halos[b.count++] = record;
    }
    // Each job asks for exactly the vertices its block fills: 65 halos give 64 * 21 = 1344 and 21.
    for (int j = 0; j < blockCount; ++j)
        jobs->Jobs()[j] = DynamicVBOGeometryJobInstruction{
            nullptr, nullptr, (uint32_t)(kVerticesPerHalo * jobs->blocks[j].count), 0, sizeof(FlareVertex), (uint32_t)j};
    m_LastDrawn = visible;
    m_LastJobs = blockCount;

    DynamicChunkHandle chunk;
    // The memory is released through FreeHaloJobs, so jobs must not be touched after this call.
    device->ScheduleDynamicVBOGeometryJobs(&RunHaloJob, &FreeHaloJobs, nullptr, jobs->Jobs(), blockCount,
                                           kGfxTopologyStrip, &chunk);
    // The chunk is drawn once its jobs have filled it and it is released.
    device->SyncAllGeometryJobs();
    DynamicVBO* vbo = device->GetDynamicVBO();
    const VertexFormat* format = GetDynamicGeometryVertexFormat().GetVertexFormat();
    if (vbo == nullptr || format == nullptr || !vbo->IsChunkHandleValid(chunk))
        return;

    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Matrix4x4f savedView = device->GetViewMatrix();
    // Mono vertices are already in camera space, so the view must be identity; stereo vertices are
    // in world space and still need the device's view matrix.
    if (!stereo)
        device->SetViewMatrix(Matrix4x4f::identity);
    device->SetWorldMatrix(Matrix4x4f::identity);
    Shader* shader = material->GetShader();
    // A negative result skips the draw, but the saved matrices are still restored below.
    const int channels = material->ApplyPass(0, context, shader != nullptr ? shader->GetActiveSubShaderIndex() : 0, 0);
    if (channels >= 0)
        vbo->DrawChunk(chunk, (uint32_t)channels, GetDynamicGeometryVertexFormat().GetChannelMask(),
                       format->GetVertexDeclaration((uint32_t)channels, nullptr, false));
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}
