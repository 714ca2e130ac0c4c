#pragma once
// [SECTION] AsyncUploadManager: textures whose pixels lie in a resource file.
// The loading thread queues a command per texture; at each frame start the device's thread
// spends a bounded slice reading such pixels in the background into one staging ring and
// uploading the finished reads. A texture remembers (command, generation) at queue time;
// the upload (or its failure) moves the generation on, so the pair answers "finished"
// even after the command record has been recycled.
//
//   AsyncUploadCommand* c = manager.AcquireCommand();   // loading thread
//   ... fill c ...; const uint32_t generation = c->GetGeneration();
//   manager.QueueCommand(c);
//   manager.ProcessUploads(device, 2, 4, 0);             // device thread, each frame
//   AsyncUploadManager::IsFinished(c, generation);        // any thread
//
// Threads: AcquireCommand, QueueCommand and IsFinished from any thread; everything else on
// the one thread that runs the device's work. Reads go through the AsyncReadManager,
// conversions of staged images run as jobs.
//
// Index: [SECTION] Flag word, Command, Staging ring, Manager, Process-wide manager.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Utilities/CoreString.h"

class GfxDevice;
class Texture;
struct AsyncUploadReadSlots;  // the read requests and the command each serves

// [SECTION] Flag word
//   bits 0-7   mip count          bits 22-24 filter mode
//   bits 8-13  anisotropy         bits 25-26 wrap mode
//   bits 14-17 dimension          bits 27-28 colour space (0 unless the project is linear)
//   bits 18-21 usage kind         bit 29     staged pixels are converted before upload
//                                 bit 30     a second image goes to the second texture ID
//                                 bit 31     the texture has mip levels
enum AsyncUploadFlagBits : uint32_t
{
    kAsyncUploadMipCountShift = 0,
    kAsyncUploadAnisoShift = 8,
    kAsyncUploadDimensionShift = 14,
    kAsyncUploadUsageShift = 18,
    kAsyncUploadFilterShift = 22,
    kAsyncUploadWrapShift = 25,
    kAsyncUploadColorSpaceShift = 27,
    kAsyncUploadMipCountMask = 0xFFu,
    kAsyncUploadAnisoMask = 0x3Fu,
    kAsyncUploadDimensionMask = 0xFu,
    kAsyncUploadUsageMask = 0xFu,
    kAsyncUploadFilterMask = 0x7u,
    kAsyncUploadWrapMask = 0x3u,
    kAsyncUploadColorSpaceMask = 0x3u,
    kAsyncUploadConvert = 1u << 29,
    kAsyncUploadSecondImage = 1u << 30,
    kAsyncUploadHasMipMaps = 1u << 31,
};
static_assert(((kAsyncUploadMipCountMask << kAsyncUploadMipCountShift) & (kAsyncUploadAnisoMask << kAsyncUploadAnisoShift)) == 0);
static_assert(((kAsyncUploadColorSpaceMask << kAsyncUploadColorSpaceShift) & kAsyncUploadConvert) == 0);

// Bits 0-28 of the word: each value is cut to its field.
uint32_t PackAsyncUploadFlags(int mipCount, int aniso, int dimension, int usageKind, int filterMode, int wrapMode,
                              int colorSpace);
// The texture's word: its mip count, sampler settings, dimension, usage kind and active
// colour space; bit 31 when it has mip levels.
uint32_t PackAsyncUploadFlags(const Texture& texture);

// [SECTION] Command
// A converted image of a command (a Texture2D's main or scaled copy).
struct AsyncUploadImage
{
    uint8_t* pixels = nullptr;  // placed in the staging ring by the read
    uint32_t size = 0;          // bytes of one image
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t mipCount = 1;
};

// One request. Its node is first: the free list holds commands as nodes.
struct AsyncUploadCommand : AtomicNode
{
    AsyncUploadCommand();
    // Back to a new command's state; the generation stays.
    void Clear();

    int32_t textureID;
    int32_t secondTextureID;
    uint32_t imageSize;   // bytes read = imageSize x imageCount
    uint32_t imageCount;
    uint32_t faceSize;    // cube maps
    uint32_t sliceSize;   // per slice or face of arrays
    int32_t cubemapCount;
    int32_t width;
    int32_t height;
    int32_t depth;        // or layer count
    int32_t imageWidth;   // as the texture reports them
    int32_t imageHeight;
    uint32_t uploadFlags;
    float mipBias;
    int32_t format;
    uint32_t flags;       // the flag word above
    uint8_t* staging;
    uint8_t* separateBuffer;  // freed after upload (label Texture)
    AsyncUploadImage secondImage;
    AsyncUploadImage mainImage;
    Texture* texture;
    uint64_t fileOffset;
    uint32_t reservedBytes;
    int32_t classArgument;  // the mip count of arrays and 3D textures, else 0
    JobFence conversionFence;
    bool conversionScheduled;
    core::string filePath;
    core::string textureName;

    int GetDimension() const { return (int)((flags >> kAsyncUploadDimensionShift) & kAsyncUploadDimensionMask); }
    int GetMipCount() const { return (int)((flags >> kAsyncUploadMipCountShift) & kAsyncUploadMipCountMask); }
    int GetUsageKind() const { return (int)((flags >> kAsyncUploadUsageShift) & kAsyncUploadUsageMask); }
    int GetColorSpace() const { return (int)((flags >> kAsyncUploadColorSpaceShift) & kAsyncUploadColorSpaceMask); }
    uint32_t GetGeneration() const { return __atomic_load_n(&generation, __ATOMIC_ACQUIRE); }

private:
    friend class AsyncUploadManager;
    uint32_t generation;  // moved on by the device's thread, read by any
};

