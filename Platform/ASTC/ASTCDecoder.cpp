/*
 * Decodes ASTC blocks to RGBA bytes through the astcenc library. A request picks a slot by
 * footprint, gets that slot's codec context, decodes into a temporary image under the slot's lock
 * and copies the overlapping area out. One lock guards creating and freeing contexts, and a
 * separate lock in each slot serializes its decodes, so different footprints can decode at the
 * same time.
 */
#include "Platform/ASTC/ASTCDecoder.h"

#include <astcenc.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

namespace
{
    // The position in this table is also the index into g_Slots, so both must keep the same
    // length.
    constexpr int kFootprints[6] = {4, 5, 6, 8, 10, 12};

    struct Slot
    {
        // Published with release order after the context is written, so a thread that sees true
        // with acquire order also sees the pointer.
        std::atomic<bool> ready{false};
        std::mutex decodeLock;
        astcenc_context* context = nullptr;
    };

    Slot g_Slots[6];
    std::mutex g_CreateLock;
    // Counts creations and is not lowered on release, so a context made again after a clean-up
    // counts twice.
    std::atomic<int> g_Created{0};

    void ReleaseContextsAtCleanup(void*) { ReleaseASTCContexts(); }
    InitializeAndCleanupRegistrar s_ReleaseContexts(nullptr, &ReleaseContextsAtCleanup);

    void ReportInternalError(int line) { PrintfConsole("ASTCenc: Internal error: File=%s Line=%d\n", __FILE__, line); }

    int SlotIndex(int blockSize)
    {
        for (int i = 0; i < 6; ++i)
            if (kFootprints[i] == blockSize)
                return i;
        return -1;
    }

    astcenc_context* GetContext(int index, int blockSize)
    {
        Slot& slot = g_Slots[index];
        if (!slot.ready.load(std::memory_order_acquire))
        {
            std::lock_guard<std::mutex> lock(g_CreateLock);
            // Checked again under the lock, as another thread may have made the context while this
            // one waited.
            if (!slot.ready.load(std::memory_order_relaxed))
            {
                astcenc_config config;
                if (astcenc_config_init(ASTCENC_PRF_LDR, (unsigned)blockSize, (unsigned)blockSize, 1, ASTCENC_PRE_FAST,
                                        ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS ||
                    astcenc_context_alloc(&config, 1, &slot.context) != ASTCENC_SUCCESS)
                {
                    ReportInternalError(__LINE__);
                    slot.context = nullptr;
                    // The ready flag stays false, so the next request for this footprint tries
                    // again.
                    return nullptr;
                }
                g_Created.fetch_add(1, std::memory_order_relaxed);
                slot.ready.store(true, std::memory_order_release);
            }
        }
        return slot.context;
    }
}

bool DecompressASTC(int blockSize, int width, int height, const uint8_t* source, size_t sourceBytes, int dstWidth,
                    int dstHeight, uint8_t* destination)
{
    const int index = SlotIndex(blockSize);
    if (index < 0 || width <= 0 || height <= 0 || dstWidth <= 0 || dstHeight <= 0 || source == nullptr || destination == nullptr)
        return false;
    // Partial blocks at the edges count as whole ones. A 10 x 10 image with footprint 4 needs 3 x
    // 3 = 9 blocks, which at 16 bytes each is 144 bytes.
    const size_t blocks = (size_t)((width + blockSize - 1) / blockSize) * (size_t)((height + blockSize - 1) / blockSize);
    if (sourceBytes < blocks * 16)
        return false;
    astcenc_context* context = GetContext(index, blockSize);
    if (context == nullptr)
        return false;

    // Holds the full image, since the destination may have another size and must stay untouched if
    // decoding fails.
    std::vector<uint8_t> pixels((size_t)width * (size_t)height * 4);
    void* slices[1] = {pixels.data()};
    astcenc_image image;
    image.dim_x = (unsigned)width;
    image.dim_y = (unsigned)height;
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    image.data = slices;
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    {
        std::lock_guard<std::mutex> lock(g_Slots[index].decodeLock);
        if (astcenc_decompress_image(context, source, blocks * 16, &image, &identity, 0) != ASTCENC_SUCCESS)
        {
            // The context is reused, so its state is reset after a failure as well as after a
            // success.
            astcenc_decompress_reset(context);
            ReportInternalError(__LINE__);
            return false;
        }
        astcenc_decompress_reset(context);
    }
    const int rows = height < dstHeight ? height : dstHeight;
    // Rows are cropped, not scaled, and each side keeps its own stride. With width 10 and dstWidth
    // 8, 32 bytes are copied per row while the source advances by 40 and the destination by 32.
    const size_t rowBytes = (size_t)(width < dstWidth ? width : dstWidth) * 4;
    for (int y = 0; y < rows; ++y)
        memcpy(destination + (size_t)y * dstWidth * 4, pixels.data() + (size_t)y * width * 4, rowBytes);
    return true;
}

int GetASTCContextCreationCount() { return g_Created.load(std::memory_order_relaxed); }

void ReleaseASTCContexts()
{
    std::lock_guard<std::mutex> lock(g_CreateLock);
    for (Slot& slot : g_Slots)
    {
        // Waits for a decode running in this slot before its context is freed.
        std::lock_guard<std::mutex> decode(slot.decodeLock);
        if (slot.context != nullptr)
            astcenc_context_free(slot.context);
        slot.context = nullptr;
        slot.ready.store(false, std::memory_order_release);
    }
}
