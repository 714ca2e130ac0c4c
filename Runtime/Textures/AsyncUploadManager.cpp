/*
 * Streams texture data from files to the graphics device through a ring of staging memory. A
 * filled command is queued, read into the ring by one of a fixed set of read slots, converted by a
 * job if its flags ask for it, then uploaded and recycled. ProcessUploads drives all of this in
 * passes: it collects finished reads, uploads within a time slice, resizes the ring when nothing
 * is staged, and issues new reads. A command's generation number rises when it finishes, so a
 * caller that kept the command and its generation can tell that its upload is over.
 */
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Core/Math/PowerOfTwo.h"

#include <string.h>
#include <time.h>

#include <initializer_list>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/Scenes/SceneUploadHooks.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Textures/Decompression/TextureDecompression.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
    // Without quality settings: the default levels' upload values.
    const int kDefaultAsyncUploadTimeSliceMs = 2;
    const int kDefaultAsyncUploadBufferSizeMB = 4;
    // Upload time given to each pass while WaitForUpload blocks; between passes it waits for the
    // oldest read or conversion.
    const int kWaitSliceMs = 2;
    // Stored sizes are 32-bit; a request past this cannot be staged or uploaded.
    const uint64_t kMaxCommandBytes = 1ull << 31;

    uint64_t NowNanoseconds()
    {
        // The monotonic clock is used because a change of the wall clock in the middle of a pass
        // would distort the time slice.
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (uint64_t)now.tv_sec * 1000000000ull + (uint64_t)now.tv_nsec;
    }

    // Rounds up: 5 gives 8, 8 stays 8 and 0 gives 1. The shift stops at the top bit, since one
    // more would make p zero and the loop endless; a value above 0x80000000 has no 32-bit power
    // above it and is returned unchanged.
    uint32_t NextPowerOfTwo(uint32_t v)
    {
        uint32_t p = 1;
        while (p < v && p != 0x80000000u)
            p <<= 1;
        return p < v ? v : p;
    }

    // Masking before the shift keeps an oversized or negative value inside its own field; its high
    // bits are lost instead of spilling into the neighbouring field.
    uint32_t Cut(int value, uint32_t mask, uint32_t shift) { return ((uint32_t)value & mask) << shift; }
}

// [SECTION] Flag word
uint32_t PackAsyncUploadFlags(int mipCount, int aniso, int dimension, int usageKind, int filterMode, int wrapMode,
                              int colorSpace)
{
    return Cut(mipCount, kAsyncUploadMipCountMask, kAsyncUploadMipCountShift) |
           Cut(aniso, kAsyncUploadAnisoMask, kAsyncUploadAnisoShift) |
           Cut(dimension, kAsyncUploadDimensionMask, kAsyncUploadDimensionShift) |
           Cut(usageKind, kAsyncUploadUsageMask, kAsyncUploadUsageShift) |
           Cut(filterMode, kAsyncUploadFilterMask, kAsyncUploadFilterShift) |
           Cut(wrapMode, kAsyncUploadWrapMask, kAsyncUploadWrapShift) |
           Cut(colorSpace, kAsyncUploadColorSpaceMask, kAsyncUploadColorSpaceShift);
}

uint32_t PackAsyncUploadFlags(const Texture& texture)
{
    const GLTextureSettings& s = texture.GetSettings();
    uint32_t word = PackAsyncUploadFlags(texture.GetMipmapCount(), s.m_Aniso, texture.GetDimension(),
                                         texture.GetUsageMode(), s.m_FilterMode, s.m_WrapMode,
                                         texture.GetActiveColorSpace());
    // The mip map bit is separate from the mip count field, and the other overload does not set
    // it.
    if (texture.HasMipMap())
        word |= kAsyncUploadHasMipMaps;
    return word;
}

// [SECTION] Command
AsyncUploadCommand::AsyncUploadCommand() : AtomicNode(), filePath(kMemString), textureName(kMemString), generation(1)
{
    // The generation is set in the initialiser list because Clear leaves it alone.
    Clear();
}

// Resets what describes one request. The generation is kept, because waiting callers compare
// against it. The separate buffer is only forgotten here, not freed, so its owner must free it
// beforehand, as FinishCommand does.
void AsyncUploadCommand::Clear()
{
    textureID = secondTextureID = 0;
    imageSize = imageCount = faceSize = sliceSize = 0;
    cubemapCount = width = height = depth = imageWidth = imageHeight = 0;
    uploadFlags = 0;
    mipBias = 0.0f;
    format = 0;
    flags = 0;
    staging = nullptr;
    separateBuffer = nullptr;
    secondImage = AsyncUploadImage();
    mainImage = AsyncUploadImage();
    texture = nullptr;
    fileOffset = 0;
    reservedBytes = 0;
    classArgument = 0;
    conversionFence = JobFence();
    conversionScheduled = false;
    filePath.clear();
    textureName.clear();
}

// [SECTION] Staging ring
StagingRing::StagingRing(uint32_t size)
    : m_Data(nullptr), m_Capacity(NextPowerOfTwo(size)), m_Read(0), m_Write(0), m_Wrapped(0), m_EndMark(0)
{
    // The capacity was rounded up to a power of two, so the ring can hold more than the size that
    // was asked for.
    m_Data = static_cast<uint8_t*>(MORVA_MALLOC_ALIGNED(kMemGfxDevice, m_Capacity, 16));
}

