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

ScriptSampleBuffers::ScriptSampleBuffers(soundkit::System* system) : m_PCMReaderLength(0), m_FilterLength(0)
{
    Recreate(system);
}

ScriptSampleBuffers::~ScriptSampleBuffers()
{
    m_PCMReaderArray.Release();
    m_FilterArray.Release();
}

void ScriptSampleBuffers::Recreate(soundkit::System* system)
{
    if (IsAudioDisabledForClips() || !IsScriptingRuntimeReady())
        return;
    Mutex::AutoLock filterLock(m_FilterLock);
    Mutex::AutoLock readerLock(m_PCMReaderLock);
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
    m_PCMReaderLength = kPCMReaderLength;
    m_PCMReaderArray.Acquire(SampleBufferObject(NewSampleBufferArray(m_PCMReaderLength)), ScriptingGCHandle::kStrong);
    const int channels = outputChannels > maxInputChannels ? outputChannels : maxInputChannels;
    m_FilterLength = (int32_t)bufferLength * channels;
    m_FilterArray.Acquire(SampleBufferObject(NewSampleBufferArray(m_FilterLength)), ScriptingGCHandle::kStrong);
}

ScriptingArrayPtr ScriptSampleBuffers::SharedOrFresh(const ScriptingGCHandle& shared, int32_t sharedLength, int32_t floats)
{
    ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(shared.Resolve());
    if (array != nullptr && floats == sharedLength)
        return array;
    ScriptingArrayPtr fresh = NewSampleBufferArray(floats);
    const int32_t copied = array == nullptr ? 0 : (floats < sharedLength ? floats : sharedLength);
    if (fresh != nullptr && copied > 0)
        memcpy(ScriptingArrayElementAddress(fresh, sizeof(float), 0), ScriptingArrayElementAddress(array, sizeof(float), 0),
               (size_t)copied * sizeof(float));
    return fresh;
}

ScriptingArrayPtr ScriptSampleBuffers::GetPCMReaderArray(int32_t floats)
{
    return SharedOrFresh(m_PCMReaderArray, m_PCMReaderLength, floats);
}

ScriptingArrayPtr ScriptSampleBuffers::GetFilterArray(int32_t floats)
{
    return SharedOrFresh(m_FilterArray, m_FilterLength, floats);
}
