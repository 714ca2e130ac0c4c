/*
 * Makes the managed arrays, keeps them alive through strong handles and picks one for each
 * request. Recreate replaces the shared arrays under both locks, and SharedOrOther chooses between
 * the shared array and the spare one for both kinds. The two getters differ in whether the shared
 * values are copied into the spare. They take no lock themselves, so the caller must hold its
 * kind's lock until it has finished with the array.
 */
#include "Runtime/Audio/ScriptSampleBuffers.h"

#include <string.h>

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
    const char kScriptSampleBuffersFile[] = "Runtime/Audio/ScriptSampleBuffers";

    ScriptingArrayPtr NewSampleBufferArray(int32_t length)
    {
        // The hook of the loaded classes runs before the common classes are filled in.
        ScriptingClassPtr single = GetCommonScriptingClasses().single;
        if (single == nullptr)
            single = RequireCorlibClass("System", "Single");
        return ScriptingArrayNew(single, sizeof(float), length);
    }

    ScriptingObjectPtr SampleBufferObject(ScriptingArrayPtr array) { return reinterpret_cast<ScriptingObjectPtr>(array); }
}  // namespace

ScriptSampleBuffers::ScriptSampleBuffers(soundkit::System* system)
{
    Recreate(system);
}

ScriptSampleBuffers::~ScriptSampleBuffers()
{
    // No lock is taken here, so callbacks must have ended before the object is destroyed.
    m_PCMReader.Release();
    m_Filter.Release();
}

void ScriptSampleBuffers::Arrays::Release()
{
    shared.Release();
    other.Release();
    // The lengths go with the handles, so that they never describe arrays that have been let go.
    sharedLength = otherLength = 0;
}

void ScriptSampleBuffers::Recreate(soundkit::System* system)
{
    // Leaves before anything is released: existing arrays stay in use, and a new object keeps
    // empty handles and zero lengths. Requests are then served by the spare array.
    if (IsAudioDisabledForClips() || !IsScriptingRuntimeReady())
        return;
    // Code that takes both locks must keep this order, or two threads could wait for each other
    // forever.
    Mutex::AutoLock filterLock(m_FilterLock);
    Mutex::AutoLock readerLock(m_PCMReaderLock);
    // Without a system these stay 0 and the shared filter array has length 0.
    unsigned int bufferLength = 0;
    int outputChannels = 0;
    int maxInputChannels = 0;
    if (system != nullptr)
    {
        FMOD_REPORT_IF_FAILED(kScriptSampleBuffersFile, system->getDSPBufferSize(&bufferLength, nullptr),
                              "system->getDSPBufferSize(&dspBufferLength, NULL)");
        FMOD_REPORT_IF_FAILED(kScriptSampleBuffersFile,
                              system->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr),
                              "system->getSoftwareFormat(NULL, NULL, &outputChannels, &maxInputChannels, NULL, NULL)");
    }
    m_PCMReader.Release();
    m_PCMReader.sharedLength = kPCMReaderLength;
    m_PCMReader.shared.Acquire(SampleBufferObject(NewSampleBufferArray(m_PCMReader.sharedLength)), ScriptingGCHandle::kStrong);
    // One array serves both directions, so it is sized for the wider one: 1024 frames with 2
    // output and 6 input channels take 1024 * 6 = 6144 floats.
    const int channels = outputChannels > maxInputChannels ? outputChannels : maxInputChannels;
    m_Filter.Release();
    m_Filter.sharedLength = (int32_t)bufferLength * channels;
    m_Filter.shared.Acquire(SampleBufferObject(NewSampleBufferArray(m_Filter.sharedLength)), ScriptingGCHandle::kStrong);
}

ScriptingArrayPtr ScriptSampleBuffers::SharedOrOther(Arrays& arrays, int32_t floats, bool fillFromShared)
{
    ScriptingArrayPtr shared = reinterpret_cast<ScriptingArrayPtr>(arrays.shared.Resolve());
    // A longer array would not do, since the script sees the array's own length.
    if (shared != nullptr && floats == arrays.sharedLength)
        return shared;
    // Repeated calls of one unusual length reuse the spare array; a different length replaces it.
    ScriptingArrayPtr other = floats == arrays.otherLength ? reinterpret_cast<ScriptingArrayPtr>(arrays.other.Resolve()) : nullptr;
    if (other == nullptr)
    {
        other = NewSampleBufferArray(floats);
        // On failure the former spare array and its length stay as they were.
        if (other == nullptr)
            return nullptr;
        arrays.other.Acquire(SampleBufferObject(other), ScriptingGCHandle::kStrong);
        arrays.otherLength = floats;
    }
    // With 4096 shared floats, a reader's request for 1000 copies 1000, and one for 6000 copies
    // 4096 and does not write the last 1904. The copy is repeated when the spare array is reused.
    const int32_t copied = shared == nullptr || !fillFromShared ? 0 : (floats < arrays.sharedLength ? floats : arrays.sharedLength);
    if (copied > 0)
        memcpy(ScriptingArrayElementAddress(other, sizeof(float), 0), ScriptingArrayElementAddress(shared, sizeof(float), 0),
               (size_t)copied * sizeof(float));
    return other;
}

ScriptingArrayPtr ScriptSampleBuffers::GetPCMReaderArray(int32_t floats)
{
    return SharedOrOther(m_PCMReader, floats, true);
}

ScriptingArrayPtr ScriptSampleBuffers::GetFilterArray(int32_t floats)
{
    return SharedOrOther(m_Filter, floats, false);
}