StagingRing::~StagingRing()
{
    MORVA_FREE(kMemGfxDevice, m_Data);
}

// Reserves n contiguous bytes, or returns null without changing anything. A block is never split
// across the end: if the tail is too short and the start has room, the tail is skipped. With
// capacity 16, read 8, write 12 and n 6, the tail has 4 bytes and the start has 8, so the end mark
// becomes 12, the block starts at 0 and write becomes 6.
uint8_t* StagingRing::Allocate(uint32_t n)
{
    const uint32_t read = GetReadPosition();
    const uint32_t write = GetWritePosition();
    uint32_t place = write;
    uint32_t space;
    if (GetWrapCount() != 0)
    {
        // While wrapped, the writer is behind the reader and one byte is held back: read 8 and
        // write 6 leave 1 byte. Equal positions in this state mean full, not empty.
        space = read > write ? read - write - 1 : 0;
    }
    else if (read > write)
    {
        // Release lowers the wrap count before it stores the new read position, so a concurrent
        // allocation can see this combination. It is treated as no room, and the caller can try
        // again later.
        space = 0;
    }
    else
    {
        const uint32_t toEnd = m_Capacity - write;
        // Equal positions without a wrap mean the ring is empty, so a block may take the whole
        // capacity from the start even if both positions stand in the middle.
        const uint32_t atStart = read == write ? m_Capacity : read;
        if (toEnd >= n || atStart < n)
            space = toEnd;
        else
            place = 0, space = atStart;
    }
    if (space < n)
        return nullptr;
    uint32_t at = write;
    // A write position already at 0 needs no wrap; counting one would make Release look for an end
    // mark that was not set.
    if (place == 0 && write != 0)
    {
        // The end mark is stored before the wrap count is raised, because Release reads the mark
        // only after it has seen a nonzero count.
        m_EndMark = write;
        __atomic_store_n(&m_Write, 0u, __ATOMIC_RELEASE);
        __atomic_add_fetch(&m_Wrapped, 1u, __ATOMIC_ACQ_REL);
        at = 0;
    }
    __atomic_store_n(&m_Write, at + n, __ATOMIC_RELEASE);
    return m_Data + at;
}

// Frees the oldest n bytes. It takes no address, so blocks have to be released in the order they
// were allocated and with the sizes they were allocated with. The amount is clamped at the writer
// or at the end mark, and an excess is dropped.
void StagingRing::Release(uint32_t n)
{
    uint32_t read = GetReadPosition();
    const uint32_t write = GetWritePosition();
    if (GetWrapCount() != 0)
    {
        // The reader first finishes the part before the end mark; the skipped tail behind the mark
        // is not counted in any release. Continuing the example of Allocate, releasing 4 moves
        // read from 8 to 12, the mark.
        if (read < m_EndMark)
        {
            const uint32_t left = m_EndMark - read;
            read += n < left ? n : left;
        }
        else if (write != 0)
        {
            // The old part is used up, so the reader follows the writer to the start. In the
            // example, releasing 6 now gives read 6, equal to write 6, and the ring is empty
            // again. A write position of 0 skips this branch, as the wrapped block is not yet
            // published.
            read = 0;
            __atomic_sub_fetch(&m_Wrapped, 1u, __ATOMIC_ACQ_REL);
            read += n < write ? n : write;
        }
    }
    else
    {
        const uint32_t left = write - read;
        read += n < left ? n : left;
    }
    __atomic_store_n(&m_Read, read, __ATOMIC_RELEASE);
}

// [SECTION] Conversion of staged images
namespace
{
    // The staged level of matching size, converted (decompressed first when compressed).
    void ConvertLevel(const AsyncUploadCommand& c, const uint8_t* stagedImage, const AsyncUploadImage& target,
                      uint8_t* targetImage, int targetLevel)
    {
        const TextureFormat stagedFormat = (TextureFormat)c.format;
        // Each level halves the size but stays at least 1, so a width of 5 runs 5, 2, 1.
        const int tw = target.width >> targetLevel > 0 ? target.width >> targetLevel : 1;
        const int th = target.height >> targetLevel > 0 ? target.height >> targetLevel : 1;
        const int levels = c.GetMipCount() > 0 ? c.GetMipCount() : 1;
        // Level 0 is the fallback when no staged level has the target's size. A 128x128 target of
        // a 256x256 staged image takes staged level 1, which saves scaling the full image.
        int source = 0;
        for (int level = 0; level < levels; ++level)
        {
            const int sw = c.width >> level > 0 ? c.width >> level : 1;
            const int sh = c.height >> level > 0 ? c.height >> level : 1;
            if (sw == tw && sh == th)
            {
                source = level;
                break;
            }
        }
        const int sw = c.width >> source > 0 ? c.width >> source : 1;
        const int sh = c.height >> source > 0 ? c.height >> source : 1;
        const uint8_t* levelData = stagedImage + GetMipChainOffset(c.width, c.height, stagedFormat, source);
        const size_t levelBytes = GetLevelSize(sw, sh, stagedFormat);
        const TextureFormat targetFormat = (TextureFormat)target.format;
        uint8_t* out = targetImage + GetMipChainOffset(target.width, target.height, targetFormat, targetLevel);
        ImageView destination(tw, th, tw * GetBytesFromTextureFormat(targetFormat), targetFormat, out);
        // Mode 2 is chosen only when no staged level matched, so the blit has to change the size
        // as well as the format.
        const int mode = sw == tw && sh == th ? 0 : 2;
        if (!IsCompressedTextureFormat(stagedFormat))
        {
            destination.BlitImage(ImageView(sw, sh, sw * GetBytesFromTextureFormat(stagedFormat), stagedFormat,
                                            const_cast<uint8_t*>(levelData)),
                                  mode);
            return;
        }
        const int minimum = GetMinimumTextureMipSizeForFormat(stagedFormat);
        // Small levels are decoded at the format's minimum size. With a minimum of 4, a 2x1 level
        // decodes into a 4x4 buffer; the source view below stays 2x1 but uses the padded width as
        // its row stride.
        const int dw = sw > minimum ? sw : minimum, dh = sh > minimum ? sh : minimum;
        uint8_t* decoded = static_cast<uint8_t*>(MORVA_MALLOC(kMemTempJobAlloc, (size_t)dw * dh * 4));
        if (DecompressNativeTextureFormat(stagedFormat, sw, sh, levelData, levelBytes, dw, dh, decoded))
            destination.BlitImage(ImageView(sw, sh, dw * 4, kTexFormatRGBA32, decoded), mode);
        // Reached whether or not decoding succeeded; a level that did not decode is not blitted.
        MORVA_FREE(kMemTempJobAlloc, decoded);
    }

