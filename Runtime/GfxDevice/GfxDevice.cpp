// The base behaviour of the graphics device interface: matrices and built-in values,
// statistics, the dynamic and default-channel buffers, pending job fences, device state
// copies and the free functions.
#include "Runtime/GfxDevice/GfxDevice.h"

#include <atomic>

#include <string.h>

#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Managers/TimeSinceStartup.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateModeState.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"

// Byte buffers and an ordered set the back ends may park data in; emptied only when the
// device dies.
struct GfxDeviceRetainedData
{
    explicit GfxDeviceRetainedData(MemLabelIdentifier label) : byteBuffers(label), orderedSet(label) {}
    ~GfxDeviceRetainedData()
    {
        for (void* buffer : byteBuffers)
            MORVA_FREE(kMemGfxDevice, buffer);
    }
    dynamic_array<void*> byteBuffers;
    dynamic_array<uintptr_t> orderedSet;  // kept sorted
};

GfxDeviceAsyncCommand::ArgScratch::~ArgScratch() = default;
GfxBuffer::~GfxBuffer() = default;
GPUSkinPoseBuffer::~GPUSkinPoseBuffer() = default;

void ImmediateModeState::ResetCurrentVertex()
{
    current = ImmediateVertexData{};
    for (int i = 0; i < 4; ++i)
        current.color[i] = 1.0f;
}

VertexChannelLayout ImmediateModeState::GetLayout(uint32_t mask) const
{
    VertexChannelLayout layout = {};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((mask & (1u << channel)) != 0)
            layout.channels[channel] = format.channels[channel];
    }
    return layout;
}

namespace
{
    VertexChannelLayout MakeImmediateFormat()
    {
        VertexChannelLayout layout = {};
        const uint8_t offsets[7] = {offsetof(ImmediateVertexData, position), offsetof(ImmediateVertexData, normal),
                                    offsetof(ImmediateVertexData, color),
                                    offsetof(ImmediateVertexData, texCoords[0]),
                                    offsetof(ImmediateVertexData, texCoords[1]),
                                    offsetof(ImmediateVertexData, texCoords[2]),
                                    offsetof(ImmediateVertexData, texCoords[3])};
        for (int channel = 0; channel < 7; ++channel)
            layout.channels[channel] = ChannelInfo{0, offsets[channel], kChannelFormatFloat,
                                                   (uint8_t)(channel == kShaderChannelColor ? 4 : 3)};
        return layout;
    }

    int ImmediatePrimitiveCount(int mode, int count)
    {
        switch (mode)
        {
            case 0: return count / 3;
            case 1: return count > 2 ? count - 2 : 0;
            case 2: return count / 4;
            case 3: return count / 2;
            case 4: return count > 1 ? count - 1 : 0;
            case 5: return count;
            default: return 0;
        }
    }
}

namespace
{
    // The ids the base hands out; any thread.
    constinit int32_t s_TextureIDCounter = 0;
    constinit int32_t s_ComputeBufferIDCounter = 0;

    // Around the one-time making of a device's dynamic vertex buffer.
    constinit Mutex s_DynamicVBOMutex;

    // The real device's owner thread (valid while s_HasRealDeviceOwner). The render thread
    // takes the device while the main thread asks, so both are atomic.
    constinit std::atomic<ThreadId> s_RealDeviceOwner{};
    constinit std::atomic<bool> s_HasRealDeviceOwner{false};

    Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        Matrix4x4f result = a;
        result *= b;
        return result;
    }

    uint32_t RoundUpToPowerOfTwo(uint32_t value)
    {
        uint32_t result = 1;
        while (result < value && result < 0x80000000u)
            result <<= 1;
        return result;
    }

    struct DefaultChannelPattern
    {
        uint32_t stride;
        uint32_t wordCount;
        uint32_t words[7];
    };

    uint32_t FloatBits(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    const DefaultChannelPattern& GetDefaultChannelPattern(GfxDefaultChannelBuffer kind)
    {
        static const DefaultChannelPattern kPatterns[] = {
            {8, 2, {0xFFFFFFFFu, 0u}},         // kGfxDefaultChannelOther
            {8, 2, {0x00FF0000u, 0x000000FFu}},  // kGfxDefaultChannelNormal
            {28, 7, {FloatBits(0.0f), FloatBits(0.0f), FloatBits(-1.0f), FloatBits(1.0f), FloatBits(0.0f),
                     FloatBits(0.0f), FloatBits(-1.0f)}},  // kGfxDefaultChannelTangent
        };
        static_assert(sizeof(kPatterns) / sizeof(kPatterns[0]) == kGfxDefaultChannelKindCount);
        return kPatterns[kind];
    }
}

// [SECTION] GfxDeviceStats
GfxDeviceStats::GfxDeviceStats()
    : m_Counters(), m_ScreenWidth(64), m_ScreenHeight(64), m_ScreenBytes{4, 4, 4}, m_ScreenMemory(64 * 64 * 12),
      m_ScreenReserved(0), m_StartTime(0.0), m_RenderTime(0.0f), m_FrameReserved(0), m_Collecting(false)
{
}

void GfxDeviceStats::SetScreenParameters(int width, int height, int bytesA, int bytesB, int bytesC)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    const int bytes[3] = {bytesA, bytesB, bytesC};
    for (int i = 0; i < 3; ++i)
    {
        if (bytes[i] >= 0)
            m_ScreenBytes[i] = bytes[i];
    }
    m_ScreenMemory = width * height * (m_ScreenBytes[0] + m_ScreenBytes[1] + m_ScreenBytes[2]);
}

