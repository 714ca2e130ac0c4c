// The sound manager's per-frame update with 32 playing channels and a sound still opening
// allocates nothing: neither through the engine's allocators nor through the kit's memory.
// A process of its own, with no other thread, because the allocation counter rewrites the
// allocators' tables before it counts.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "Benchmarks/AllocationCounter.h"
#include "Platform/SoundKit/SoundKit.h"
#include "Platform/SoundKit/SoundKitTest.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

namespace
{
    // The sound's default frequency, and also its sample count, so each looping sound is one
    // second long.
    constexpr int kRate = 48000;
    constexpr int kChannels = 32;

    bool Check(bool condition, const char* what)
    {
        if (!condition)
            fprintf(stderr, "ScenarioUpdateAllocations: %s\n", what);
        return condition;
    }

    // Opens a one-second mono loop from memory and hands the instance to the manager in the
    // loading state. Blocking and non-blocking sounds take the same path, and extraMode is the
    // only difference between them. A failed open gives an empty handle.
    SoundHandle LoopingSound(SoundManager& manager, soundkit::Mode extraMode)
    {
        std::vector<int16_t> samples(kRate, 100);
        soundkit::CreateSoundExInfo exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        // The length is in bytes, not samples: 48000 samples of 2 bytes give 96000.
        exinfo.length = (unsigned int)(samples.size() * sizeof(int16_t));
        // Raw data carries no header, so the channel count, rate and sample format have to be
        // described here.
        exinfo.numchannels = 1;
        exinfo.defaultfrequency = kRate;
        exinfo.format = soundkit::kSoundFormatPcm16;
        SoundHandle::Instance* instance = nullptr;
        if (CreateSoundInstance(&instance, reinterpret_cast<const char*>(samples.data()),
                                soundkit::kOpenMemory | soundkit::kOpenRaw | soundkit::kLoopNormal | extraMode, nullptr, 0, 0,
                                &exinfo) != soundkit::kOk)
            return SoundHandle();
        return manager.IntegrateFMODSound(instance, StreamedResource(), 0, -1, SoundHandle::kLoadStateLoadingContainer);
    }

    bool Run()
    {
        // This comes before the sound system and the manager exist, so everything they allocate
        // goes through the rewritten tables.
        if (!Check(benchalloc::InstallAllocationCounter(), "the allocation counter sees no allocation"))
            return false;
        soundkit::System* system = nullptr;
        if (!Check(soundkit::System_Create(&system) == soundkit::kOk, "System_Create") ||
            !Check(system->setOutput(soundkit::kOutputTypeNoSoundNRT) == soundkit::kOk, "setOutput") ||
            !Check(system->init(64, soundkit::kInitNormal, nullptr) == soundkit::kOk, "init"))
            return false;
        bool passed = true;
        {
            // The inner block makes the manager and every handle go before the system is released
            // below.
            SoundManager manager;
            InstallSoundLayer(&manager, system);
            std::vector<SoundHandle> sounds;
            std::vector<SoundChannel> channels;
            for (int i = 0; i < kChannels; ++i)
            {
                sounds.push_back(LoopingSound(manager, 0));
                channels.push_back(sounds.back().CreateChannel(false));
                // Failures are gathered in passed instead of returning, so the teardown below
                // still runs. The null test comes first because the second half dereferences the
                // channel.
                passed &= Check(!channels.back().IsNull() && channels.back()->GetFMODChannel() != nullptr, "a channel plays");
            }
            // The hold covers only the start of this one open. Lifting it does not finish the
            // open, as the load state checked next shows, so the sound stays pending through all
            // the measured updates.
            soundkit::Test_HoldNonBlockingOpens(true);
            SoundHandle opening = LoopingSound(manager, soundkit::kNonBlocking);
            soundkit::Test_HoldNonBlockingOpens(false);
            passed &= Check(opening->GetLoadState() == SoundHandle::kLoadStateLoadingContainer, "a sound is still opening");
            system->renderBlocks(1);
            // One update runs before the counters are read, so work done only the first time is
            // not charged to the measured frames.
            manager.Update();

            soundkit::MemoryStats kitBefore, kitAfter;
            soundkit::Memory_GetStats(&kitBefore);
            // The kit's statistics are read outside the engine's counter on both sides, so the
            // engine's count spans nothing but the ten updates.
            const uint64_t engineBefore = benchalloc::CountedAllocations();
            for (int frame = 0; frame < 10; ++frame)
                manager.Update();
            const uint64_t engineAfter = benchalloc::CountedAllocations();
            soundkit::Memory_GetStats(&kitAfter);
            passed &= Check(engineAfter == engineBefore, "the update allocated through the engine's allocators");
            passed &= Check(kitAfter.allocations == kitBefore.allocations, "the update allocated kit memory");

            // The held open has to be completed by hand, since nothing else ends it before the
            // handles are let go.
            soundkit::Test_FinishOpen(opening.GetInstance()->m_FSB, soundkit::kOpenStateReady);
            for (SoundChannel& channel : channels)
                channel->Stop();
            // Channels go before the sounds they play, and all handles go while the manager is
            // still alive.
            channels.clear();
            sounds.clear();
            opening.Release();
        }
        // The sound layer is detached from the manager, which is already destroyed, and from the
        // system, which is about to be released.
        InstallSoundLayer(nullptr, nullptr);
        passed &= Check(system->release() == soundkit::kOk, "release");
        return passed;
    }
}  // namespace

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    return Run() ? 0 : 1;
}
