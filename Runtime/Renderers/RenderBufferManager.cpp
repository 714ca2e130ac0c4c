/*
 * Lends out temporary render textures and takes them back for reuse, so that a repeated request
 * need not create new surfaces. A texture is listed either in m_Taken, an array sorted by instance
 * ID, or in the free list, a ring of pool nodes in order of release. A request moves a matching
 * free texture to m_Taken or creates one, a release moves it back, and ReleaseTemporaryBuffers
 * destroys those left free too long. Both tables hold instance IDs, not pointers, so a texture
 * destroyed elsewhere is noticed at lookup. InitializeRenderBufferManager must run before the
 * first use.
 */
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Core/Math/PowerOfTwo.h"

#include <stdio.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

namespace
{
    constinit RenderBufferManager* s_RenderBufferManager = nullptr;

    enum : uint32_t
    {
        kFlagSRGB = RenderTexture::kFlagSRGB,
        kFlagRandomWrite = RenderTexture::kFlagRandomWrite,
        kFlagCreateLater = RenderTexture::kFlagCreatedFromScript,  // 0x20: surfaces made on first use
        kFlagDepthOption = RenderTexture::kFlagDepthOption,
        // Added to requests built from separate arguments; a desc given straight to
        // GetTempBufferFromDesc keeps its own flags.
        kFlagsAlwaysSet = RenderTexture::kFlagFlipWhenRendered | RenderTexture::kFlagGenerateMips,
    };

    // The base device's defaults when no device exists (tests without one).
    int DefaultRTFormat(const GfxDevice* device) { return device != nullptr ? device->GetDefaultRenderTextureFormat() : 0; }
    int DefaultHDRFormat(const GfxDevice* device)
    {
        return device != nullptr ? device->GetDefaultHDRRenderTextureFormat() : 2;
    }

    // Drops the sRGB flag where it does not apply. It runs before the search, so matching and
    // creation see the same corrected flags.
    void CorrectSRGB(RenderTextureDesc& desc)
    {
        if ((desc.flags & kFlagSRGB) == 0)
            return;
        const GfxDevice* device = GetUncheckedGraphicsDevice();
        // Formats 9 and 7 stand for the device's default HDR and default ordinary format. Only
        // this local copy is resolved: the desc keeps 7 or 9, and Matches compares those codes as
        // they are.
        int resolved = desc.colorFormat;
        if (resolved == 9)
            resolved = DefaultHDRFormat(device);
        else if (resolved == 7)
            resolved = DefaultRTFormat(device);
        // A request for format 9 always loses the flag here, because it resolves to the HDR
        // default itself.
        if (GetActiveColorSpace() != 1 || resolved == DefaultHDRFormat(device))
            desc.flags &= ~(uint32_t)kFlagSRGB;
    }

    // 0 takes the camera's size, -n 1/n of it; INT_MIN has no positive counterpart.
    bool ResolveRelative(int32_t& size, int cameraSize)
    {
        if (size == INT32_MIN)
            return false;
        // With a 1920x1080 camera, -2 for both sizes gives 960x540 and 0 for both gives 1920x1080.
        size = size < 0 ? cameraSize / -size : cameraSize;
        return true;
    }

    // Sizes and formats must be equal; a larger free buffer never serves a smaller request. For
    // the flags, the XOR leaves the differing bits and the mask picks those that matter.
    bool Matches(const RenderTextureDesc& a, const RenderTextureDesc& b)
    {
        return a.width == b.width && a.height == b.height && a.antiAliasing == b.antiAliasing &&
               a.volumeDepth == b.volumeDepth && a.colorFormat == b.colorFormat && a.depthFormat == b.depthFormat &&
               a.dimension == b.dimension && a.vrUsage == b.vrUsage &&
               ((a.flags ^ b.flags) & RenderBufferManager::kCompareFlagsMask) == 0;
    }

    void DestroyTexture(int32_t instanceID)
    {
        // Looks the texture up by ID, so one that is already gone is skipped.
        if (RenderTexture* texture = PPtr<RenderTexture>::FromInstanceID(instanceID).Get())
            DeleteObjectInternal(texture);
    }
}

