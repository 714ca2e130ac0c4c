/*
 * Builds and tears down the Metal graphics device and offers free functions for surface records
 * and blits. Records come from NewShellRecord as a colour or a depth type and hold retained
 * textures, which are replaced through KeepMetalTexture. Free functions that need the device reach
 * it through GetRunningMetalDevice, which can answer null. The device owns the context, scratch
 * allocator, constant ring and caches, and its methods for states, buffers and compute buffers
 * pass the work on to the caches, BufferMetal or the functions by id. Construction and destruction
 * follow the dependencies between these parts.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <stdint.h>
#include <string.h>

#include "Platform/Host/HostShell.h"
#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PluginCallbacks.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBackEndRecord.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/ConstantBlockRing.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalCaps.h"
#include "Runtime/GfxDevice/metal/MetalDeviceContext.h"
#include "Runtime/GfxDevice/metal/MetalFinalBlit.h"
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationCacheMetal.h"

namespace
{
    unsigned long long PointerBits(const void* pointer)
    {
        return (unsigned long long)(uintptr_t)pointer;
    }

    // Raised in NewShellRecord and lowered in MetalDestroyRenderSurface with no lock, so both
    // belong on one thread.
    constinit int s_LiveSurfaces = 0;

    RenderSurfaceMetal* NewShellRecord(bool isColor)
    {
        RenderSurfaceMetal* record = isColor ? (RenderSurfaceMetal*)MORVA_NEW(RenderSurfaceMetal, kMemGfxDevice)()
                                             : MORVA_NEW(RenderSurfaceMetalDepth, kMemGfxDevice)();
        // The size must be that of the type just allocated. Zeroing gives null texture slots,
        // which matters because KeepMetalTexture releases the old value of a slot; anything the
        // constructor set is wiped too.
        memset(static_cast<void*>(record), 0, isColor ? sizeof(RenderSurfaceMetal) : sizeof(RenderSurfaceMetalDepth));
        record->colorSurface = isColor ? 1 : 0;
        ++s_LiveSurfaces;
        return record;
    }

    RenderSurfaceMetal* Fill(RenderSurfaceBase* surface, bool isColor, int width, int height, int samples)
    {
        // A record passed in keeps its type; isColor only chooses the type of a new one.
        RenderSurfaceMetal* record = surface != nullptr ? AsMetalSurface(surface) : NewShellRecord(isColor);
        record->width = width;
        record->height = height;
        record->depth = 1;
        record->samples = samples > 1 ? samples : 1;
        record->dim = 2;
        record->backBuffer = 1;
        return record;
    }

    // The default attribute: four floats 1.0.
    const float kDefaultAttribute[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    // The engine id of a shell colour texture goes with the texture.
    void ForgetShellTexture(RenderSurfaceMetal* record)
    {
        // The id is dropped only while the map still leads to this very texture, so an id that now
        // names another texture is left alone. Callers run this before they change
        // record->texture, as the test needs the old pointer.
        if (record->colorSurface != 0 && record->textureID > 0 && record->texture != nullptr &&
            MetalLookupTexture(record->textureID) == record->texture)
            MetalRemoveTexture(record->textureID);
    }
}

// Null when no device exists or the current one is not this class; each caller below tests the
// result before using it.
GfxDeviceMetal* GetRunningMetalDevice()
{
    // Another device may report the Metal renderer (a recording device in tests): checked cast.
    GfxDevice* device = GetUncheckedRealGraphicsDevice();
    return device != nullptr && device->GetRendererCode() == kGfxRendererMetal ? dynamic_cast<GfxDeviceMetal*>(device)
                                                                                 : nullptr;
}

// [SECTION] Surface records
void KeepMetalTexture(mtl::Texture*& slot, mtl::Texture* texture)
{
    // Retain before release: with slot equal to texture, the other order could free the texture
    // and store a dead pointer. A null texture empties the slot.
    objc::Retain(texture);
    objc::Release(slot);
    slot = texture;
}

// Empties the slots but keeps the record. A second call finds null slots, so the device's
// destructor can call it ahead of MetalDestroyRenderSurface.
void ReleaseMetalSurfaceTextures(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    RenderSurfaceMetal* record = AsMetalSurface(surface);
    KeepMetalTexture(record->texture, nullptr);
    KeepMetalTexture(record->secondTexture, nullptr);
    if (RenderSurfaceMetalDepth* depth = AsMetalDepthSurface(surface))
    {
        KeepMetalTexture(depth->fallbackDepth, nullptr);
        KeepMetalTexture(depth->fallbackStencil, nullptr);
    }
}

void AliasMetalSurface(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    RenderSurfaceMetal* to = AsMetalSurface(destination);
    const RenderSurfaceMetal* from = AsMetalSurface(source);
    // Compared before the base copy below, after which the destination's old values may be gone.
    const bool same = to->textureID == from->textureID && to->width == from->width && to->height == from->height;
    const uint8_t keptFlags = to->metalFlags;
    const uint8_t backBuffer = to->backBuffer;
    KeepMetalTexture(to->texture, from->texture);
    KeepMetalTexture(to->secondTexture, from->secondTexture);
    // Copies the base class part in one go. The texture slots went through KeepMetalTexture above,
    // so each record holds its own reference.
    static_cast<RenderSurfaceBase&>(*to) = static_cast<const RenderSurfaceBase&>(*from);
    to->backBuffer = backBuffer;
    // The destination keeps its own flags only for the same id and size; otherwise it takes over
    // the source's.
    to->metalFlags = same ? keptFlags : from->metalFlags;
    RenderSurfaceMetalDepth* toDepth = AsMetalDepthSurface(destination);
    // colorSurface 0 marks a depth record, which is what makes the static_cast below valid.
    if (toDepth != nullptr && from->colorSurface == 0)
    {
        const RenderSurfaceMetalDepth* fromDepth = static_cast<const RenderSurfaceMetalDepth*>(from);
        KeepMetalTexture(toDepth->fallbackDepth, fromDepth->fallbackDepth);
        KeepMetalTexture(toDepth->fallbackStencil, fromDepth->fallbackStencil);
        if (!same)
            toDepth->depthFormat = fromDepth->depthFormat;
    }
}

// [SECTION] Shell surfaces
void MetalBackEndRecreateSurfaceExtraBuffers(void* surface)
{
    GfxBackEndRecordAdd("MetalBackEndRecreateSurfaceExtraBuffers(0x%llx)", PointerBits(surface));
    GfxDeviceMetal* device = GetRunningMetalDevice();
    RenderSurfaceBase* record = static_cast<RenderSurfaceBase*>(surface);
    if (device == nullptr || record == nullptr)
        return;
    device->RecreateSurfaceExtraBuffers(device->GetRealRenderSurface(record));
}

RenderSurfaceBase* MetalCreateRenderSurface(RenderSurfaceBase* surface, bool isColor, mtl::Texture* texture,
                                            mtl::Texture* secondTexture, int width, int height, int samples)
{
    RenderSurfaceMetal* record = Fill(surface, isColor, width, height, samples);
    // An unchanged texture keeps its id registered. For a new one the old id goes first, while
    // record->texture still holds the old pointer.
    if (record->texture != texture)
        ForgetShellTexture(record);
    KeepMetalTexture(record->texture, texture);
    KeepMetalTexture(record->secondTexture, secondTexture);
    // With a device running, the shell's colour textures are known under an engine id.
    if (GfxDeviceMetal* device = GetRunningMetalDevice(); device != nullptr && isColor && texture != nullptr)
        device->EnsureTextureID(&record->textureID, texture);
    GfxBackEndRecordAdd("MetalCreateRenderSurface(%s, 0x%llx, 0x%llx, %d, %d, %d)", isColor ? "color" : "depth",
                        PointerBits(texture), PointerBits(secondTexture), width, height, samples);
    return record;
}

RenderSurfaceBase* MetalCreateStoragelessSurface(RenderSurfaceBase* surface, bool isColor, int width, int height,
                                                 int samples)
{
    RenderSurfaceMetal* record = Fill(surface, isColor, width, height, samples);
    // Has to come before the slot is emptied: with texture null the test inside fails and the id
    // would stay in the map.
    ForgetShellTexture(record);
    KeepMetalTexture(record->texture, nullptr);
    KeepMetalTexture(record->secondTexture, nullptr);
    GfxBackEndRecordAdd("MetalCreateStoragelessSurface(%s, %d, %d, %d)", isColor ? "color" : "depth", width, height,
                        samples);
    return record;
}

void MetalDestroyRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    GfxBackEndRecordAdd("MetalDestroyRenderSurface(0x%llx)", PointerBits(surface));
    // First the id, then the textures, then the record, since each step reads what a later one
    // clears.
    ForgetShellTexture(AsMetalSurface(surface));
    ReleaseMetalSurfaceTextures(surface);
    // The delete must name the type that NewShellRecord allocated, and colorSurface remembers
    // which it was.
    if (surface->colorSurface != 0)
        MORVA_DELETE(AsMetalSurface(surface), kMemGfxDevice);
    else
        MORVA_DELETE(AsMetalDepthSurface(surface), kMemGfxDevice);
    --s_LiveSurfaces;
}

mtl::Texture* MetalSurfaceTexture(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? AsMetalSurface(surface)->texture : nullptr;
}

mtl::Texture* MetalSurfaceSecondTexture(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? AsMetalSurface(surface)->secondTexture : nullptr;
}

uint64_t MetalSurfacePixelFormat(const RenderSurfaceBase* surface)
{
    mtl::Texture* texture = MetalSurfaceTexture(surface);
    return texture != nullptr ? texture->GetPixelFormat() : 0;
}

int MetalLiveSurfaceCount()
{
    // Includes the two back buffer records that a GfxDeviceMetal makes for itself.
    return s_LiveSurfaces;
}

void MetalBlitToBackBuffer(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxBackEndRecordAdd("MetalBlitToBackBuffer(0x%llx, 0x%llx, 0x%llx)", PointerBits(source), PointerBits(color),
                        PointerBits(depth));
    GfxDeviceMetal* device = GetRunningMetalDevice();
    // depth is only logged; the blit uses the textures of the resolved source and color surfaces.
    if (device != nullptr && source != nullptr && color != nullptr)
        device->FinalBlitToTexture(MetalSurfaceTexture(device->GetRealRenderSurface(source)),
                                   MetalSurfaceTexture(device->GetRealRenderSurface(color)));
}

mtl::CommandBuffer* GetCurrentRenderCommandBuffer()
{
    GfxBackEndRecordAdd("GetCurrentRenderCommandBuffer");
    GfxDeviceMetal* device = GetRunningMetalDevice();
    return device != nullptr ? device->GetCurrentCommandBuffer() : nullptr;
}

// [SECTION] Creation and destruction
GfxDevice* CreateGfxDeviceMetal()
{
    HostInitMainDisplayRendering();
    mtl::Device* device = static_cast<mtl::Device*>(HostGetMetalDevice());
    if (device == nullptr)
        return nullptr;
    InitMetalCaps(GetGraphicsCaps(), device);
    RegisterMetalPluginInterface();  // normally done at start-up already: the first entry stays
    GfxDeviceMetal* result = MORVA_NEW_ALIGNED(GfxDeviceMetal, kMemGfxDevice, 16)(device);
    // Sent once the constructor is done, so plugins hear of a finished device; the destructor
    // sends the shutdown event before it takes anything apart.
    SendGraphicsDeviceEventToPlugins(device, kPluginRendererMetal, kPluginDeviceEventInitialize);
    return result;
}

GfxDeviceMetal::GfxDeviceMetal(mtl::Device* device)
    : m_Device(objc::Retain(device)),
      m_Context(new MetalDeviceContext(device)),
      m_ScratchAllocator(nullptr),
      m_ConstantRing(nullptr),
      m_Caches(new MetalStateCaches(device)),
      m_Samplers(new MetalSamplerCache(device)),
      m_VertexDeclarations(new VertexDeclarationCacheMetal()),
      m_Programs(),
      m_Parameters(),
      m_BlendState(nullptr),
      m_RasterState(nullptr),
      m_DepthState(nullptr),
      m_StencilState(nullptr),
      m_StencilRef(0),
      m_RasterDirty(1),
      m_DepthStencilDirty(1),
      m_FillMode(0),
      m_OddNegativeScale(0),
      m_ScissorOn(0),
      m_TexturesDirty(1),
      m_SRGBWrite(0),
      m_CurrentPipeline(nullptr),
      m_CurrentComputePipeline(nullptr),
      m_ComputeProgram(nullptr),
      m_RandomWriteTextures(),
      m_RandomWriteBuffers(),
      m_RandomWriteHighest(-1),
      m_BuiltinSlots(new BuiltinMatrixSlots()),
      m_PipelineNeedsDefaultStream(false),
      m_FirstVertexBufferIndex(0),
      m_DefaultAttributeBuffer(nullptr),
      m_LastBegunFrame(-1),
      m_SavedViewport(),
      m_SavedScissor(),
      m_Viewport(),
      m_ScissorRect(),
      m_ActiveSetup(),
      m_PassOpen(false),
      m_BackBufferColorRecord(nullptr),
      m_BackBufferDepthRecord(nullptr),
      m_Clear(nullptr),
      m_CopyBlit(nullptr),
      m_ShellBlit(nullptr)
{
    m_Renderer = kGfxRendererMetal;
    m_IsThreadable = true;
    m_MaxBufferedFrames = 4;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_BackEndSurfaceOption = 2;
    // Four signals, equal to m_MaxBufferedFrames; the two numbers have to change together.
    for (int i = 0; i < 4; ++i)
        m_FrameSemaphore.Signal();

    m_BackBufferColorRecord = NewShellRecord(true);
    m_BackBufferColorRecord->samples = 1;
    m_BackBufferColorRecord->dim = 2;
    m_BackBufferColorRecord->backBuffer = 1;
    m_BackBufferDepthRecord = NewShellRecord(false);
    m_BackBufferDepthRecord->samples = 1;
    m_BackBufferDepthRecord->dim = 2;
    m_BackBufferDepthRecord->backBuffer = 1;
    m_BackBufferColor = m_BackBufferColorRecord;
    m_BackBufferDepth = m_BackBufferDepthRecord;

    // The allocator must exist before the ring, whose constructor takes its first chunk at once.
    m_ScratchAllocator = new MetalScratchBuffer(*m_Context, 0, 4194304, 16, 4);
    m_ConstantRing = new ConstantBlockRing(*m_Context, *m_ScratchAllocator);
    // Registered texture ids are above 0, as ForgetShellTexture tests, so -1 matches none of them.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        for (int slot = 0; slot < 32; ++slot)
            m_BoundTextures[stage][slot] = -1;
    m_ActiveSetup.color[0] = m_BackBufferColorRecord;
    m_ActiveSetup.depth = m_BackBufferDepthRecord;
    m_ActiveSetup.colorCount = 1;
    m_ActiveSetup.cubemapFace = -1;
    InstallMetalGpuProgramMaker(device);
    const GpuProgramParameters* noTables[kStageSlots] = {};
    // With all tables null every matrix gets a zero stage mask, so Write touches no memory until
    // real tables arrive.
    m_BuiltinSlots->Rebuild(noTables);
    ClearRandomWriteTargets();
    InvalidateState();
    m_StencilRef = 0;
    ResetFrameStats();
    // The 16 bytes are copied into the new buffer, which this object owns and releases in the
    // destructor.
    m_DefaultAttributeBuffer = device->NewBufferWithBytes(kDefaultAttribute, sizeof(kDefaultAttribute), 0);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    SendGraphicsDeviceEventToPlugins(nullptr, kPluginRendererMetal, kPluginDeviceEventShutdown);
    EndRenderPass();
    DestroyClearShader();
    delete m_CopyBlit;
    delete m_ShellBlit;
    DeleteDynamicVBO();
    DeleteDefaultChannelBuffers();
    // The commit runs the ring's hook, so the ring must still exist here and is deleted further
    // down.
    m_Context->CommitCommandBuffer(true);
    InstallMetalGpuProgramMaker(nullptr);
    m_VertexDeclarations->DestroyAllDeclarations();
    delete m_VertexDeclarations;
    // Emptying the slots first makes ForgetShellTexture skip these records, so no id is removed
    // for them.
    ReleaseMetalSurfaceTextures(m_BackBufferColorRecord);
    ReleaseMetalSurfaceTextures(m_BackBufferDepthRecord);
    MetalDestroyRenderSurface(m_BackBufferColorRecord);
    MetalDestroyRenderSurface(m_BackBufferDepthRecord);
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
    // The ring's destructor clears the context's hook and gives back its allocations, so it goes
    // before the scratch allocator and the context.
    delete m_ConstantRing;
    delete m_BuiltinSlots;
    delete m_Samplers;
    delete m_Caches;
    objc::Release(m_DefaultAttributeBuffer);
    delete m_ScratchAllocator;
    delete m_Context;
    // Balances the retain in the constructor, and comes last, after everything built from the
    // device.
    objc::Release(m_Device);
}

void* GfxDeviceMetal::GetNativeDevice()
{
    return m_Device;
}

// [SECTION] Render state objects
DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& state)
{
    // The cache hands out const objects and the cast only fits the GfxDevice signature, so callers
    // must not write through the pointer. The three functions below do the same.
    return const_cast<DeviceBlendState*>(m_Caches->CreateBlendState(state));
}

DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthState& state)
{
    return const_cast<DeviceDepthState*>(m_Caches->CreateDepthState(state));
}

DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& state)
{
    return const_cast<DeviceStencilState*>(m_Caches->CreateStencilState(state));
}

DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& state)
{
    return const_cast<DeviceRasterState*>(m_Caches->CreateRasterState(state));
}

// [SECTION] Buffers
GfxBuffer* GfxDeviceMetal::CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t)
{
    BufferMetal* buffer = new BufferMetal(*m_Context, desc, initialData);
    LinkBuffer(*buffer);
    return buffer;
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    // The cast is unchecked: the buffer must be one made by CreateBuffer.
    if (buffer != nullptr)
        static_cast<BufferMetal*>(buffer)->Update(data);
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    // A null result means that the buffer was null, the range left the buffer or no storage could
    // be had; nothing may be written then. Otherwise the pointer is good until EndBufferWrite.
    return buffer != nullptr ? static_cast<BufferMetal*>(buffer)->BeginWrite(offset, size) : nullptr;
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer != nullptr)
        static_cast<BufferMetal*>(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    UnlinkBuffer(*buffer);
    delete static_cast<BufferMetal*>(buffer);
}

void* GfxDeviceMetal::GetNativeVertexBufferPointer(GfxBuffer* buffer)
{
    return buffer != nullptr ? static_cast<BufferMetal*>(buffer)->GetNativeBuffer() : nullptr;
}

void* GfxDeviceMetal::GetNativeIndexBufferPointer(GfxBuffer* buffer)
{
    // Index and vertex buffers are both BufferMetal objects, so one path serves both, including
    // the frame stamp.
    return GetNativeVertexBufferPointer(buffer);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelLayout& channels)
{
    return m_VertexDeclarations->GetVertexDeclaration(channels);
}

void GfxDeviceMetal::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    // count and stride are narrowed, so each must fit 32 bits; 16 elements of 4 bytes make 64
    // bytes of data plus the counter.
    MetalCreateComputeBuffer(*m_Context, buffer, (uint32_t)count, (uint32_t)stride, flags);
}

void GfxDeviceMetal::DestroyComputeBuffer(ComputeBufferID buffer)
{
    MetalDestroyComputeBuffer(*m_Context, buffer);
}

void GfxDeviceMetal::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    MetalSetComputeBufferData(*m_Context, buffer, data, size);
}

void GfxDeviceMetal::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    // Can be costly: after a GPU write to this buffer, the call may end the open render pass,
    // commit the command buffer and block until the write has finished.
    MetalGetComputeBufferData(*m_Context, buffer, destination, size);
}

void* GfxDeviceMetal::GetNativeComputeBufferPointer(ComputeBufferID buffer)
{
    return MetalGetNativeComputeBufferPointer(*m_Context, buffer);
}