    void ConvertInto(const AsyncUploadCommand& c, const AsyncUploadImage& target)
    {
        if (target.pixels == nullptr || !ImageView::IsValidImageFormat((TextureFormat)target.format))
            return;
        // A separate buffer takes precedence over the ring; Upload makes the same choice, and the
        // two must agree.
        const uint8_t* staged = c.separateBuffer != nullptr ? c.separateBuffer : c.staging;
        // Images lie back to back on both sides, so image 2 starts at twice the staged image size
        // in the source and twice the target image size in the output.
        for (uint32_t image = 0; image < c.imageCount; ++image)
            for (int level = 0; level < target.mipCount; ++level)
                ConvertLevel(c, staged + (size_t)image * c.imageSize, target,
                             target.pixels + (size_t)image * target.size, level);
    }
}

// The job run for a command with staged pixels to convert.
void ConvertStagedImages(void* userData)
{
    const AsyncUploadCommand& c = *static_cast<const AsyncUploadCommand*>(userData);
    // For usage kind 6 the main image is not filled; Upload sends the second image to the main
    // texture instead.
    if (c.GetUsageKind() != 6)
        ConvertInto(c, c.mainImage);
    ConvertInto(c, c.secondImage);
}

// [SECTION] Manager
// A slot is idle while it serves no command.
struct AsyncUploadReadSlots
{
    // The two arrays run in parallel: request i reads the data of command i.
    FileReadRequest requests[AsyncUploadManager::kReadSlotCount];
    AsyncUploadCommand* commands[AsyncUploadManager::kReadSlotCount] = {};
};

// Prefills the free lists so that early requests need no allocation; when a list runs dry, nodes
// and commands are created on demand. There is no ring yet: UpdateRing makes it once a request is
// waiting.
AsyncUploadManager::AsyncUploadManager()
    : m_Issued(0), m_Finished(0), m_Queued(0), m_RingSize(0), m_WantedSize(0), m_CollectIndex(0), m_IssueIndex(0),
      m_PeakSize(0), m_RequestQueue(CreateAtomicQueue()), m_UploadQueue(CreateAtomicQueue()), m_PendingNode(nullptr),
      m_Slots(nullptr), m_Ring(nullptr), m_FreeRequestNodes(CreateAtomicStack()), m_FreeUploadNodes(CreateAtomicStack()),
      m_FreeCommands(CreateAtomicStack())
{
    m_Slots = MORVA_NEW(AsyncUploadReadSlots, kMemGfxDevice)();
    for (int i = 0; i < kPrefilledRecords; ++i)
    {
        m_FreeRequestNodes->Push(NewAtomicNode());
        m_FreeUploadNodes->Push(NewAtomicNode());
        m_FreeCommands->Push(MORVA_NEW(AsyncUploadCommand, kMemGfxDevice)());
    }
}