void GfxDeviceStats::ResetCounters()
{
    m_Counters = GfxFrameCounters();
}

// [SECTION] Construction and destruction
GfxDevice::GfxDevice(MemLabelIdentifier label)
    : m_MemoryLabel(label), m_WorldMatrix(Matrix4x4f::identity), m_ProjectionMatrix(Matrix4x4f::identity),
      m_WorldViewMatrix(Matrix4x4f::identity), m_WorldViewDirty(false), m_InsideFrame(false),
      m_RecordingDisplayList(false), m_IsThreadable(false), m_ActiveCubeFace(-1), m_ActiveMipLevel(0),
      m_ActiveDepthSlice(0), m_StereoEye(0), m_SinglePassStereo(0), m_DefaultChannelBuffers(),
      m_GlobalDepthBias(0.0f), m_GlobalSlopeDepthBias(0.0f), m_UserFlag(0), m_InvertProjectionMatrix(false),
      m_InvertCulling(false), m_ForceCullMode(-1), m_BuiltinDirtyFlags(0), m_Renderer(kGfxRendererNone),
      m_MaxBufferedFrames(0), m_BackEndSurfaceOption(0), m_BackBufferColor(nullptr), m_BackBufferDepth(nullptr),
      m_Immediate(nullptr), m_GeometryJobs(nullptr), m_GeometryJobFences(label), m_PendingJobFences(label),
      m_Retained(nullptr), m_DynamicVBO(nullptr), m_DynamicBatch(), m_PresentsInSameFrame(true),
      m_FrameStatsDestination(nullptr)
{
    static std::atomic<uint64_t> s_LastSerialNumber{0};
    m_SerialNumber = ++s_LastSerialNumber;
    InitBuiltinParamValues(m_BuiltinParamValues);
    m_GeometryJobs = MORVA_NEW(GeometryJobTable, label)(label);
    m_Retained = MORVA_NEW(GfxDeviceRetainedData, label)(label);
    m_Immediate = MORVA_NEW(ImmediateModeState, label)();
    m_Immediate->device = this;
    m_Immediate->format = MakeImmediateFormat();
    m_Immediate->ResetCurrentVertex();
    m_DynamicBatch.chunkIndex = -1;
}

GfxDevice::~GfxDevice()
{
    // The back end's buffer operations are gone by now: wait for the jobs only.
    WaitForGeometryJobs();
    delete m_DynamicVBO;  // made with the global new by the back end's CreateDynamicVBO
    m_DynamicVBO = nullptr;
    m_Buffers.clear();
    MORVA_DELETE(m_Retained, m_MemoryLabel);
    m_PendingJobFences.free_memory();
    m_GeometryJobFences.Destroy();
    MORVA_DELETE(m_GeometryJobs, m_MemoryLabel);
    MORVA_DELETE(m_Immediate, m_MemoryLabel);
}

void GfxDevice::DeleteDefaultChannelBuffers()
{
    for (GfxBuffer*& buffer : m_DefaultChannelBuffers)
    {
        if (buffer != nullptr)
            DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

void GfxDevice::DeleteDynamicVBO()
{
    delete __atomic_exchange_n(&m_DynamicVBO, nullptr, __ATOMIC_ACQ_REL);
}

// [SECTION] Lifetime and state
void GfxDevice::InvalidateState()
{
    m_InvertCulling = false;
    m_ForceCullMode = -1;
    m_Immediate->ResetCurrentVertex();
}

void GfxDevice::BeforeNativePluginCall()
{
    InvalidateState();
}

void GfxDevice::AfterNativePluginCall()
{
    InvalidateState();
}

int GfxDevice::GetDeviceLevel() const
{
    return 0;
}

void GfxDevice::SetActiveTier(int tier)
{
    GetGraphicsCaps().activeTier = tier;
}

void GfxDevice::SetMaxBufferedFrames(int count)
{
    m_MaxBufferedFrames = count;
}

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = enable;
    m_BuiltinParamValues.GetVector(kShaderVecProjectionParams).x = enable ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParamValues.GetMatrix(kShaderMatProjection);
    projection.Get(1, 1) = -projection.Get(1, 1);
    projection.Get(1, 3) = -projection.Get(1, 3);
    m_BuiltinDirtyFlags |= kGfxBuiltinProjectionDirty;
    UpdateViewProjectionMatrix();
}

void GfxDevice::BlendBarrier()
{
}

int GfxDevice::GetParallelRenderJobCount() const
{
    // The shader system's global state switches splitting on; until it exists, render
    // loops run in one job.
    return 1;
}

int GfxDevice::GetMinObjectsPerRenderJob() const
{
    return 128;
}

// [SECTION] Render state objects
void GfxDevice::SetStereoRenderFlag(int value)
{
    m_UserFlag = value;
}

// [SECTION] Transforms
void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    SetWorldMatrix(matrix);
    SetOddNegativeScale(((transformType >> 2) & 1) != 0);
}

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldViewDirty = true;
    m_WorldMatrix = matrix;
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_WorldViewDirty = true;
    Matrix4x4f* matrices = m_BuiltinParamValues.matrices;
    matrices[kShaderMatView] = matrix;
    Matrix4x4f::InvertGeneral3D(matrix, matrices[kShaderMatInverseView]);
    m_WorldMatrix = Matrix4x4f::identity;
    matrices[kShaderMatViewProjection] = Multiply(matrices[kShaderMatProjection], matrix);
    m_BuiltinDirtyFlags |= kGfxBuiltinViewDirty;
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    Matrix4x4f& device = m_BuiltinParamValues.GetMatrix(kShaderMatProjection);
    device = matrix;
    // The platform device decides the clip-space convention, also behind a client.
    const GfxDevice* real = GetUncheckedRealGraphicsDevice();
    if (real == nullptr)
        real = this;
    real->CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().glStyleClipDepth, m_InvertProjectionMatrix);
    m_ProjectionMatrix = matrix;
    m_BuiltinDirtyFlags |= kGfxBuiltinProjectionDirty;
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    Matrix4x4f* matrices = m_BuiltinParamValues.matrices;
    matrices[kShaderMatViewProjection] = Multiply(matrices[kShaderMatProjection], matrices[kShaderMatView]);
}