// [SECTION] Staging ring
// Staging memory between reads and uploads; releases come in the order of allocation.
// Positions and the wrapped count are atomics, though one thread uses a ring at a time.
class StagingRing
{
public:
    // Capacity: the smallest power of two not below size; data 16-byte aligned.
    explicit StagingRing(uint32_t size);
    ~StagingRing();
    StagingRing(const StagingRing&) = delete;
    StagingRing& operator=(const StagingRing&) = delete;

    // n bytes, or null when they do not fit now.
    uint8_t* Allocate(uint32_t n);
    void Release(uint32_t n);

    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetReadPosition() const { return __atomic_load_n(&m_Read, __ATOMIC_ACQUIRE); }
    uint32_t GetWritePosition() const { return __atomic_load_n(&m_Write, __ATOMIC_ACQUIRE); }
    uint32_t GetWrapCount() const { return __atomic_load_n(&m_Wrapped, __ATOMIC_ACQUIRE); }
    uint32_t GetEndMark() const { return m_EndMark; }
    const uint8_t* GetData() const { return m_Data; }

private:
    uint8_t* m_Data;
    uint32_t m_Capacity;
    uint32_t m_Read;
    uint32_t m_Write;
    uint32_t m_Wrapped;
    uint32_t m_EndMark;  // where the write position last wrapped
};

// [SECTION] Manager
class AsyncUploadManager
{
public:
    enum { kReadSlotCount = 32, kPrefilledRecords = 32 };

    AsyncUploadManager();
    // Waits for reads and jobs still running; commands still queued are freed.
    ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    // Any thread: a recycled or new command (generation never 0).
    AsyncUploadCommand* AcquireCommand();
    // Any thread: the command goes to the request queue.
    void QueueCommand(AsyncUploadCommand* command);
    // True once the command's generation differs from the one recorded at queue time.
    static bool IsFinished(const AsyncUploadCommand* command, uint32_t generation);

    // Device thread: collect finished reads, upload within timeSliceMs (stopping after the
    // awaited texture, none for 0), update the ring, issue reads.
    void ProcessUploads(GfxDevice& device, int timeSliceMs, int bufferSizeMB, int32_t awaitedTextureID);
    // Device thread: blocks until the read slot looked at next has completed (and its
    // conversion job has finished); returns at once while nothing is queued or reading.
    void WaitForNextRead();
    // Device thread: 2 ms slices for the command's texture, each followed by a wait for the
    // next read, until the pair is finished.
    void WaitForUpload(GfxDevice& device, AsyncUploadCommand* command, uint32_t generation, int bufferSizeMB);

    // [SECTION] State (tests and benchmarks)
    uint32_t GetRingSize() const { return m_RingSize; }
    uint32_t GetRingCapacity() const;  // 0 without a ring
    uint32_t GetPeakSize() const { return m_PeakSize; }
    uint32_t GetWantedSize() const { return m_WantedSize; }
    int GetReadsInFlight() const;
    bool HasPendingNode() const { return m_PendingNode != nullptr; }
    const StagingRing* GetRing() const { return m_Ring; }

private:
    enum IssueResult { kIssueStarted, kIssueNoRoom, kIssueFailed };

    void CollectReads();
    void IssueReads();
    IssueResult IssueRead(AsyncUploadCommand* command);
    void UpdateRing(int bufferSizeMB);
    bool Upload(GfxDevice& device, AsyncUploadCommand& command);
    // A failed read: message, staging released, finished.
    void FailCommand(AsyncUploadCommand& command);
    // Generation + 1, finished + 1, the command back to its free list.
    void FinishCommand(AsyncUploadCommand& command);
    void ReleaseStaging(AsyncUploadCommand& command);
    AtomicNode* TakeNode(AtomicStack& freeList);

    uint32_t m_Issued;
    uint32_t m_Finished;
    uint32_t m_Queued;  // atomic
    uint32_t m_RingSize;
    uint32_t m_WantedSize;
    int32_t m_CollectIndex;
    int32_t m_IssueIndex;
    uint32_t m_PeakSize;
    AtomicQueue* m_RequestQueue;
    AtomicQueue* m_UploadQueue;
    AtomicNode* m_PendingNode;
    AsyncUploadReadSlots* m_Slots;
    StagingRing* m_Ring;
    AtomicStack* m_FreeRequestNodes;
    AtomicStack* m_FreeUploadNodes;
    AtomicStack* m_FreeCommands;
};

// [SECTION] Process-wide manager
// Made at engine start-up (which also installs the device's and the loader's hooks) and
// destroyed at shut-down; null outside.
AsyncUploadManager* GetAsyncUploadManager();
void CreateAsyncUploadManager();
void DestroyAsyncUploadManager();

// The frame step: the device's upload pass with the current quality level's time slice
// and buffer size; nothing without a device.
void AsyncUploadFrameStep();
// The current quality level's values (the default levels' 2 and 4 without quality settings).
int GetAsyncUploadTimeSlice();     // milliseconds
int GetAsyncUploadBufferSize();    // megabytes
