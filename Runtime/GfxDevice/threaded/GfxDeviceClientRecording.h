#pragma once
// The recording client's internals, for its own source files: its tables of proxies and
// handles, and the generic step (a command whose payload is its operation's parameters,
// or the same call on the real device).

#include <array>
#include <map>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedResourceHandles.h"
#include "Runtime/GfxDevice/threaded/ThreadedStates.h"

// One proxy per distinct description, compared bytewise; the constant-buffer handles by
// the ids the client handed out (index + 1; freed slots are reused).
struct GfxDeviceClientStateCaches
{
    dynamic_array<ThreadedComputeConstantBuffer*> constantBuffers{kMemGfxThread};
    dynamic_array<int32_t> freeConstantBufferSlots{kMemGfxThread};

    ComputeBufferID AddConstantBuffer(ThreadedComputeConstantBuffer* handle)
    {
        if (!freeConstantBufferSlots.empty())
        {
            const int32_t slot = freeConstantBufferSlots.back();
            freeConstantBufferSlots.pop_back();
            constantBuffers[(size_t)slot] = handle;
            return slot + 1;
        }
        constantBuffers.PushBack(handle);
        return (ComputeBufferID)constantBuffers.size();
    }
    void RemoveConstantBuffer(ComputeBufferID id)
    {
        constantBuffers[(size_t)id - 1] = nullptr;
        freeConstantBufferSlots.PushBack(id - 1);
    }

    std::map<std::array<uint8_t, sizeof(GfxBlendState)>, ThreadedBlendState*> blend;
    std::map<std::array<uint8_t, sizeof(GfxDepthState)>, ThreadedDepthState*> depth;
    std::map<std::array<uint8_t, sizeof(GfxStencilState)>, ThreadedStencilState*> stencil;
    std::map<std::array<uint8_t, sizeof(GfxRasterState)>, ThreadedRasterState*> raster;

    ~GfxDeviceClientStateCaches()
    {
        for (ThreadedComputeConstantBuffer* handle : constantBuffers)
            if (handle != nullptr)
                MORVA_DELETE(handle, kMemGfxThread);
        for (auto& entry : blend)
            MORVA_DELETE(entry.second, kMemGfxThread);
        for (auto& entry : depth)
            MORVA_DELETE(entry.second, kMemGfxThread);
        for (auto& entry : stencil)
            MORVA_DELETE(entry.second, kMemGfxThread);
        for (auto& entry : raster)
            MORVA_DELETE(entry.second, kMemGfxThread);
    }
};

template<class... Params, class... Args>
void GfxDeviceClient::RecordOrForward(uint32_t id, void (GfxDevice::*operation)(Params...), Args... args)
{
    if (m_RecordCommands)
    {
        WriteGfxCommand(*m_CommandStream, (GfxCommandId)id);
        WriteGfxItems<std::decay_t<Params>...>(*m_CommandStream, (std::decay_t<Params>)args...);
    }
    else if (m_RealDevice != nullptr)
    {
        (m_RealDevice->*operation)(args...);
    }
}