RenderBufferManager::RenderBufferManager()
    : m_Taken(kMemRenderer), m_NodePool(kMemRenderer, true, "mempoolalloc", sizeof(FreeNode), 32 * 1024, 16)
{
    static_assert(sizeof(FreeNode) == 64, "a free-list node fills one 64-byte block");
    // The list head is part of the ring and points to itself when the list is empty. A linked node
    // therefore has two neighbours at all times, and linking and unlinking need no null tests.
    m_FreeList.prev = m_FreeList.next = &m_FreeList;
}

RenderBufferManager::~RenderBufferManager()
{
    // The textures went with Cleanup; the nodes go back with the block pool.
    m_FreeList.prev = m_FreeList.next = &m_FreeList;
}

// [SECTION] Taking
RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int depthFormat, int colorFormat,
                                                  uint32_t createFlags, int readWrite, int surfaceUsage,
                                                  int antiAliasing)
{
    // Volume depth is 1 and goes before readWrite in the longer call. The neighbouring parameters
    // are all integers, so the compiler would not notice a swap.
    return GetTempBufferWithVolumeDepth(width, height, depthFormat, colorFormat, createFlags, 1, readWrite,
                                        surfaceUsage, antiAliasing);
}

RenderTexture* RenderBufferManager::GetTempBufferWithVolumeDepth(int width, int height, int depthFormat,
                                                                 int colorFormat, uint32_t createFlags,
                                                                 int volumeDepth, int readWrite, int surfaceUsage,
                                                                 int antiAliasing)
{
    RenderTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.antiAliasing = antiAliasing;
    desc.volumeDepth = volumeDepth;
    desc.colorFormat = colorFormat;
    desc.depthFormat = depthFormat;
    // The cube flag wins if both shape flags are given; with neither, the dimension is 2.
    desc.dimension = (createFlags & kCreateCubeMap) != 0 ? 4 : (createFlags & kCreate2DArray) != 0 ? 5 : 2;
    desc.samplingMode = 2;
    desc.vrUsage = surfaceUsage;
    uint32_t flags = kFlagsAlwaysSet;
    // Every readWrite value but 1 asks for sRGB; CorrectSRGB may still withdraw it.
    if (readWrite != 1)
        flags |= kFlagSRGB;
    if ((createFlags & kCreateRandomWrite) != 0)
        flags |= kFlagRandomWrite;
    if ((createFlags & kCreateLater) != 0)
        flags |= kFlagCreateLater;
    if ((createFlags & kCreateDepthOption) != 0)
        flags |= kFlagDepthOption;
    desc.flags = flags;
    return GetTempBufferFromDesc(desc);
}

