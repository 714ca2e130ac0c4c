#pragma once
// Fixtures of the threaded device's tests: a growable stream read back on the same thread,
// a client in front of a recording device, and small description builders.
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

namespace threaded_test
{
    const size_t kSmallRing = 64 * 1024;

    // A recording stream read back on the same thread.
    struct GrowableStream
    {
        GrowableStream() { stream.Create(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxThread); }
        ThreadedStreamBuffer stream;
    };

    inline std::vector<std::string> WithoutHandOvers(const std::vector<std::string>& log)
    {
        std::vector<std::string> kept;
        for (const std::string& line : log)
        {
            if (line.rfind("AcquireThreadOwnership", 0) == 0 || line.rfind("ReleaseThreadOwnership", 0) == 0 ||
                line.rfind("Finish", 0) == 0)
                continue;
            kept.push_back(line);
        }
        return kept;
    }

    // A client in front of a recording device it owns (through its worker).
    class ClientFixture
    {
    public:
        explicit ClientFixture(bool threaded, size_t ring = kSmallRing, uint32_t flags = 0,
                               RecordingGfxDevice* device = nullptr)
        {
            real = device != nullptr ? device : MORVA_NEW(RecordingGfxDevice, kMemGfxDevice)();
            client = MORVA_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, threaded, flags, ring);
            client->AttachRealDevice(real, true);
            SetRealGfxDevice(real);
            if (threaded)
            {
                client->StartWorkerThread();
                client->Finish();  // the worker has taken the device
            }
            real->ClearLog();
        }
        ~ClientFixture() { MORVA_DELETE(client, kMemGfxDevice); }
        ClientFixture(const ClientFixture&) = delete;
        ClientFixture& operator=(const ClientFixture&) = delete;

        // What reached the real device since the last call, once the worker caught up.
        std::vector<std::string> Drain()
        {
            client->Finish();
            return WithoutHandOvers(real->TakeLog());
        }

        RecordingGfxDevice* real;
        GfxDeviceClient* client;
    };

    inline GfxBlendState BlendState(uint8_t mask)
    {
        GfxBlendState state;
        memset(&state, 0, sizeof(state));
        state.targets[0].writeMask = mask;
        return state;
    }

    inline GfxBufferDesc BufferDesc(uint64_t size)
    {
        GfxBufferDesc desc = {};
        desc.size = size;
        return desc;
    }
}