const Matrix4x4f& GfxDevice::GetWorldViewMatrix()
{
    if (m_WorldViewDirty)
    {
        m_WorldViewMatrix = Multiply(m_BuiltinParamValues.GetMatrix(kShaderMatView), m_WorldMatrix);
        m_WorldViewDirty = false;
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDevice::GetWorldMatrix() const
{
    return m_WorldMatrix;
}

const Matrix4x4f& GfxDevice::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrix(kShaderMatView);
}

const Matrix4x4f& GfxDevice::GetProjectionMatrix() const
{
    return m_ProjectionMatrix;
}

const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParamValues.GetMatrix(kShaderMatProjection);
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool glClipSpace, bool invertY) const
{
    if (glClipSpace)
        return;
    if (invertY)
    {
        for (int column = 0; column < 4; ++column)
            matrix.Get(1, column) = -matrix.Get(1, column);
    }
    // Depth -1..1 becomes 0..1, or 1..0 with reversed depth.
    const float scale = GetGraphicsCaps().usesReverseZ ? -0.5f : 0.5f;
    for (int column = 0; column < 4; ++column)
        matrix.Get(2, column) = matrix.Get(2, column) * scale + matrix.Get(3, column) * 0.5f;
}

// [SECTION] Shaders
void GfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    SetShaderPropertiesCopied(properties);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    MORVA_DELETE(program, kMemGfxDevice);
}

void GfxDevice::SetConstantBufferInfo(int, int, const void*)
{
}

// [SECTION] Buffers, drawing, geometry jobs and batching
VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelLayout&)
{
    return nullptr;
}

void GfxDevice::DrawBuffers(GfxBuffer*, const VertexStreamSource*, int, const DrawBuffersRange*, int, VertexDeclaration*,
                            uint32_t)
{
}

void GfxDevice::DrawBuffersIndirect(GfxBuffer*, const VertexStreamSource*, int, VertexDeclaration*, int, ComputeBufferID,
                                    uint32_t)
{
}

void GfxDevice::WaitForPendingJobs()
{
    for (size_t i = m_PendingJobFences.size(); i-- > 0;)
        SyncFence(m_PendingJobFences[i]);
    m_PendingJobFences.clear();
}

void GfxDevice::SyncPendingJobFences()
{
    WaitForPendingJobs();
    PlayerSettings* settings = GetPlayerSettingsIfExists();
    if (settings != nullptr && settings->graphicsJobs)
        OnFramePresentHook();
}

void GfxDevice::AddSetPassCall()
{
    ++m_Stats.m_Counters.setPassCalls;
}

void GfxDevice::ReleaseThreadSharedObject(ThreadSharedObject* object, MemLabelIdentifier label)
{
    if (object != nullptr)
        object->Release(label);
}

void GfxDevice::ReleaseThreadSharedTextureData(ThreadSharedObject* object)
{
    ReleaseThreadSharedObject(object, kMemTexture);
}

void GfxDevice::ReleaseThreadSharedScratch(ThreadSharedObject* object)
{
    ReleaseThreadSharedObject(object, kMemTempJobAlloc);
}

// [SECTION] GPU skinning
GPUSkinPoseBuffer* GfxDevice::CreateGPUSkinPoseBuffer()
{
    return nullptr;
}

void GfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer*)
{
}

void GfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, const GPUSkinPoseData*)
{
}

void GfxDevice::SkinOnGPU(const GPUSkinningInfo&)
{
}

// [SECTION] Render surfaces
namespace
{
    void DescribeSurface(RenderSurfaceBase& surface, TextureID texture, int width, int height, int samples, int depth,
                         int dimension, uint32_t flags)
    {
        surface.textureID = texture;
        surface.width = width;
        surface.height = height;
        surface.depth = depth;
        surface.samples = samples;
        surface.flags = flags;
        surface.dim = dimension;
        surface.backBuffer = 0;
    }
}

RenderSurfaceBase* GfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                       int depth, int dimension, int format, uint32_t flags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    DescribeSurface(*surface, texture, width, height, samples, depth, dimension, flags);
    if (!CreateColorSurfacePlatform(surface, format))
        surface->flags |= kSurfaceCreationFailed;
    return surface;
}