// Tears down in order of use. Reads and conversion jobs write into the ring, so they are waited
// for before their commands go, and the ring itself is deleted last.
AsyncUploadManager::~AsyncUploadManager()
{
    for (int i = 0; i < kReadSlotCount; ++i)
        if (m_Slots->commands[i] != nullptr)
            AsyncReadManager::WaitForCompletion(m_Slots->requests[i]);
    // In the queues a node carries the command in its data slot, so both the command and the node
    // have to be freed.
    auto freeCommand = [](AtomicNode* node) {
        if (node == nullptr)
            return;
        AsyncUploadCommand* command = static_cast<AsyncUploadCommand*>(node->Data(0));
        if (command != nullptr)
        {
            if (command->conversionScheduled)
                SyncFence(command->conversionFence);
            MORVA_FREE(kMemTexture, command->separateBuffer);
            MORVA_DELETE(command, kMemGfxDevice);
        }
        DeleteAtomicNode(node);
    };
    // The pending node was taken off the request queue when it could not be issued, so draining
    // the queues would miss it.
    freeCommand(m_PendingNode);
    for (AtomicQueue* queue : {m_RequestQueue, m_UploadQueue})
    {
        while (AtomicNode* node = queue->Dequeue())
            freeCommand(node);
        DestroyAtomicQueue(queue);
    }
    // A command in a slot is in neither queue: its request node was recycled at issue, and
    // CollectReads empties the slot once the command moves on. Nothing is therefore deleted twice.
    for (int i = 0; i < kReadSlotCount; ++i)
    {
        if (AsyncUploadCommand* command = m_Slots->commands[i])
        {
            if (command->conversionScheduled)
                SyncFence(command->conversionFence);
            MORVA_FREE(kMemTexture, command->separateBuffer);
            MORVA_DELETE(command, kMemGfxDevice);
        }
    }
    MORVA_DELETE(m_Slots, kMemGfxDevice);
    // On this list the command is itself the node, which is why the node is cast instead of its
    // data.
    while (AtomicNode* node = m_FreeCommands->Pop())
        MORVA_DELETE(static_cast<AsyncUploadCommand*>(node), kMemGfxDevice);
    for (AtomicStack* stack : {m_FreeRequestNodes, m_FreeUploadNodes})
    {
        while (AtomicNode* node = stack->Pop())
            DeleteAtomicNode(node);
    }
    DestroyAtomicStack(m_FreeRequestNodes);
    DestroyAtomicStack(m_FreeUploadNodes);
    DestroyAtomicStack(m_FreeCommands);
    MORVA_DELETE(m_Ring, kMemGfxDevice);
}

AtomicNode* AsyncUploadManager::TakeNode(AtomicStack& freeList)
{
    AtomicNode* node = freeList.Pop();
    return node != nullptr ? node : NewAtomicNode();
}

AsyncUploadCommand* AsyncUploadManager::AcquireCommand()
{
    AtomicNode* node = m_FreeCommands->Pop();
    AsyncUploadCommand* command =
        node != nullptr ? static_cast<AsyncUploadCommand*>(node) : MORVA_NEW(AsyncUploadCommand, kMemGfxDevice)();
    // The counter can wrap from 0xFFFFFFFF to 0 in FinishCommand; it is lifted to 1 so that
    // commands are handed out with a nonzero generation.
    if (command->GetGeneration() == 0)
        __atomic_store_n(&command->generation, 1u, __ATOMIC_RELEASE);
    return command;
}

// Hands the command over to the manager, which may finish, clear and recycle it at a later pass. A
// caller that wants to wait must read the generation before this call.
void AsyncUploadManager::QueueCommand(AsyncUploadCommand* command)
{
    if (command == nullptr)
        return;
    AtomicNode* node = TakeNode(*m_FreeRequestNodes);
    node->SetData(0, command);
    m_RequestQueue->Enqueue(node);
    // UpdateRing frees the ring only when this total equals the number issued, so a counted
    // request that is still waiting keeps it from doing so.
    __atomic_add_fetch(&m_Queued, 1u, __ATOMIC_ACQ_REL);
}

bool AsyncUploadManager::IsFinished(const AsyncUploadCommand* command, uint32_t generation)
{
    // The test is for inequality, so it holds after a wrap of the counter and after several
    // reuses. Finished commands return to the free list instead of being deleted, which lets an
    // old pointer still be compared while the manager exists.
    return command == nullptr || command->GetGeneration() != generation;
}

uint32_t AsyncUploadManager::GetRingCapacity() const
{
    return m_Ring != nullptr ? m_Ring->GetCapacity() : 0;
}

int AsyncUploadManager::GetReadsInFlight() const
{
    int reading = 0;
    // A read that has completed but was not yet collected keeps its slot, yet it does not count
    // here.
    for (int i = 0; i < kReadSlotCount; ++i)
        reading += m_Slots->commands[i] != nullptr && m_Slots->requests[i].GetStatus() == kFileReadQueued ? 1 : 0;
    return reading;
}

// Clearing the reserved size makes a second call harmless, and a command that failed before it was
// staged gives nothing back.
void AsyncUploadManager::ReleaseStaging(AsyncUploadCommand& command)
{
    if (m_Ring != nullptr && command.reservedBytes != 0)
        m_Ring->Release(command.reservedBytes);
    command.reservedBytes = 0;
    command.staging = nullptr;
}

// Ends a command, whether uploaded or failed. The order matters: the separate buffer is freed
// before Clear forgets it, the new generation is published after the reset, and the push comes
// last because the command can be acquired again from then on.
void AsyncUploadManager::FinishCommand(AsyncUploadCommand& command)
{
    ++m_Finished;
    MORVA_FREE(kMemTexture, command.separateBuffer);
    command.separateBuffer = nullptr;
    const uint32_t next = command.GetGeneration() + 1;
    command.Clear();
    __atomic_store_n(&command.generation, next, __ATOMIC_RELEASE);
    m_FreeCommands->Push(&command);
}

// A failed command is finished like any other, so its generation rises and waiting callers are let
// go. The message comes before FinishCommand, which clears both names.
void AsyncUploadManager::FailCommand(AsyncUploadCommand& command)
{
    ReleaseStaging(command);
    if (command.conversionScheduled)
        SyncFence(command.conversionFence);
    PrintfConsole("async texture load: failed to load %s from %s\n", command.textureName.c_str(),
                  command.filePath.c_str());
    FinishCommand(command);
}

