// The controller asset's load against a plain yardstick: a controller of 3 layers with 40
// states each (a transition, a condition and a three-node blend tree per state), its string
// table and clip list, read from its binary stream by the controller's own entry point,
// beside memcpy of the same bytes. The stored blob size is the size a read takes, so the
// blob lands in one reserved block. Counters: bytes per second and blob blocks per read.
// Aim: within 4 times memcpy's time, one block.
#include <benchmark/benchmark.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstantBuilder.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace
{
    dynamic_array<uint8_t> WriteController(uint32_t size)
    {
        AnimatorController controller;
        controller.SetName("Dealer");
        kinetra::ControllerShape shape;
        shape.layerCount = 3;
        shape.statesPerLayer = 40;
        shape.clipCount = 8;
        shape.parameterCount = 6;
        for (uint32_t i = 0; i < shape.clipCount; ++i)
            controller.GetAnimationClips().push_back(PPtr<AnimationClip>());
        controller.SetControllerConstant(kinetra::BuildControllerConstant(shape, controller.GetBlobAllocator()), size);
        for (uint32_t i = 0; i < 40; ++i)
            controller.GetStringTable()[0x1000 + i] = core::string(("State " + std::to_string(i)).c_str());
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToMemory(controller, bytes);
        return bytes;
    }

    // Written with the blob size a read takes (measured once through an oversized size).
    dynamic_array<uint8_t> SizedController()
    {
        AnimatorController probe;
        ReadObjectFromMemory(probe, WriteController(1u << 24));
        const kinetra::memory::ChainedAllocator& blob = probe.GetBlobAllocator();
        return WriteController((uint32_t)(blob.GetCursor() - blob.GetFirstBlock()->payload));
    }

    void BM_LoadController(benchmark::State& state)
    {
        const dynamic_array<uint8_t> bytes = SizedController();
        uint64_t blocks = 0;
        for (auto _ : state)
        {
            AnimatorController controller;
            ReadObjectFromMemory(controller, bytes);
            for (const auto* block = controller.GetBlobAllocator().GetFirstBlock(); block != nullptr; block = block->next)
                ++blocks;
            benchmark::DoNotOptimize(controller.GetStoredControllerConstant());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
        state.counters["blobBlocks"] = (double)blocks / (double)state.iterations();
        state.counters["bytes"] = (double)bytes.size();
    }
    BENCHMARK(BM_LoadController);

    void BM_MemcpyControllerBytes(benchmark::State& state)
    {
        const dynamic_array<uint8_t> bytes = SizedController();
        for (auto _ : state)
        {
            std::vector<uint8_t> copy(bytes.size());
            memcpy(copy.data(), bytes.data(), bytes.size());
            benchmark::DoNotOptimize(copy.data());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
    }
    BENCHMARK(BM_MemcpyControllerBytes);
}