RenderSurfaceBase* GfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                       int depth, int dimension, int depthFormat, uint32_t flags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(false);
    DescribeSurface(*surface, texture, width, height, samples, depth, dimension, flags);
    if (!CreateDepthSurfacePlatform(surface, depthFormat))
        surface->flags |= kSurfaceCreationFailed;
    return surface;
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    if (surface == nullptr || surface->backBuffer != 0)
        return;
    // No job may still render into or read the surface.
    GfxDevice* current = GetUncheckedGraphicsDevice();
    (current != nullptr ? current : this)->SyncPendingJobFences();
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase*)
{
}

void GfxDevice::SkipNextUnresolveOnActiveTargets()
{
}

void GfxDevice::SkipNextUnresolveOnSurface(RenderSurfaceBase*)
{
}

int GfxDevice::GetActiveRenderTargets(RenderSurfaceBase** colors, RenderSurfaceBase*& depth) const
{
    int count = GetActiveRenderTargetCount();
    if (count < 0)
        count = 0;
    if (count > kGfxMaxRenderTargets)
        count = kGfxMaxRenderTargets;
    for (int i = 0; i < count; ++i)
        colors[i] = GetActiveRenderColorSurface(i);
    depth = GetActiveRenderDepthSurface();
    return count;
}

int GfxDevice::GetActiveRenderTargetWidth() const
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->width : 0;
}

int GfxDevice::GetActiveRenderTargetHeight() const
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->height : 0;
}

bool GfxDevice::IsActiveRenderTargetBackBuffer() const
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr && surface->backBuffer != 0;
}

RenderSurfaceBase* GfxDevice::GetBackBufferColorSurface() const
{
    return m_BackBufferColor;
}

RenderSurfaceBase* GfxDevice::GetBackBufferDepthSurface() const
{
    return m_BackBufferDepth;
}

void GfxDevice::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (m_BackBufferColor != nullptr && color != nullptr)
    {
        AliasRenderSurface(m_BackBufferColor, color);
        m_BackBufferColor->backBuffer = 1;
    }
    if (m_BackBufferDepth != nullptr && depth != nullptr)
    {
        AliasRenderSurface(m_BackBufferDepth, depth);
        m_BackBufferDepth->backBuffer = 1;
    }
}

RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool colorSurface)
{
    size_t size = (size_t)GetRenderSurfaceSize(colorSurface);
    if (size < sizeof(RenderSurfaceBase))
        size = sizeof(RenderSurfaceBase);
    RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(AllocateOrAbort(size, 16, kMemGfxDevice, __FILE__, __LINE__));
    memset(surface, 0, size);
    surface->samples = 1;
    surface->colorSurface = colorSurface ? 1 : 0;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    MORVA_FREE(kMemGfxDevice, surface);
}

void GfxDevice::AliasRenderSurface(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    // A record of the other kind may be shorter: never copy past the smaller one.
    size_t size = (size_t)GetRenderSurfaceSize(source->colorSurface != 0);
    const size_t destinationSize = (size_t)GetRenderSurfaceSize(destination->colorSurface != 0);
    if (destinationSize < size)
        size = destinationSize;
    if (size < sizeof(RenderSurfaceBase))
        size = sizeof(RenderSurfaceBase);
    memcpy(destination, source, size);
}

void GfxDevice::AssignRenderSurfaceTextureID(RenderSurfaceBase*, TextureID)
{
}

bool GfxDevice::IsRenderTextureSizeSupported(int width, int height, int, int) const
{
    const int maximum = GetGraphicsCaps().maxRenderbufferSize;
    return width <= maximum && height <= maximum;
}

void GfxDevice::SetSurfaceFlags(RenderSurfaceBase*, uint32_t)
{
}

// [SECTION] Textures
TextureID GfxDevice::CreateTextureID()
{
    return __atomic_add_fetch(&s_TextureIDCounter, 1, __ATOMIC_RELAXED);
}

void GfxDevice::FreeTextureID(TextureID)
{
}

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int)
{
    TextureIdMap::Update(texture, reinterpret_cast<void*>(nativeTexture));
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    TextureIdMap::Remove(texture);
}

void GfxDevice::UploadTexture2DArray(TextureID, const uint8_t*, size_t, int, int, int, int, int, uint32_t, int)
{
}

void GfxDevice::UploadTextureCubeArray(TextureID, const uint8_t*, size_t, int, int, int, int, uint32_t, int)
{
}

void GfxDevice::GenerateMips(RenderSurfaceBase*)
{
}

void GfxDevice::CopyTexture(TextureID, TextureID)
{
}

void GfxDevice::CopyTextureElement(TextureID, int, int, int, TextureID, int, int, int)
{
}

void GfxDevice::CopyTextureRegion(TextureID, int, int, int, int, int, int, int, TextureID, int, int, int, int)
{
}

SparseTextureInfo GfxDevice::CreateSparseTexture(TextureID, int, int, int, int, int)
{
    return SparseTextureInfo{1, 1};
}

void GfxDevice::UploadSparseTextureTile(TextureID, int, int, int, const uint8_t*, int, int)
{
}

// [SECTION] Frame and device state
void GfxDevice::OnFramePresentHook()
{
}

void GfxDevice::PresentFrameToDisplay(int)
{
    PresentFrame(-1);
}

void GfxDevice::SetDynamicVBOFrame(uint32_t frame)
{
    if (DynamicVBO* vbo = GetDynamicVBO())
        vbo->SetRenderThreadFrame(frame);
}

bool GfxDevice::HandleInvalidState()
{
    return true;
}

void GfxDevice::ResetDynamicResources()
{
}