// Corrects and checks the request, then searches the free list, and creates a texture only if
// nothing matches. A request that cannot be met gives null. The caller's desc is changed in place
// and afterwards holds the resolved size and flags.
RenderTexture* RenderBufferManager::GetTempBufferFromDesc(RenderTextureDesc& desc)
{
    CorrectSRGB(desc);

    if (desc.width < 1 || desc.height < 1)
    {
        // A cube map needs an explicit size, because a camera's rectangle need not be square.
        if (desc.dimension == 4)
            return nullptr;
        const Camera* camera = GetRenderManager().GetCurrentCamera();
        if (camera == nullptr)
            return nullptr;
        const RectInt pixels = camera->GetPixelRectInt();
        if (!ResolveRelative(desc.width, pixels.width) || !ResolveRelative(desc.height, pixels.height))
            return nullptr;
    }
    if (desc.dimension == 4 && (desc.width != desc.height || !IsPowerOfTwo(desc.width)))
        return nullptr;
    const int32_t aa = desc.antiAliasing;
    // Lets only 1, 2, 4 and 8 through. The first operand finds values that are no power of two: 3
    // gives 2 & 3 = 2. The ~7 part catches the rest: 16 gives 15 & ~7 = 8, and 0 gives -1 & ~7,
    // also not zero. No anti-aliasing is therefore 1 here, not the 0 that quality levels store.
    if (((aa - 1) & (aa | ~7)) != 0)
        return nullptr;

    // Releases are appended at the tail, so the match that has been free longest is found first.
    for (Link* link = m_FreeList.next; link != &m_FreeList; link = link->next)
    {
        FreeNode& node = *static_cast<FreeNode*>(link);
        if (!Matches(node.desc, desc))
            continue;
        RenderTexture* texture = PPtr<RenderTexture>::FromInstanceID(node.instanceID).Get();
        // The texture was destroyed elsewhere. Its node stays until ReleaseTemporaryBuffers or
        // Cleanup removes it.
        if (texture == nullptr)
            continue;
        // Must come before the node is given back, since it reads from it. The recorded desc is
        // the one the buffer was listed with, not the new request.
        InsertTaken(node.instanceID, node.desc);
        Unlink(node);
        m_NodePool.Deallocate(&node);
        --m_FreeCount;

        // The last holder may have changed filtering or wrapping, so the sampler settings return
        // to fixed values.
        GLTextureSettings& settings = texture->GetSettingsForLoading();
        settings.Reset();
        settings.m_Aniso = 0;
        settings.m_WrapMode = 1;
        texture->ApplySettings();
        // Only the create-later bit follows the new request; the other flags stay as the texture
        // has them.
        texture->SetFlags((texture->GetFlags() & ~(uint32_t)kFlagCreateLater) | (desc.flags & kFlagCreateLater));
        // Other recycled buffers are not cleared here, so their new holder must not count on empty
        // contents.
        if ((desc.flags & kFlagCreateLater) != 0)
            texture->DiscardContents();
        texture->SetTexelSizeFlip(false);
        return texture;
    }

    // Counted before use, so the first texture is "TempBuffer 1", followed by its size.
    ++m_CreatedCount;
    RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
    texture->AssignNewInstanceID();
    texture->Reset();
    texture->SetHideFlags(61);  // hidden, never saved, never unloaded
    // Three 32-bit numbers at full length make 46 characters, so the name always fits.
    char name[64];
    snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, desc.width, desc.height);
    texture->SetName(name);
    // The desc must be in place before the texture awakes and before Create makes surfaces from
    // it.
    texture->SetRenderTextureDesc(desc);
    texture->AwakeAfterLoad(4);
    // A failure to make the surfaces is the texture's to report; it is handed out anyway.
    if ((desc.flags & kFlagCreateLater) == 0)
        texture->Create();
    // Recorded even when the surfaces are still to be made, so that the texture can be released
    // like any other.
    InsertTaken(texture->GetInstanceID(), desc);
    return texture;
}

// [SECTION] Releasing
void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // A second release of the same texture also ends in the error below, because the first one
    // removed its entry. This keeps a texture from entering the free list twice.
    TakenEntry* entry = FindTaken(texture->GetInstanceID());
    if (entry == nullptr)
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer",
                          texture->GetInstanceID());
        return;
    }
    // Allocated before the entry is touched, so a failure loses nothing: Cleanup can still find
    // the texture in m_Taken.
    FreeNode* node = static_cast<FreeNode*>(m_NodePool.Allocate());
    if (node == nullptr)
        return;  // the pool logged it; the buffer stays taken
    node->releaseFrame = m_FrameIndex;
    node->instanceID = entry->instanceID;
    node->desc = entry->desc;
    // Linked in at the tail, between the last node and the list head.
    node->prev = m_FreeList.prev;
    node->next = &m_FreeList;
    m_FreeList.prev->next = node;
    m_FreeList.prev = node;
    ++m_FreeCount;
    // Comes last because the entry points into the array and its contents are copied to the node
    // above.
    m_Taken.erase(entry);
}

