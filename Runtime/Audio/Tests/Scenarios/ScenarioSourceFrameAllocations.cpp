// The audio module's frame with 32 playing 3D sources moving around a listener allocates
// nothing: neither through the engine's allocators nor through the kit's memory. A process
// of its own, because the allocation counter rewrites the allocators' tables before it
// counts. The engine's allocations are counted on the main thread: the object model's
// start leaves other modules' workers behind (the procedural materials' thread), which
// under load may still be starting while a frame is measured.
#include <stdio.h>

#include "Benchmarks/AllocationCounter.h"
#include "Benchmarks/Audio/MovingSourcesScene.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"

namespace
{
    bool Check(bool condition, const char* what)
    {
        if (!condition)
            fprintf(stderr, "ScenarioSourceFrameAllocations: %s\n", what);
        return condition;
    }

    bool Run()
    {
        if (!Check(benchalloc::InstallAllocationCounter(), "the allocation counter sees no allocation"))
            return false;
        StartObjectModel();
        audioscene::MovingSourcesScene scene;
        if (!Check(scene.IsPlaying(), "the scene plays"))
            return false;
        bool passed = true;
        for (AudioSource* source : scene.Sources())
            passed &= Check(source->IsPlaying() && !source->m_Channel.IsNull(), "a source plays");
        // One frame for each source's first 3D update after its start.
        scene.Move();
        scene.Update();
        for (int frame = 0; frame < 20; ++frame)
        {
            scene.Move();
            soundkit::MemoryStats kitBefore, kitAfter;
            soundkit::Memory_GetStats(&kitBefore);
            const uint64_t engineBefore = benchalloc::CountedAllocationsOnThisThread();
            scene.Update();
            const uint64_t engineAfter = benchalloc::CountedAllocationsOnThisThread();
            soundkit::Memory_GetStats(&kitAfter);
            passed &= Check(engineAfter == engineBefore, "the frame allocated through the engine's allocators");
            passed &= Check(kitAfter.allocations == kitBefore.allocations, "the frame allocated kit memory");
        }
        for (AudioSource* source : scene.Sources())
            passed &= Check(source->m_Channel->m_DopplerPitch != 1.0f, "a moving source's pitch follows its speed");
        return passed;
    }
}  // namespace

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    return Run() ? 0 : 1;
}