void GfxDevice::Flush()
{
}

uint32_t GfxDevice::InsertCPUFence()
{
    return 0;
}

uint32_t GfxDevice::GetNextCPUFence()
{
    return 0;
}

void GfxDevice::WaitOnCPUFence(uint32_t)
{
}

void GfxDevice::AcquireThreadOwnership()
{
}

void GfxDevice::ReleaseThreadOwnership()
{
}

// [SECTION] Immediate mode
// Vertices are written straight into a dynamic-buffer chunk of kImmediateChunkVertices.
bool GfxDevice::AcquireImmediateChunk()
{
    ImmediateModeState& state = *m_Immediate;
    state.chunk = DynamicChunkHandle();
    state.writePtr = nullptr;
    DynamicVBO* vbo = GetDynamicVBO();
    if (vbo == nullptr ||
        !vbo->AcquireChunk(sizeof(ImmediateVertexData), kImmediateChunkVertices, 0, state.mode, state.chunk))
        return false;
    state.writePtr = (uint8_t*)state.chunk.vertexPointer;
    return state.writePtr != nullptr;
}

void GfxDevice::DrawImmediateChunk()
{
    ImmediateModeState& state = *m_Immediate;
    const int primitives = ImmediatePrimitiveCount(state.mode, state.count);
    bool allowed = true;
    if (!state.skipPassCheck && !IsShaderActive(kShaderStageVertex))
    {
        ErrorString("GL.End requires material.SetPass before!");
        allowed = false;
    }
    VertexDeclaration* declaration = GetVertexDeclaration(state.GetLayout(state.channels));
    DynamicVBO* vbo = GetDynamicVBO();
    if (vbo != nullptr)
    {
        vbo->ReleaseChunk(state.chunk, (uint32_t)state.count, 0);
        if (primitives > 0 && allowed)
            vbo->DrawChunk(state.chunk, state.channels, kImmediateChannels, declaration);
    }
    state.chunk = DynamicChunkHandle();
    state.writePtr = nullptr;
    state.count = 0;
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeState& state = *m_Immediate;
    if (state.writePtr == nullptr)
        return;
    state.current.position[0] = x;
    state.current.position[1] = y;
    state.current.position[2] = z;
    memcpy(state.writePtr, &state.current, sizeof(ImmediateVertexData));
    state.writePtr += sizeof(ImmediateVertexData);
    ++state.count;
    const bool strip = state.mode == 1;
    if (strip && state.count == kImmediateChunkVertices - 1)
        state.saved = state.current;
    if (state.count < kImmediateChunkVertices)
        return;

    // Full: draw what it holds and go on in a new chunk; a strip repeats its last two
    // vertices there so that no triangle is lost between the chunks.
    DrawImmediateChunk();
    if (!AcquireImmediateChunk() || !strip)
        return;
    memcpy(state.writePtr, &state.saved, sizeof(ImmediateVertexData));
    memcpy(state.writePtr + sizeof(ImmediateVertexData), &state.current, sizeof(ImmediateVertexData));
    state.writePtr += 2 * sizeof(ImmediateVertexData);
    state.count = 2;
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    float* normal = m_Immediate->current.normal;
    normal[0] = x;
    normal[1] = y;
    normal[2] = z;
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    float* color = m_Immediate->current.color;
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    for (int unit = 0; unit < 4; ++unit)
        ImmediateTexCoord(unit, x, y, z);
}

void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit > 3)
        return;
    float* texCoord = m_Immediate->current.texCoords[unit];
    texCoord[0] = x;
    texCoord[1] = y;
    texCoord[2] = z;
}

void GfxDevice::ImmediateBegin(int mode, int channels)
{
    ImmediateModeState& state = *m_Immediate;
    if (state.writePtr != nullptr)
        return;  // a primitive is open: it goes on
    state.channels = channels == -1 ? (uint32_t)kImmediateChannels : (uint32_t)channels;
    state.mode = mode;
    state.skipPassCheck = false;
    state.count = 0;
    AcquireImmediateChunk();
    state.ResetCurrentVertex();
}

void GfxDevice::ImmediateEnd()
{
    if (m_Immediate->writePtr == nullptr)
        return;
    DrawImmediateChunk();
}

// [SECTION] Read-back and draw hooks
void GfxDevice::AfterDrawCall()
{
}

void GfxDevice::SetActiveContext(void*)
{
}

// [SECTION] Statistics
void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetCounters();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.m_Collecting = true;
    m_Stats.m_StartTime = GetTimeSinceStartup();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.m_Collecting = false;
    m_Stats.m_RenderTime += (float)(GetTimeSinceStartup() - m_Stats.m_StartTime);
}

void GfxDevice::SaveStats()
{
    m_SavedStats.m_Counters = m_Stats.m_Counters;
    m_SavedStats.m_RenderTime = m_Stats.m_RenderTime;
    m_SavedStats.m_FrameReserved = m_Stats.m_FrameReserved;
    m_SavedStats.m_Collecting = m_Stats.m_Collecting;
}

void GfxDevice::RestoreStats()
{
    m_Stats.m_Counters = m_SavedStats.m_Counters;
    m_Stats.m_RenderTime = m_SavedStats.m_RenderTime;
    m_Stats.m_FrameReserved = m_SavedStats.m_FrameReserved;
    m_Stats.m_Collecting = m_SavedStats.m_Collecting;
}

void GfxDevice::SynchronizeStats()
{
}