// Each call advances the frame counter by one, so framesUnused counts calls of this method, which
// equal frames only if it is called once per frame.
void RenderBufferManager::ReleaseTemporaryBuffers(int framesUnused)
{
    ++m_ReleaseCallCount;
    m_LastFramesUnused = framesUnused;
    // Advanced before the ages are taken, so a buffer released since the last call has age 1. With
    // framesUnused 0 it goes now; with 1 it survives this call and goes in the next, at age 2.
    ++m_FrameIndex;
    Link* link = m_FreeList.next;
    while (link != &m_FreeList)
    {
        FreeNode& node = *static_cast<FreeNode*>(link);
        // Steps on before the node may be unlinked and freed, which would lose its next pointer.
        link = link->next;
        // Subtracted as unsigned, where wrapping is well defined. A difference too large for a
        // signed value turns negative and counts as expired.
        const int32_t age = (int32_t)((uint32_t)m_FrameIndex - (uint32_t)node.releaseFrame);
        if (age > framesUnused || age < 0)
        {
            // Copied out because the node is freed before the texture is destroyed.
            const int32_t instanceID = node.instanceID;
            Unlink(node);
            m_NodePool.Deallocate(&node);
            --m_FreeCount;
            DestroyTexture(instanceID);
        }
    }
}

void RenderBufferManager::Cleanup()
{
    // Taken out first: destroying a texture may call back into the pool.
    dynamic_array<TakenEntry> taken(kMemTempAlloc);
    // A release called back from a destruction finds an empty table and only logs, instead of
    // changing the array being walked.
    taken.swap(m_Taken);
    for (const TakenEntry& entry : taken)
        DestroyTexture(entry.instanceID);
    // Starts again from the head on each pass, so no saved link can go stale if a destruction
    // changes the list.
    while (m_FreeList.next != &m_FreeList)
    {
        FreeNode& node = *static_cast<FreeNode*>(m_FreeList.next);
        const int32_t instanceID = node.instanceID;
        Unlink(node);
        m_NodePool.Deallocate(&node);
        --m_FreeCount;
        DestroyTexture(instanceID);
    }
}

// [SECTION] Tables
RenderBufferManager::TakenEntry* RenderBufferManager::FindTaken(int32_t instanceID)
{
    // Binary search for the first ID not below the one sought; it depends on InsertTaken keeping
    // the array sorted. For -8 in {-12, -8, -4} the range shrinks from 0..3 to 0..1 to 1..1, which
    // is the match. The returned pointer holds only until the next insert or erase.
    size_t low = 0, high = m_Taken.size();
    while (low < high)
    {
        const size_t mid = (low + high) / 2;
        if (m_Taken[mid].instanceID < instanceID)
            low = mid + 1;
        else
            high = mid;
    }
    return low < m_Taken.size() && m_Taken[low].instanceID == instanceID ? &m_Taken[low] : nullptr;
}

void RenderBufferManager::InsertTaken(int32_t instanceID, const RenderTextureDesc& desc)
{
    TakenEntry* it = m_Taken.begin();
    while (it != m_Taken.end() && it->instanceID < instanceID)
        ++it;
    // An ID already present has its desc replaced, so each ID occurs once.
    if (it != m_Taken.end() && it->instanceID == instanceID)
    {
        it->desc = desc;
        return;
    }
    m_Taken.insert(it, TakenEntry{instanceID, desc});
}

// Only takes the node out of the ring. The caller gives it back to the pool and lowers
// m_FreeCount.
void RenderBufferManager::Unlink(FreeNode& node)
{
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.prev = node.next = nullptr;
}

// [SECTION] The process instance
void InitializeRenderBufferManager()
{
    // A repeated call keeps the existing instance and its buffers.
    if (s_RenderBufferManager == nullptr)
        s_RenderBufferManager = MORVA_NEW(RenderBufferManager, kMemRenderer)();
}

void CleanupRenderBufferManager()
{
    if (s_RenderBufferManager == nullptr)
        return;
    // Needed before the delete, because the destructor resets the list without destroying
    // textures.
    s_RenderBufferManager->Cleanup();
    MORVA_DELETE(s_RenderBufferManager, kMemRenderer);
    // Lets InitializeRenderBufferManager build a new instance later.
    s_RenderBufferManager = nullptr;
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    // Null before initialization and after cleanup, for callers that may run outside that span.
    return s_RenderBufferManager;
}

RenderBufferManager& GetRenderBufferManager()
{
    // Not checked: valid only between initialization and cleanup.
    return *s_RenderBufferManager;
}
