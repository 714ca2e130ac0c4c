#pragma once
// ScriptSampleBuffers: the two managed float arrays through which the kit's threads hand
// samples to scripts, the PCM readers of script clips (AudioClip.h) and the script filters.
// Each kind shares one array of the sound system's usual size, held by a strong handle, so
// that the usual call allocates nothing; a call of another length gets a fresh array that
// starts with the shared one's values. The audio manager owns the one instance
// (AudioManager::GetScriptSampleBuffers).
//
// Threads. A callback takes its kind's lock and holds it for the whole use of the array
// (getting it, calling the script, copying the result back); Recreate takes both, the
// filter lock first, so no callback sees an array while it is replaced. The arrays are made
// on the calling thread, which must be attached to the managed runtime.

#include <stdint.h>

#include "Runtime/Core/Managers/ScriptingGCHandle.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace soundkit
{
class System;
}

class ScriptSampleBuffers
{
public:
    static constexpr int32_t kPCMReaderLength = 4096;

    // Empty handles, then Recreate with the system (null: no filter samples).
    explicit ScriptSampleBuffers(soundkit::System* system);
    ~ScriptSampleBuffers();
    ScriptSampleBuffers(const ScriptSampleBuffers&) = delete;
    ScriptSampleBuffers& operator=(const ScriptSampleBuffers&) = delete;

    // New shared arrays: the reader's of kPCMReaderLength floats, the filter's of the DSP
    // buffer length times the larger of the output and the maximum input channel counts.
    void Recreate(soundkit::System* system);

    // With the matching lock held: the shared array when floats is its length, else the
    // kind's array of floats elements (kept from the last such call, or new), for the
    // reader holding the shared array's first values; a filter's array is left as it is,
    // since the filter callback writes its whole block into it first.
    ScriptingArrayPtr GetPCMReaderArray(int32_t floats);
    ScriptingArrayPtr GetFilterArray(int32_t floats);

    Mutex& GetPCMReaderLock() { return m_PCMReaderLock; }
    Mutex& GetFilterLock() { return m_FilterLock; }
    int32_t GetPCMReaderLength() const { return m_PCMReader.sharedLength; }
    int32_t GetFilterLength() const { return m_Filter.sharedLength; }

private:
    // The shared array of one kind and the array kept for the last other length.
    struct Arrays
    {
        ScriptingGCHandle shared;
        int32_t sharedLength = 0;
        ScriptingGCHandle other;
        int32_t otherLength = 0;
        void Release();
    };
    static ScriptingArrayPtr SharedOrOther(Arrays& arrays, int32_t floats, bool fillFromShared);

    Arrays m_PCMReader;
    Arrays m_Filter;
    Mutex m_FilterLock;
    Mutex m_PCMReaderLock;
};