void GfxDevice::CopyFrameStatsToDestination()
{
    static_assert(sizeof(GfxFrameCounters) >= kFrameStatWordCount * sizeof(uint64_t));
    if (m_FrameStatsDestination != nullptr)
        memcpy(m_FrameStatsDestination, &m_Stats.m_Counters, kFrameStatWordCount * sizeof(uint64_t));
}

// [SECTION] Depth bias and debug names
void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
}

void GfxDevice::GetGlobalDepthBias(float& bias, float& slopeBias) const
{
    bias = m_GlobalDepthBias;
    slopeBias = m_GlobalSlopeDepthBias;
}

void GfxDevice::SetTextureName(TextureID, const char*)
{
}

void GfxDevice::SetRenderSurfaceName(RenderSurfaceBase*, const char*)
{
}

void GfxDevice::SetBufferName(GfxBuffer*, const char*)
{
}

void GfxDevice::SetGpuProgramName(GpuProgram*, const char*)
{
}

// [SECTION] Hooks and native objects
void GfxDevice::SetBatchDrawMode(int)
{
}

void GfxDevice::ReservedHook168()
{
}

void GfxDevice::SignalRenderThread()
{
}

int GfxDevice::GetDefaultRenderTextureFormat() const
{
    return 0;
}

int GfxDevice::GetDefaultHDRRenderTextureFormat() const
{
    return 2;
}

void* GfxDevice::GetNativeDevice()
{
    return nullptr;
}

void* GfxDevice::GetNativeTexturePointer(TextureID)
{
    return nullptr;
}

void* GfxDevice::GetNativeVertexBufferPointer(GfxBuffer*)
{
    return nullptr;
}

void* GfxDevice::GetNativeIndexBufferPointer(GfxBuffer*)
{
    return nullptr;
}

void* GfxDevice::GetNativeComputeBufferPointer(ComputeBufferID)
{
    return nullptr;
}

RenderSurfaceBase* GfxDevice::GetRealRenderSurface(RenderSurfaceBase* surface)
{
    return surface;
}

void GfxDevice::DeleteAsyncCommandData(GfxAsyncCommandData* data)
{
    MORVA_FREE(kMemGfxDevice, data);
}

void GfxDevice::InsertPluginEvent(GfxPluginEventFunction callback, int eventId)
{
    BeforeNativePluginCall();
    if (callback != nullptr)
        callback(eventId);
    AfterNativePluginCall();
}

// [SECTION] Compute and procedural drawing
ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    return __atomic_add_fetch(&s_ComputeBufferIDCounter, 1, __ATOMIC_RELAXED);
}

void GfxDevice::FreeComputeBufferID(ComputeBufferID)
{
}

void GfxDevice::SetComputeBufferData(ComputeBufferID, const void*, size_t)
{
}

void GfxDevice::GetComputeBufferData(ComputeBufferID, void*, size_t)
{
}

void GfxDevice::SetComputeBufferCounterValue(ComputeBufferID, uint32_t)
{
}

void GfxDevice::CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t)
{
}

void GfxDevice::SetRandomWriteTargetTexture(int, TextureID)
{
}

void GfxDevice::SetRandomWriteTargetBuffer(int, ComputeBufferID)
{
}

void GfxDevice::ClearRandomWriteTargets()
{
}

bool GfxDevice::HasRandomWriteTargets() const
{
    return false;
}

ComputeProgram* GfxDevice::CreateComputeProgram(const uint8_t*, size_t)
{
    return nullptr;
}

void GfxDevice::DestroyComputeProgram(ComputeProgram*&)
{
}

void GfxDevice::ResolveComputeProgramResources(ComputeProgram*, ComputeKernelRecord&)
{
}

void GfxDevice::CreateComputeConstantBuffers(int, const uint32_t*, ComputeBufferID*)
{
}

void GfxDevice::DestroyComputeConstantBuffers(int, const ComputeBufferID*)
{
}

void GfxDevice::CreateComputeBuffer(ComputeBufferID, size_t, size_t, uint32_t)
{
}

void GfxDevice::DestroyComputeBuffer(ComputeBufferID)
{
}

void GfxDevice::SetComputeUniform(ComputeProgram*, const ComputeUniformDesc&, size_t, const void*)
{
}

void GfxDevice::UpdateComputeConstantBuffers(int, const ComputeBufferID*, uint32_t, const uint8_t*, const uint32_t*,
                                             const uint32_t*, const int32_t*)
{
}

void GfxDevice::UpdateComputeResources(const ComputeResourceBindings&)
{
}

void GfxDevice::BeginComputeEncoding(ComputeProgram*)
{
}

void GfxDevice::DispatchComputeProgram(ComputeProgram*, uint32_t, uint32_t, uint32_t)
{
}

void GfxDevice::DispatchComputeProgramIndirect(ComputeProgram*, ComputeBufferID, uint32_t)
{
}

void GfxDevice::DrawProcedural(int, int, int)
{
}

void GfxDevice::DrawProceduralIndirect(int, ComputeBufferID, uint32_t)
{
}

void GfxDevice::DrawProceduralIndexed(int, GfxBuffer*, int, int)
{
}

void GfxDevice::DrawProceduralIndexedIndirect(int, GfxBuffer*, ComputeBufferID, uint32_t)
{
}

// [SECTION] Stereo and displays
void GfxDevice::SetStereoTarget(int)
{
}

