#pragma once
// [SECTION] The procedural-material kit: a linker that turns packages into linked blocks,
// and an engine that computes a linked block's outputs. This is our own deterministic
// stand-in with the calls, codes and callbacks the engine's procedural materials use;
// PackageFormat.md describes its package and linked-block formats.
//
//   Linker:  context -> handle -> push packages -> shuffled outputs, selection, constants
//            -> link (a block that stays valid until the handle is released).
//   Engine:  context (callbacks) -> handle from a block -> push input values and wanted
//            outputs -> start (computes on the calling thread, calling the callbacks from
//            it) -> retrieve each output -> flush.
//
// Every call answers 0 on success and a SubstanceResult code otherwise. A context and its
// handles belong to one thread at a time; different contexts may run on different
// threads. The test controls (SubstanceKitTest.h) make any call fail and count the calls.
//
// Index: [SECTION] Codes and records, Linker, Engine.

#include <stddef.h>
#include <stdint.h>

// [SECTION] Codes and records
enum SubstanceResult : uint32_t
{
    kSubstanceOk = 0,
    kSubstanceErrorInvalidArgument = 1,
    kSubstanceErrorBadData = 2,       // a package or linked block that does not parse
    kSubstanceErrorNotFound = 3,      // an index or UID the handle does not hold
    kSubstanceErrorOutOfMemory = 4,   // the allocation callback answered null
    kSubstanceErrorState = 5,         // a call out of order (nothing linked, no callback)
};

enum : uint32_t
{
    kSubstanceLinkerApiVersion = 0x10001,
    kSubstanceLinkerPlatform = 27,
    kSubstanceEngineApiVersion = 0x10004,

    // Linker callback kinds
    kSubstanceLinkerCallbackUIDRenumbered = 4,
    // Renumbering kinds
    kSubstanceRenumberOutput = 0,
    kSubstanceRenumberInput = 1,

    // Output selection
    kSubstanceSelectOutput = 1,  // value: an output UID
    kSubstanceSelectReset = 2,   // value: 0
    kSubstanceShuffleMode = 2,

    // Engine callback kinds
    kSubstanceCallbackOutputCompleted = 2,
    kSubstanceCallbackMemoryPressure = 3,
    kSubstanceCallbackMalloc = 5,
    kSubstanceCallbackFree = 6,
    kSubstanceCallbackInputImageLock = 9,
    kSubstanceCallbackInputImageUnlock = 10,

    // Push flags
    kSubstancePushHint = 2048,           // a value-less hint (inputs) or hinted outputs
    kSubstancePushOutputs = 2,
    kSubstancePushOutputHints = 2050,
    kSubstanceRetrieveByUID = 2,
};

// Input types: 0-3 one to four floats, 4 one integer, 5 image, 8-10 two to four integers.
enum SubstanceInputType : uint32_t
{
    kSubstanceInputFloat = 0,
    kSubstanceInputFloat2 = 1,
    kSubstanceInputFloat3 = 2,
    kSubstanceInputFloat4 = 3,
    kSubstanceInputInteger = 4,
    kSubstanceInputImage = 5,
    kSubstanceInputInteger2 = 8,
    kSubstanceInputInteger3 = 9,
    kSubstanceInputInteger4 = 10,
};

// Engine output formats: 0 RGBA, 8 bits per channel; 1 4x4 blocks of 8 bytes (DXT1);
// 7 4 bits per pixel, at least 8x8 (PVRTC); 11 4x4 blocks of 8 bytes (ETC1); 17 4x4
// blocks of 16 bytes (DXT5).
enum SubstanceOutputFormat : uint32_t
{
    kSubstanceFormatRGBA8 = 0,
    kSubstanceFormatBC1 = 1,
    kSubstanceFormatPVRTC4 = 7,
    kSubstanceFormatETC1 = 11,
    kSubstanceFormatBC3 = 17,
};

// Image input pixel formats: bit 4 16 bits per channel, bits 2 and 3 luminance.
enum SubstanceImageFormat : uint8_t
{
    kSubstanceImageRGBA8 = 0,
    kSubstanceImageRGB8 = 8,
    kSubstanceImageL8 = 12,
    kSubstanceImageRGBA16 = 16,
    kSubstanceImageRGB16 = 24,
    kSubstanceImageL16 = 28,
};

// The 8-byte description of a computed output.
struct SubstanceOutputDescription
{
    uint16_t width;
    uint16_t height;
    uint8_t format;       // SubstanceOutputFormat
    uint8_t channelBits;  // 8: every format this kit makes
    uint8_t mipmapCount;  // 0: the full chain
    uint8_t reserved;
};
static_assert(sizeof(SubstanceOutputDescription) == 8);

// An output as it is retrieved: the pixels (allocated through the allocation callback,
// owned by the caller from then on) and their description.
struct SubstanceOutputRecord
{
    void* pixels;
    SubstanceOutputDescription description;
};
static_assert(sizeof(SubstanceOutputRecord) == 16);

// What the engine tells of output n: its UID first.
struct SubstanceOutputDesc
{
    uint32_t uid;
    uint32_t format;
    uint32_t mipmaps;  // as set at shuffling: 0 the full chain
    uint32_t usage;    // the package's usage type of its red source
};

// What the engine tells of input n: its UID at byte 16.
struct SubstanceInputDesc
{
    const char* identifier;  // valid while the handle lives
    uint32_t type;           // SubstanceInputType
    uint32_t index;
    uint32_t uid;
    uint32_t reserved;
    float defaultValue[4];
};
static_assert(offsetof(SubstanceInputDesc, uid) == 16);

