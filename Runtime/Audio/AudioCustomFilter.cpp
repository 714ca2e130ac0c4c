/*
 * Gives a script component a place in the sound graph: construction tries to make a bypassed DSP
 * unit, and GetOrCreateDSP tries again whenever there is none, for example after ReleaseDSP. The
 * kit then calls ReadCallback for each block, which finds the filter through the unit's user data,
 * copies the input into a script array, invokes the component's method on it and copies the array
 * to the output. That array belongs to the audio manager's shared buffers, so one lock is held
 * from filling it to reading it back.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <string.h>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptSampleBuffers.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    const char* const kCustomFilterFile = "Runtime/Audio/AudioCustomFilter";
}

AudioCustomFilter::AudioCustomFilter(ManagedBehaviour* owner)
    : m_Domain(nullptr), m_DSP(nullptr), m_Owner(owner), m_InCallback(false), m_SavedBypassState(false),
      m_PlayingSource(nullptr), m_Reserved(nullptr)
{
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    ReleaseDSP();
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    // The source plays the unit: it must let go of it before the unit goes.
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    m_PlayingSource = nullptr;
    FMOD_REPORT_IF_FAILED(kCustomFilterFile, m_DSP->release(), "m_DSP->release()");
    m_DSP = nullptr;
}

void AudioCustomFilter::Init()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    if (m_DSP == nullptr && manager->GetFMODSystem() != nullptr)
    {
        soundkit::DSPDescription description;
        // Callbacks not set below stay null, so the unit offers the kit nothing but a read
        // function.
        memset(&description, 0, sizeof(description));
        description.read = &AudioCustomFilter::ReadCallback;
        description.userdata = this;
        soundkit::DSP* dsp = nullptr;
        FMOD_REPORT_IF_FAILED(kCustomFilterFile, manager->GetFMODSystem()->createDSP(&description, &dsp),
                              "GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)");
        // When creation fails, dsp is still null, so m_DSP stays null and the next GetOrCreateDSP
        // tries again. Callers must therefore accept a null unit.
        m_DSP = dsp;
        if (m_DSP != nullptr)
            FMOD_REPORT_IF_FAILED(kCustomFilterFile, m_DSP->setBypass(true), "m_DSP->setBypass(true)");
    }
    // Kept for ReadCallback, which needs a domain to attach the mixer thread to.
    m_Domain = ScriptingDomainGet();
}

soundkit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

soundkit::Result AudioCustomFilter::ReadCallback(soundkit::DSPState* state, float* in, float* out, unsigned int length,
                                                 int inChannels, int)
{
    void* userData = nullptr;
    FMOD_REPORT_IF_FAILED(kCustomFilterFile, state->instance->getUserData(&userData), "dsp->getUserData((void**)&filter)");
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
    AudioManager* manager = GetAudioManagerIfExists();
    // Returning here leaves out unwritten, and kOk keeps the unit running, so a component that is
    // disabled for a while resumes with a later block.
    if (filter == nullptr || filter->m_Owner == nullptr || !filter->m_Owner->GetEnabled() || manager == nullptr || inChannels <= 0)
        return soundkit::kOk;
    filter->m_InCallback = true;
    // A thread must be attached to the scripting runtime before it touches script objects. Once
    // attached, the thread skips this step on later blocks.
    if (!Thread::CurrentThreadIsMainThread() && !ScriptingThreadIsAttached() && filter->m_Domain != nullptr)
        ScriptingThreadAttach(filter->m_Domain);
    {
        ScriptSampleBuffers& buffers = *manager->GetScriptSampleBuffers();
        Mutex::AutoLock lock(buffers.GetFilterLock());
        // The array holds interleaved samples, not frames: 1024 frames of 2 channels make 2048
        // floats, or 8192 bytes per copy.
        const int32_t floats = (int32_t)length * inChannels;
        ScriptingArrayPtr array = buffers.GetFilterArray(floats);
        ScriptingObjectPtr instance = filter->m_Owner->GetInstance();
        const ScriptingMethod method = filter->m_Owner->GetMethod(kScriptMethodOnAudioFilterRead);
        if (array != nullptr)
        {
            // The script changes this memory in place, so the same pointer serves to fill the
            // array and to read the result.
            float* samples = static_cast<float*>(ScriptingArrayElementAddress(array, sizeof(float), 0));
            memcpy(samples, in, (size_t)floats * sizeof(float));
            if (instance != nullptr && method)
            {
                ScriptingInvocation invocation(instance, method);
                invocation.AddArray(array);
                invocation.AddInt(inChannels);
                invocation.logContext = filter->m_Owner->GetInstanceID();
                ScriptingExceptionPtr exception = nullptr;
                invocation.Invoke(exception);
                // After a throw the kit's zero-filled output stays: silence.
                if (exception == nullptr)
                    memcpy(out, samples, (size_t)floats * sizeof(float));
            }
        }
    }
    filter->m_InCallback = false;
    return soundkit::kOk;
}