void GfxDevice::ResolveStereoTarget(int)
{
}

void GfxDevice::SetSinglePassStereo(int mode)
{
    m_SinglePassStereo = mode;
}

void GfxDevice::SetStereoScaleOffset(const Vector2f& scale, const Vector2f& offset)
{
    m_BuiltinParamValues.GetVector(kShaderVecStereoScaleOffset) = BuiltinVector{scale.x, scale.y, offset.x, offset.y};
}

void GfxDevice::IssueVRDeviceEvent(int eventId, intptr_t data)
{
    IVRDevice* device = GetIVRDevice();
    if (device == nullptr)
        return;
    // The provider may change any device state behind our back.
    InvalidateState();
    device->HandleRenderEvent(eventId, data);
    InvalidateState();
}

GfxExternalFramebuffer GfxDevice::RegisterExternalFramebuffer(uint32_t nativeName, void*, uint32_t)
{
    return GfxExternalFramebuffer{(intptr_t)nativeName, 0};
}

bool GfxDevice::IsStereoSupported() const
{
    return true;
}

void* GfxDevice::GetCurrentFrameCounter()
{
    return nullptr;
}

int GfxDevice::GetActiveDisplay() const
{
    return 0;
}

int GfxDevice::SetActiveDisplay(int)
{
    return 0;
}

// [SECTION] Asynchronous work and state copies
namespace
{
    constinit const GfxAsyncUploadHooks* s_AsyncUploadHooks = nullptr;
}

void SetGfxAsyncUploadHooks(const GfxAsyncUploadHooks* hooks)
{
    __atomic_store_n(&s_AsyncUploadHooks, hooks, __ATOMIC_RELEASE);
}

const GfxAsyncUploadHooks* GetGfxAsyncUploadHooks()
{
    return __atomic_load_n(&s_AsyncUploadHooks, __ATOMIC_ACQUIRE);
}

void GfxDevice::AsyncResourceUpload(int timeSliceMs, int bufferSizeMB, bool)
{
    if (const GfxAsyncUploadHooks* hooks = GetGfxAsyncUploadHooks())
        hooks->process(*this, timeSliceMs, bufferSizeMB);
}

void GfxDevice::SyncAsyncResourceUpload(void* uploadCommand, uint32_t generation, int bufferSizeMB)
{
    if (const GfxAsyncUploadHooks* hooks = GetGfxAsyncUploadHooks())
        hooks->wait(*this, uploadCommand, generation, bufferSizeMB);
}

bool GfxDevice::IsThreadedJobsDevice() const
{
    return false;
}

bool GfxDevice::ShouldProcessFrameEnd() const
{
    return true;
}

void GfxDevice::SaveDeviceState(GfxDeviceState& state) const
{
    state.builtins = m_BuiltinParamValues;
    state.worldMatrix = m_WorldMatrix;
    state.projectionMatrix = m_ProjectionMatrix;
    state.worldViewMatrix = m_WorldViewMatrix;
    state.worldViewDirty = m_WorldViewDirty;
    state.insideFrame = m_InsideFrame;
    state.activeCubeFace = m_ActiveCubeFace;
    state.activeMipLevel = m_ActiveMipLevel;
    state.activeDepthSlice = m_ActiveDepthSlice;
    state.stereoEye = m_StereoEye;
    state.singlePassStereo = m_SinglePassStereo;
    state.invertProjectionMatrix = m_InvertProjectionMatrix;
    state.invertCulling = m_InvertCulling;
    state.forceCullMode = m_ForceCullMode;
    state.globalDepthBias = m_GlobalDepthBias;
    state.globalSlopeDepthBias = m_GlobalSlopeDepthBias;
}

void GfxDevice::RestoreDeviceState(const GfxDeviceState& state)
{
    m_BuiltinParamValues = state.builtins;
    m_WorldMatrix = state.worldMatrix;
    m_ProjectionMatrix = state.projectionMatrix;
    m_WorldViewMatrix = state.worldViewMatrix;
    m_WorldViewDirty = state.worldViewDirty;
    m_InsideFrame = state.insideFrame;
    m_ActiveCubeFace = state.activeCubeFace;
    m_ActiveMipLevel = state.activeMipLevel;
    m_ActiveDepthSlice = state.activeDepthSlice;
    m_StereoEye = state.stereoEye;
    m_SinglePassStereo = state.singlePassStereo;
    m_InvertProjectionMatrix = state.invertProjectionMatrix;
    m_InvertCulling = state.invertCulling;
    m_ForceCullMode = state.forceCullMode;
    m_GlobalDepthBias = state.globalDepthBias;
    m_GlobalSlopeDepthBias = state.globalSlopeDepthBias;
}

void GfxDevice::CopyStateFrom(const GfxDevice& other)
{
    // 3.5 KB of built-in values: kept off the stack of deep render paths.
    GfxDeviceState* state = MORVA_NEW(GfxDeviceState, kMemTempAlloc)();
    InitBuiltinParamValues(state->builtins);
    other.SaveDeviceState(*state);
    RestoreDeviceState(*state);
    MORVA_DELETE(state, kMemTempAlloc);
}

void GfxDevice::ExecuteAsync(int count, GfxAsyncSetupFunction setup, GfxDeviceAsyncCommand::ArgScratch** commands,
                             void* userData, const JobFence& dependency)
{
    WaitForJobFence(dependency);
    for (int i = 0; i < count; ++i)
    {
        GfxDeviceAsyncCommand::ArgScratch* command = commands[i];
        if (command == nullptr)
            continue;
        command->device = this;
        if (setup != nullptr)
            setup(command, userData);
        command->ReleaseResources();
    }
}