// An image input's value as pushed and read: the pixels and their shape. The pushed
// pointer is read again whenever the engine needs the image during a computation.
struct SubstanceTextureRecord
{
    const void* pixels;
    uint16_t width;
    uint16_t height;
    uint8_t format;    // SubstanceImageFormat
    uint8_t zero;
    uint8_t mipCount;  // the byte the lock's description carries at 25
    uint8_t spare;
};
static_assert(sizeof(SubstanceTextureRecord) == 16);

// The 32 bytes an image lock passes: the record as last pushed, then what the engine wants.
struct SubstanceImageDescription
{
    SubstanceTextureRecord record;
    uint32_t width;
    uint32_t height;
    uint8_t format;
    uint8_t mipCount;
    uint8_t reserved[6];
};
static_assert(sizeof(SubstanceImageDescription) == 32 && offsetof(SubstanceImageDescription, width) == 16 &&
              offsetof(SubstanceImageDescription, format) == 24);

// The 112-byte hardware record: per processor 9 (may use) or 1 (must not); the memory
// budget in bytes, 0 meaning no limit.
struct SubstanceHardwareResources
{
    uint32_t reserved0;
    uint8_t processors[32];
    uint8_t reserved1[36];
    uint64_t memoryBudget;
    uint8_t reserved2[32];
};
static_assert(sizeof(SubstanceHardwareResources) == 112 && offsetof(SubstanceHardwareResources, processors) == 4 &&
              offsetof(SubstanceHardwareResources, memoryBudget) == 72);

// The shuffle descriptor: the channels in memory order, each from a source output's
// channel; with levelsUsed a channel's value v becomes minimum + (maximum - minimum) * v.
struct SubstanceShuffleChannel
{
    uint32_t sourceUID;
    uint32_t sourceChannel;
    float levelMinimum;
    float levelMaximum;
};
struct SubstanceShuffleDescriptor
{
    SubstanceShuffleChannel channels[4];
    uint32_t levelsUsed;
};
static_assert(sizeof(SubstanceShuffleDescriptor) == 68);

struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;
struct SubstanceContext;
struct SubstanceHandle;

// [SECTION] Linker
// Called from inside push calls when a UID the handle already holds is given a new one.
typedef void (*SubstanceLinkerRenumberCallback)(void* userData, uint32_t kind, uint32_t oldUID, uint32_t newUID);

uint32_t substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t apiVersion, uint32_t platform);
uint32_t substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t kind, void* function, void* userData);
uint32_t substanceLinkerContextRelease(SubstanceLinkerContext* context);
uint32_t substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
uint32_t substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);
// Every prototype of the package joins the link; UIDs already held are renumbered.
uint32_t substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* bytes, size_t size);
uint32_t substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t selector, uint32_t value);
// A new output re-packing channels of pushed outputs; its UID goes to newUID.
uint32_t substanceLinkerHandleCreateShuffledOutput(SubstanceLinkerHandle* handle, uint32_t* newUID,
                                                   uint32_t engineFormat, uint32_t mipmaps, uint32_t mode,
                                                   const SubstanceShuffleDescriptor* descriptor);
// The input takes these values for good and leaves the linked block's inputs.
uint32_t substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, uint32_t inputUID, const int32_t values[4]);
// The selected outputs and every input pushed, as one block owned by the handle.
uint32_t substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** block, size_t* size);

// [SECTION] Engine
// Callbacks by kind; each gets the context's user data first.
typedef void (*SubstanceOutputCompletedCallback)(void* userData, SubstanceHandle* handle, uint32_t outputIndex);
typedef void (*SubstanceMemoryPressureCallback)(void* userData, SubstanceHandle* handle);
typedef void* (*SubstanceMallocCallback)(void* userData, size_t size, size_t alignment);
typedef void (*SubstanceFreeCallback)(void* userData, void* pointer);
typedef void (*SubstanceImageCallback)(void* userData, SubstanceHandle* handle, uint32_t inputIndex,
                                       SubstanceImageDescription* description);

uint32_t substanceContextInit(SubstanceContext** context, void* userData, uint32_t apiVersion, uint32_t flags);
uint32_t substanceContextSetCallback(SubstanceContext* context, uint32_t kind, void* function);
// Handles still open are released with it.
uint32_t substanceContextRelease(SubstanceContext* context);
// The block is read at once; the handle keeps nothing of it.
uint32_t substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* block, size_t size);
uint32_t substanceHandleRelease(SubstanceHandle* handle);
uint32_t substanceHandleGetOutputDesc(SubstanceHandle* handle, uint32_t index, SubstanceOutputDesc* out);
uint32_t substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* out);
// flags 0 with a value (floats, integers or a SubstanceTextureRecord*), or a hint.
uint32_t substanceHandlePushSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t inputIndex, uint32_t inputType,
                                     const void* value);
uint32_t substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count,
                                    void* reserved);
// Computes the pushed outputs on the calling thread; with none pushed it only takes in
// the hardware record.
uint32_t substanceHandleStart(SubstanceHandle* handle, uint32_t flags);
// After a job: outputs not retrieved are freed and pushed values forgotten.
uint32_t substanceHandleFlush(SubstanceHandle* handle);
uint32_t substanceHandleSetHardwareResources(SubstanceHandle* handle, const SubstanceHardwareResources* record);
uint32_t substanceHandleGetOutputs(SubstanceHandle* handle, uint32_t mode, uint32_t uid, uint32_t count,
                                   SubstanceOutputRecord* out);
