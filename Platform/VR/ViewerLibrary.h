/*
 * Defines the binary contract between a viewer library and its caller: a block of untyped function
 * pointers, the numbers that index it and the signatures to call through. EntryOf brings the three
 * together, and the caller has to pair number and signature correctly because the compiler cannot
 * check it. Contexts, specs, viewports and frames travel as opaque handles that creating entries
 * return and other entries take back.
 */
#pragma once
// [SECTION] The viewer library's function table, as the plug-in loader fills it: entry n at
// byte 8n of a 992-byte block, 120 entries, then the destroy-allowed byte (960), the
// library context (968, written by the caller) and a second handle (976). An entry the
// library does not offer stays null. Matrices are 16 floats, column-major.

#include <stddef.h>
#include <stdint.h>

namespace viewer
{
    struct Matrix
    {
        float m[16];
    };
    struct Size
    {
        int32_t width;
        int32_t height;
    };
    struct FieldOfView
    {
        float left, right, bottom, top;  // degrees
    };
    struct Point
    {
        float x, y;
    };

    // The values are positions in the table, so they cannot be renumbered or closed up; the gaps
    // are slots without a name here.
    enum Entry
    {
        kCreateContext = 0,
        kDestroyContext = 11,
        kInitializeGraphics = 12,
        kGetRecommendedViewports = 14,
        kGetMaximumEffectiveRenderSize = 16,
        kIsFeatureSupported = 20,
        kCreateViewport = 21,
        kDestroyViewport = 22,
        kBeforeSetSourceRect = 23,
        kSetSourceRect = 24,
        kGetSourceFov = 25,
        kSetSourceBufferIndex = 32,
        kSetSourceLayer = 37,
        kCreateViewportList = 41,
        kDestroyViewportList = 42,
        kGetViewportListItem = 44,
        kSetViewportListItem = 45,
        kCreateBufferSpec = 46,
        kDestroyBufferSpec = 47,
        kSetBufferSize = 49,
        kSetBufferSamples = 51,
        kSetBufferColorFormat = 52,
        kSetBufferDepthFormat = 53,
        kSetBufferLayers = 54,
        kCreateSwapChain = 55,
        kDestroySwapChain = 56,
        kAcquireFrame = 60,
        kAfterFramebufferQuery = 62,
        kGetFramebufferName = 64,
        kSubmitFrame = 65,
        kGetTimeNanoseconds = 67,
        kGetHeadPose = 68,
        kApplyNeckModel = 70,
        kPauseTracking = 71,
        kAfterResumeTracking = 72,
        kResumeTracking = 76,
        kGetViewerVendor = 77,
        kGetViewerModel = 78,
        kGetEyeFromHead = 80,
        kDistortPoint = 82,
        kEntryCount = 120,
    };

    enum { kFeatureMultiview = 1 };

    typedef void* (*CreateContextFn)();
    // Takes the address of the handle so that the callee can null the caller's copy.
    typedef void (*DestroyHandleFn)(void** handle);
    typedef void (*ContextFn)(void* context);
    typedef void (*ContextListFn)(void* context, void* list);
    typedef Size (*SizeFn)(void* context);
    typedef bool (*FeatureFn)(void* context, int32_t feature);
    typedef void* (*CreateFromContextFn)(void* context);
    typedef void (*HandleFn)(void* handle);
    typedef void (*SetRectFn)(void* viewport, float left, float right, float bottom, float top);
    typedef FieldOfView (*FovFn)(void* viewport);
    typedef void (*SetIntFn)(void* handle, int32_t value);
    typedef void (*ListItemFn)(void* list, int32_t index, void* viewport);
    // Both dimensions share one integer, width in the low 32 bits: 2560 by 1440 is (1440 << 32) |
    // 2560.
    typedef void (*SetSizeFn)(void* spec, uint64_t widthLowHeightHigh);
    typedef void* (*CreateSwapChainFn)(void* context, void** specs, int32_t count);
    typedef void* (*AcquireFrameFn)(void* swapChain);
    typedef int32_t (*FramebufferNameFn)(void* frame, int32_t index);
    typedef void (*SubmitFrameFn)(void** frame, void* list, Matrix headPose);
    typedef int64_t (*TimeFn)();
    typedef Matrix (*HeadPoseFn)(void* context, int64_t time);
    typedef Matrix (*NeckModelFn)(void* context, Matrix pose, float factor);
    typedef const char* (*TextFn)(void* context);
    typedef Matrix (*EyeFromHeadFn)(void* context, int32_t eye);
    // The caller must provide room for three points, in the order red, green, blue.
    typedef void (*DistortFn)(void* context, int32_t eye, float u, float v, Point out[3]);

    struct LibraryBlock
    {
        void* entries[kEntryCount];
        uint8_t destroyAllowed;
        // Seven bytes after the flag at 960 bring the next pointer to 968.
        uint8_t reserved0[7];
        void* context;
        uint64_t secondHandle;
        // The second handle ends at 984, so eight bytes remain to reach the full size.
        uint8_t reserved1[992 - 984];
    };
    // These hold with 8-byte pointers; a 32-bit build stops here instead of running with shifted
    // offsets.
    static_assert(sizeof(LibraryBlock) == 992);
    static_assert(offsetof(LibraryBlock, destroyAllowed) == 960);
    static_assert(offsetof(LibraryBlock, context) == 968);
    static_assert(offsetof(LibraryBlock, secondHandle) == 976);

    // Does no null check: an entry that is not offered comes back as a null function pointer,
    // which the caller must test before calling. F has to be the signature that belongs to the
    // entry.
    template<class F> inline F EntryOf(const LibraryBlock& block, Entry entry)
    {
        return reinterpret_cast<F>(block.entries[entry]);
    }
}