// Runs one pass. The time is checked before each upload and not during it, so a single large
// upload can overrun the slice. A nonzero awaited ID ends the uploads early, once that texture has
// been handled.
void AsyncUploadManager::ProcessUploads(GfxDevice& device, int timeSliceMs, int bufferSizeMB, int32_t awaitedTextureID)
{
    const uint64_t start = NowNanoseconds();
    // A slice of zero or less uploads nothing, but finished reads are still collected and new ones
    // issued.
    const uint64_t slice = timeSliceMs > 0 ? (uint64_t)timeSliceMs * 1000000ull : 0;
    CollectReads();
    while (NowNanoseconds() - start < slice)
    {
        AtomicNode* node = m_UploadQueue->Dequeue();
        if (node == nullptr)
            break;
        AsyncUploadCommand& command = *static_cast<AsyncUploadCommand*>(node->Data(0));
        // The node can be recycled at once, since the command is held by its own reference.
        m_FreeUploadNodes->Push(node);
        if (command.conversionScheduled)
            SyncFence(command.conversionFence);
        // A failed upload is reported but still finishes the command below; otherwise its ring
        // space would stay taken and its waiters would not return.
        if (!Upload(device, command))
            ErrorString("AsyncResourceUpload failed.");
        if (!command.textureName.empty())
            device.SetTextureName(command.textureID, command.textureName.c_str());
        // Evaluated now because FinishCommand resets the texture ID.
        const bool awaited = awaitedTextureID != 0 && command.textureID == awaitedTextureID;
        ReleaseStaging(command);
        FinishCommand(command);
        if (awaited)
            break;
    }
    // The ring is sized before reads are issued, since IssueReads does nothing without one and a
    // pending request may need a larger one.
    UpdateRing(bufferSizeMB);
    IssueReads();
}

// Moves finished reads to the upload queue in the order they were issued. It stops at the first
// slot that is empty, still reading or still converting, so a read that completes early waits
// behind the older ones.
void AsyncUploadManager::CollectReads()
{
    for (int looked = 0; looked < kReadSlotCount; ++looked)
    {
        // This is a reference to the slot's pointer, so setting it to null below frees the slot,
        // while the command reference keeps pointing at the object.
        AsyncUploadCommand*& served = m_Slots->commands[m_CollectIndex];
        if (served == nullptr)
            return;
        const int32_t status = m_Slots->requests[m_CollectIndex].GetStatus();
        if (status == kFileReadQueued)
            return;
        AsyncUploadCommand& command = *served;
        if (status == kFileReadComplete)
        {
            if ((command.flags & kAsyncUploadConvert) != 0)
            {
                if (!command.conversionScheduled)
                {
                    // The flag persists across passes, so a command whose job is still running is
                    // not converted a second time.
                    command.conversionScheduled = true;
                    if (GetJobQueue() != nullptr && GetJobQueueThreadCount() > 0)
                        ScheduleJob(command.conversionFence, ConvertStagedImages, &command);
                    else
                        ConvertStagedImages(&command);
                }
                // The slot stays occupied while the job runs, and the next pass looks at it again.
                if (command.conversionFence.HoldsJob() && !IsFenceDone(command.conversionFence))
                    return;
            }
            AtomicNode* node = TakeNode(*m_FreeUploadNodes);
            node->SetData(0, &command);
            m_UploadQueue->Enqueue(node);
        }
        else
        {
            FailCommand(command);
        }
        served = nullptr;
        m_CollectIndex = (m_CollectIndex + 1) % kReadSlotCount;
    }
}

void AsyncUploadManager::IssueReads()
{
    if (m_Ring == nullptr)
        return;
    // The request left over from the last pass goes first, which keeps the requests in queue
    // order.
    AtomicNode* node = m_PendingNode != nullptr ? m_PendingNode : m_RequestQueue->Dequeue();
    m_PendingNode = nullptr;
    while (node != nullptr)
    {
        AsyncUploadCommand* command = static_cast<AsyncUploadCommand*>(node->Data(0));
        // Slots are filled and emptied in the same circular order, so an occupied slot at the
        // issue index means that all of them are in use.
        if (m_Slots->commands[m_IssueIndex] != nullptr)
        {
            m_PendingNode = node;
            return;
        }
        const IssueResult result = IssueRead(command);
        if (result == kIssueNoRoom)
        {
            m_PendingNode = node;
            return;
        }
        // A failed command used no slot. Advancing anyway would leave a gap, and CollectReads
        // stops at an empty slot, so it would not reach the reads behind it.
        if (result == kIssueStarted)
            m_IssueIndex = (m_IssueIndex + 1) % kReadSlotCount;
        m_FreeRequestNodes->Push(node);
        node = m_RequestQueue->Dequeue();
    }
}