GfxAsyncCommandData* GfxDevice::CreateAsyncCommandData()
{
    return nullptr;
}

void GfxDevice::InitAsyncCommandData(GfxAsyncCommandData* data, const void* source, int)
{
    if (data != nullptr)
        data->source = source;
}

void GfxDevice::ClearAsyncCommandData(GfxAsyncCommandData*& data)
{
    if (data != nullptr)
        data->source = nullptr;
}

// [SECTION] Non-slot members
DynamicVBO* GfxDevice::GetDynamicVBO()
{
    if (DynamicVBO* vbo = __atomic_load_n(&m_DynamicVBO, __ATOMIC_ACQUIRE))
        return vbo;
    Mutex::AutoLock lock(s_DynamicVBOMutex);
    DynamicVBO* vbo = __atomic_load_n(&m_DynamicVBO, __ATOMIC_RELAXED);
    if (vbo == nullptr)
    {
        vbo = CreateDynamicVBO();
        __atomic_store_n(&m_DynamicVBO, vbo, __ATOMIC_RELEASE);
    }
    return vbo;
}

GfxBuffer* GfxDevice::GetDefaultVertexBuffer(GfxDefaultChannelBuffer kind, int vertexCount, uint32_t* outStride)
{
    if ((unsigned)kind >= (unsigned)kGfxDefaultChannelKindCount)
    {
        ErrorString("GetDefaultVertexBuffer: unknown default channel kind");
        return nullptr;
    }
    const DefaultChannelPattern& pattern = GetDefaultChannelPattern(kind);
    if (outStride != nullptr)
        *outStride = pattern.stride;

    const uint32_t vertices = RoundUpToPowerOfTwo(vertexCount > 1 ? (uint32_t)vertexCount : 1u);
    GfxBuffer*& buffer = m_DefaultChannelBuffers[kind];
    if (buffer != nullptr && buffer->GetDesc().size / pattern.stride >= vertices)
        return buffer;
    if (buffer != nullptr)
    {
        DeleteBuffer(buffer);
        buffer = nullptr;
    }

    dynamic_array<uint32_t> data(kMemTempAlloc);
    data.resize_without_fill((size_t)vertices * pattern.wordCount);
    for (uint32_t vertex = 0; vertex < vertices; ++vertex)
        memcpy(data.data() + (size_t)vertex * pattern.wordCount, pattern.words, pattern.wordCount * sizeof(uint32_t));

    GfxBufferDesc desc = {};
    desc.size = (uint64_t)vertices * pattern.stride;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = 0;
    buffer = CreateBuffer(desc, data.data(), 0);
    return buffer;
}

void GfxDevice::AddPendingJobFence(const JobFence& fence)
{
    if (fence.HoldsJob())
        m_PendingJobFences.PushBack(fence);
}

void GfxDevice::EndOfRenderingBookkeeping()
{
    if (!ShouldProcessFrameEnd())
        return;
    SyncPendingJobFences();
    SetDynamicVBOFrame(DynamicVBO::AdvanceMainThreadFrame());
}

void GfxDevice::LinkBuffer(GfxBuffer& buffer)
{
    m_Buffers.push_front(buffer);
}

void GfxDevice::UnlinkBuffer(GfxBuffer& buffer)
{
    buffer.RemoveFromList();
}

// [SECTION] GfxThreadableDevice
void GfxThreadableDevice::ReservedThreadableHook(bool)
{
}

// [SECTION] Free functions
void SetRealGfxDevice(GfxDevice* device)
{
    gfxdevice_detail::g_RealDevice = device;
    SetRealGfxDeviceOwnerThread();
}

void SetRealGfxDeviceOwnerThread()
{
    s_RealDeviceOwner = Thread::GetCurrentThreadID();
    s_HasRealDeviceOwner = true;
}

bool IsRealGfxDeviceThread()
{
    if (gfxdevice_detail::g_RealDevice == nullptr)
        return true;
    return s_HasRealDeviceOwner.load() && Thread::EqualsCurrentThreadID(s_RealDeviceOwner.load());
}

void DestroyRealGfxDevice()
{
    GfxDevice* real = gfxdevice_detail::g_RealDevice;
    if (real == nullptr)
        return;
    MORVA_DELETE(real, kMemGfxDevice);
    gfxdevice_detail::g_RealDevice = nullptr;
    s_HasRealDeviceOwner = false;
}

RectInt FlipRectVertically(const RectInt& rect, int targetHeight)
{
    RectInt result = rect;
    int y = targetHeight - rect.y - rect.height;
    if (y < 0)
        y = 0;
    int height = (targetHeight - rect.y) - y;
    if (height < 0)
        height = 0;
    result.y = y;
    result.height = height;
    return result;
}

void ReloadGraphicsResources(int flags)
{
    // Textures and render textures reload themselves once they exist; shaders never can.
    if ((flags & kGfxReloadShaders) != 0)
        ErrorString("Cannot reload shaders on this platform");
}

void SetStereoEye(GfxDevice& device, int eye)
{
    device.m_StereoEye = eye;
    device.m_BuiltinParamValues.GetVector(kShaderVecStereoEyeIndex).x = eye != 0 ? 1.0f : 0.0f;
}