// Lays out one ring block and starts its read. The block holds the file data, then for conversions
// the main and second images, each part followed by one spare pixel. With 100 bytes read, images
// of 200 and 50 bytes and 4-byte pixels, the main image starts at 104, the second at 308, and the
// total of 362 is rounded up to 364.
AsyncUploadManager::IssueResult AsyncUploadManager::IssueRead(AsyncUploadCommand* command)
{
    AsyncUploadCommand& c = *command;
    auto pixel = [](int format) { return (uint64_t)GetBytesFromTextureFormat((TextureFormat)format); };
    // Widened before the multiplication, so that a large product is not cut to 32 bits before it
    // meets the limit test.
    const uint64_t readBytes = (uint64_t)c.imageSize * c.imageCount;
    uint64_t total = readBytes + pixel(c.format);
    uint64_t mainAt = 0, secondAt = 0;
    const bool convert = (c.flags & kAsyncUploadConvert) != 0;
    if (convert)
    {
        mainAt = total;
        total += (uint64_t)c.mainImage.size * c.imageCount + pixel(c.mainImage.format);
        secondAt = total;
        total += (uint64_t)c.secondImage.size * c.imageCount + pixel(c.secondImage.format);
    }
    total = (total + 3) & ~3ull;
    if (total > kMaxCommandBytes)
    {
        // Sizes come from stored data: finished as a failed read, not staged.
        ++m_Issued;
        // FinishCommand raises the finished count, so the issue was counted as well. If the two
        // counts drifted apart, UpdateRing would no longer resize or free the ring.
        FailCommand(c);
        return kIssueFailed;
    }
    const uint32_t bytes = (uint32_t)total;
    // Records the size for UpdateRing, which can grow the ring only when nothing is in flight. The
    // allocation is still tried, since the real capacity is rounded up and may already be enough.
    if (bytes >= m_RingSize)
        m_WantedSize = bytes;
    uint8_t* staging = m_Ring->Allocate(bytes);
    // The command has not been changed so far, so it can be retried as it is in a later pass.
    if (staging == nullptr)
        return kIssueNoRoom;
    c.reservedBytes = bytes;
    c.staging = staging;
    if (convert)
    {
        c.mainImage.pixels = staging + mainAt;
        c.secondImage.pixels = staging + secondAt;
    }
    FileReadRequest& slot = m_Slots->requests[m_IssueIndex];
    slot.buffer = staging;
    // Only the file data is read; the rest of the block is filled by the conversion.
    slot.size = readBytes;
    slot.offset = c.fileOffset;
    slot.path = c.filePath;
    m_Slots->commands[m_IssueIndex] = command;
    slot.kind = kFileReadBytes;
    ++m_Issued;
    AsyncReadManager::Submit(slot);
    return kIssueStarted;
}

// Replaces or frees the ring, and only when each issued command has finished, because until then
// commands may still point into its memory. If no counted request is left, the ring is freed;
// otherwise it grows to the wanted size.
void AsyncUploadManager::UpdateRing(int bufferSizeMB)
{
    if (m_Issued != m_Finished)
        return;
    uint32_t expected = m_Issued;
    // Comparing and zeroing in one atomic step means that a request counted by another thread at
    // this moment either makes the exchange fail or is counted from zero.
    if (__atomic_compare_exchange_n(&m_Queued, &expected, 0u, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
    {
        MORVA_DELETE(m_Ring, kMemGfxDevice);
        m_Ring = nullptr;
        m_RingSize = m_WantedSize = 0;
        m_Issued = m_Finished = 0;
        return;
    }
    // Widened before the shift: 4 gives 4194304 bytes, and 4096 gives 2 to the power 32, which is
    // then capped at the command limit.
    const uint64_t buffer = bufferSizeMB > 0 ? (uint64_t)bufferSizeMB << 20 : 0;
    const uint32_t base = buffer > kMaxCommandBytes ? (uint32_t)kMaxCommandBytes : (uint32_t)buffer;
    // The larger of the configured size and an oversized command wins. The ring does not shrink
    // while requests keep coming; only freeing it resets the size.
    m_WantedSize = base > m_WantedSize ? base : m_WantedSize;
    if (m_WantedSize > m_RingSize)
    {
        MORVA_DELETE(m_Ring, kMemGfxDevice);
        m_RingSize = m_WantedSize;
        m_PeakSize = m_PeakSize > m_WantedSize ? m_PeakSize : m_WantedSize;
        m_Ring = MORVA_NEW(StagingRing, kMemGfxDevice)(m_WantedSize);
    }
}

// Blocks on the oldest slot alone, since CollectReads cannot pass it. One call waits for either
// the read or its conversion; the next pass then collects the result or starts the conversion.
void AsyncUploadManager::WaitForNextRead()
{
    AsyncUploadCommand* served = m_Slots->commands[m_CollectIndex];
    if (served == nullptr)
        return;
    FileReadRequest& slot = m_Slots->requests[m_CollectIndex];
    const int32_t status = slot.GetStatus();
    if (status == kFileReadQueued)
    {
        AsyncReadManager::WaitForCompletion(slot);
        return;
    }
    if (status == kFileReadComplete)
    {
        AsyncUploadCommand& command = *served;
        if (command.conversionScheduled && command.conversionFence.HoldsJob())
            WaitForJobFence(command.conversionFence);
    }
}

// Blocks by running passes itself until the command's generation has moved on. Other uploads ahead
// in the queue are carried out on the way.
void AsyncUploadManager::WaitForUpload(GfxDevice& device, AsyncUploadCommand* command, uint32_t generation,
                                       int bufferSizeMB)
{
    if (command == nullptr)
        return;
    // Copied up front, because finishing the command resets the field.
    const int32_t textureID = command->textureID;
    while (!IsFinished(command, generation))
    {
        ProcessUploads(device, kWaitSliceMs, bufferSizeMB, textureID);
        // Tested again so that no time is spent waiting for some other command's read after the
        // awaited one is done.
        if (IsFinished(command, generation))
            break;
        // A pair that was never queued would never finish.
        if (__atomic_load_n(&m_Queued, __ATOMIC_ACQUIRE) == m_Finished && m_UploadQueue->IsEmpty())
        {
            ErrorString("Waiting for an asynchronous texture upload that was never queued.");
            return;
        }
        WaitForNextRead();
    }
}

// [SECTION] Upload of one command
namespace
{
    // Unpacks the sampler fields with the masks and shifts that PackAsyncUploadFlags used; the mip
    // bias travels as a field of its own.
    GLTextureSettings SettingsOf(const AsyncUploadCommand& c)
    {
        GLTextureSettings s;
        s.m_FilterMode = (int)((c.flags >> kAsyncUploadFilterShift) & kAsyncUploadFilterMask);
        s.m_Aniso = (int)((c.flags >> kAsyncUploadAnisoShift) & kAsyncUploadAnisoMask);
        s.m_MipBias = c.mipBias;
        s.m_WrapMode = (int)((c.flags >> kAsyncUploadWrapShift) & kAsyncUploadWrapMask);
        return s;
    }

    // Float formats filter only where the device can.
    int FilterFor(int filter, int format)
    {
        if (IsFloatFormat((TextureFormat)format) && !GetGraphicsCaps().hasFloatFiltering)
            return 0;
        return filter;
    }

    void Apply(GfxDevice& device, const AsyncUploadCommand& c, int32_t textureID, int dimension, int format,
               int width, int height)
    {
        GLTextureSettings s = SettingsOf(c);
        s.m_FilterMode = FilterFor(s.m_FilterMode, format);
        // Judged by the size passed in, which for 2D images is that of the first level actually
        // uploaded.
        const bool npot = !IsPowerOfTwo(width) || !IsPowerOfTwo(height);
        s.Apply(device, textureID, dimension, (c.flags & kAsyncUploadHasMipMaps) != 0, c.GetColorSpace(), 2, npot);
    }

    // A 2D image with the master texture limit's top levels skipped.
    void Upload2D(GfxDevice& device, int32_t textureID, const uint8_t* pixels, size_t size, int width, int height,
                  int format, int mipCount, const AsyncUploadCommand& c)
    {
        int skip = Texture::GetMasterTextureLimit();
        // At least one level is kept. A limit of 2 on a 1024x512 image with 10 levels uploads 8
        // levels starting at 256x128, while an image with a single level is sent whole.
        if (skip > mipCount - 1)
            skip = mipCount - 1;
        if (skip < 0)
            skip = 0;
        const size_t offset = GetMipChainOffset(width, height, (TextureFormat)format, skip);
        const int w = width >> skip > 0 ? width >> skip : 1;
        const int h = height >> skip > 0 ? height >> skip : 1;
        // The size test avoids an unsigned underflow when the offset lies at or past the end of
        // the data.
        device.UploadTexture2D(textureID, pixels + offset, size > offset ? size - offset : 0, w, h, format,
                               mipCount - skip, c.uploadFlags, c.GetColorSpace());
        Apply(device, c, textureID, kTexDim2D, format, w, h);
    }

    void UploadImage(GfxDevice& device, int32_t textureID, const AsyncUploadImage& image, const AsyncUploadCommand& c)
    {
        device.DeleteTexture(textureID);
        Upload2D(device, textureID, image.pixels, image.size, image.width, image.height, image.format, image.mipCount, c);
    }
}

// Sends the pixels according to the texture dimension. It returns false only for an unknown
// dimension; a 3D or array texture that the device does not support is skipped and still counts as
// handled.
bool AsyncUploadManager::Upload(GfxDevice& device, AsyncUploadCommand& c)
{
    const uint8_t* pixels = c.separateBuffer != nullptr ? c.separateBuffer : c.staging;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int dimension = c.GetDimension();
    const int mips = c.GetMipCount();
    switch (dimension)
    {
    case kTexDim2D:
        device.DeleteTexture(c.textureID);
        if ((c.flags & kAsyncUploadConvert) == 0)
        {
            Upload2D(device, c.textureID, pixels, c.imageSize, c.width, c.height, c.format, mips, c);
            if ((c.flags & kAsyncUploadSecondImage) != 0)
            {
                device.DeleteTexture(c.secondTextureID);
                // Without conversion both textures receive the same staged pixels.
                Upload2D(device, c.secondTextureID, pixels, c.imageSize, c.width, c.height, c.format, mips, c);
            }
        }
        else if (c.GetUsageKind() == 6)
        {
            Upload2D(device, c.textureID, c.secondImage.pixels, c.secondImage.size, c.secondImage.width,
                     c.secondImage.height, c.secondImage.format, c.secondImage.mipCount, c);
        }
        else
        {
            Upload2D(device, c.textureID, c.mainImage.pixels, c.mainImage.size, c.mainImage.width, c.mainImage.height,
                     c.mainImage.format, c.mainImage.mipCount, c);
            if ((c.flags & kAsyncUploadSecondImage) != 0)
                UploadImage(device, c.secondTextureID, c.secondImage, c);
        }
        return true;
    case kTexDimCube:
        device.DeleteTexture(c.textureID);
        device.UploadTextureCube(c.textureID, pixels, (size_t)c.imageSize * c.imageCount, c.faceSize, c.width, c.format,
                                 mips, c.uploadFlags, c.GetColorSpace());
        // Cube faces are square, so the width stands in for the height.
        Apply(device, c, c.textureID, kTexDimCube, c.format, c.width, c.width);
        return true;
    case kTexDim3D:
        if (caps.has3DTextures)
        {
            device.UploadTexture3D(c.textureID, pixels, (size_t)c.imageSize * c.imageCount, c.width, c.height, c.depth,
                                   c.format, mips, c.uploadFlags);
            Apply(device, c, c.textureID, kTexDim3D, c.format, c.width, c.height);
        }
        return true;
    case kTexDim2DArray:
        if (caps.has2DArrayTextures)
        {
            device.UploadTexture2DArray(c.textureID, pixels, c.sliceSize, c.width, c.height, c.depth, c.format, mips,
                                        c.uploadFlags, c.GetColorSpace());
            Apply(device, c, c.textureID, kTexDim2DArray, c.format, c.width, c.height);
        }
        return true;
    case kTexDimCubeArray:
        if (caps.hasCubeArrayTextures)
        {
            device.UploadTextureCubeArray(c.textureID, pixels, c.sliceSize, c.width, c.cubemapCount, c.format, mips,
                                          c.uploadFlags, c.GetColorSpace());
            Apply(device, c, c.textureID, kTexDimCubeArray, c.format, c.width, c.width);
        }
        return true;
    default:
        return false;
    }
}

// [SECTION] Process-wide manager
namespace
{
    // Initialised at compile time, so no later static initialiser can reset a manager that already
    // exists.
    constinit AsyncUploadManager* s_Manager = nullptr;

    void ProcessPass(GfxDevice& device, int timeSliceMs, int bufferSizeMB)
    {
        // No texture is awaited here, so the pass runs until its time or the queue is used up.
        if (s_Manager != nullptr)
            s_Manager->ProcessUploads(device, timeSliceMs, bufferSizeMB, 0);
    }

    void WaitPass(GfxDevice& device, void* command, uint32_t generation, int bufferSizeMB)
    {
        if (s_Manager != nullptr)
            s_Manager->WaitForUpload(device, static_cast<AsyncUploadCommand*>(command), generation, bufferSizeMB);
    }

    constexpr GfxAsyncUploadHooks kDeviceHooks = {ProcessPass, WaitPass};

    bool GetTexturePendingUpload(Object* object, void*& fenceHolder, int32_t& fenceValue)
    {
        // Both outputs are set first, so a false result leaves a null holder, which
        // IsUploadFencePassed treats as passed.
        fenceHolder = nullptr;
        fenceValue = 0;
        if (object == nullptr || !object->IsDerivedFrom(*::TypeOf<Texture>()))
            return false;
        uint32_t generation;
        if (!static_cast<Texture*>(object)->GetPendingUpload(fenceHolder, generation))
            return false;
        // The generation travels as a signed value and is cast back in IsUploadFencePassed, which
        // keeps large values intact.
        fenceValue = (int32_t)generation;
        return true;
    }

    bool IsUploadFencePassed(void* fenceHolder, int32_t fenceValue)
    {
        return AsyncUploadManager::IsFinished(static_cast<const AsyncUploadCommand*>(fenceHolder), (uint32_t)fenceValue);
    }

    constexpr SceneUploadHooks kSceneHooks = {GetTexturePendingUpload, IsUploadFencePassed, AsyncUploadFrameStep};

    void InitializeAsyncUploadManagerEntry(void*) { CreateAsyncUploadManager(); }
    void CleanupAsyncUploadManagerEntry(void*) { DestroyAsyncUploadManager(); }
    InitializeAndCleanupRegistrar s_AsyncUploadManagerRegistrar(InitializeAsyncUploadManagerEntry, CleanupAsyncUploadManagerEntry);
}

AsyncUploadManager* GetAsyncUploadManager()
{
    return s_Manager;
}

void CreateAsyncUploadManager()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = MORVA_NEW(AsyncUploadManager, kMemGfxDevice)();
    // The hooks are installed after the manager exists, since they reach it through the global
    // pointer.
    SetGfxAsyncUploadHooks(&kDeviceHooks);
    SetSceneUploadHooks(&kSceneHooks);
}

void DestroyAsyncUploadManager()
{
    if (s_Manager == nullptr)
        return;
    // The hooks are withdrawn before the delete, because they would otherwise lead to a manager
    // that is being destroyed.
    SetGfxAsyncUploadHooks(nullptr);
    SetSceneUploadHooks(nullptr);
    MORVA_DELETE(s_Manager, kMemGfxDevice);
    s_Manager = nullptr;
}

int GetAsyncUploadTimeSlice()
{
    // Looked up at each call, so a change of quality level applies from the next frame step.
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().asyncUploadTimeSlice : kDefaultAsyncUploadTimeSliceMs;
}

int GetAsyncUploadBufferSize()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().asyncUploadBufferSize : kDefaultAsyncUploadBufferSizeMB;
}

void AsyncUploadFrameStep()
{
    if (!IsGraphicsDeviceCreated())
        return;
    GetGraphicsDevice().AsyncResourceUpload(GetAsyncUploadTimeSlice(), GetAsyncUploadBufferSize(), false);
}
