#pragma once
// The sound layer: it opens sounds of the sound kit for audio resources, follows their
// asynchronous opening, hands out reference-counted weak handles to them, makes playback
// channels for them (SoundChannel.h) and disposes of a sound once nothing refers to it.
//
// Where to look
//   [SECTION] User data        the record a kit sound or channel carries back to its owner
//   [SECTION] Handles          SoundHandle, SoundHandleAPI, SoundHandle::Instance
//   [SECTION] Manager          SoundManager: the instance lists and the per-frame update
//   [SECTION] Creation         CreateSoundInstance and the calls that run on any thread
//
// Life of a sound instance: CreateSoundInstance makes it (load state 1 for a non-blocking
// open, else 2, in no list yet) -> the manager integrates it into the loading list (1, 2)
// or the loaded list (3) -> each Update polls the loading ones 1 -> 2 -> 3 (1 -> 3 without a
// sub-sound), or to 4 on an open error -> failed ones are disposed -> disposed instances are
// destroyed by the next Update once their state is 3 or 4. Its weak block outlives it while
// handles hold it; those handles then read as empty.
//
// Threads. Everything here runs on the main thread and checks it (the check logs and traps),
// except CreateSoundInstance with the construction of its instance (clips open sounds on
// the loading thread), FindSubSound, GetSampleClip (the kit's sound callbacks),
// StartRecordingToInstance and handle construction. Reference counts change atomically.
//
// Kit failures are logged as FMOD error reports (FMODErrorReport.h) and the operation goes
// on with what it has.

#include <stdint.h>

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Core/Managers/StreamedResource.h"
#include "Runtime/Core/Managers/TimeSinceStartup.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Core/Utilities/WeakPtr.h"

class SampleClip;             // the sound asset (Runtime/Audio/SampleClip.h)
class SoundChannel;           // a weak handle to one playback (SoundChannel.h)
class SoundChannelInstance;   // one playback
class SoundManager;

// [SECTION] User data
// What a kit sound or channel carries as its user data, so that a callback finds its engine
// object. A receiver trusts user data only when the tag is the CRC-32 of the tag text of
// the type it expects.
uint32_t SoundUserDataTag(const char* tagText);  // CRC-32 of the text

template<class T>
struct SoundUserDataGeneric
{
    uint32_t m_Tag;
    T* m_Owner;
    const char* m_TagText;

    explicit SoundUserDataGeneric(T* owner) : m_Tag(GetTag()), m_Owner(owner), m_TagText(GetUserDataString()) {}

    // One text per type, specialised beside the type.
    static const char* GetUserDataString();
    // Computed once per type, on first use.
    static uint32_t GetTag()
    {
        static const uint32_t s_Tag = SoundUserDataTag(GetUserDataString());
        return s_Tag;
    }
    // The owner of user data of this type; null for other user data.
    static T* OwnerOf(void* userData)
    {
        const SoundUserDataGeneric* data = static_cast<const SoundUserDataGeneric*>(userData);
        return data != nullptr && data->m_Tag == GetTag() ? data->m_Owner : nullptr;
    }
};

// [SECTION] Handles
class SoundHandleAPI;

// A weak, reference-counted handle to a sound instance: one pointer to the instance's
// block, or null. An empty handle, or one whose instance has gone, reads as null.
class SoundHandle
{
public:
    enum LoadState : int32_t
    {
        kLoadStateNone = 0,
        kLoadStateLoadingContainer = 1,  // the opened container's sub-sound is not known yet
        kLoadStateLoadingSound = 2,      // the sound itself is still opening
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };
    // Flags bits.
    enum : uint32_t
    {
        kFlagOneChannelPerInstance = 1u << 1,  // a second playback opens a second instance
    };

    class Instance;
    typedef WeakPtr<Instance>::SharedData SharedData;

    SoundHandle() : m_Data(nullptr) {}
    SoundHandle(const SoundHandle& other);
    // Empty when instance is null.
    explicit SoundHandle(Instance* instance);
    ~SoundHandle();
    void operator=(const SoundHandle& other);
    // Assigns an empty handle.
    void Release();

    // The instance as its public face, or null when empty or gone.
    SoundHandleAPI* operator->() const;
    Instance* GetInstance() const;
    bool IsNull() const { return GetInstance() == nullptr; }
    bool SharesBlockWith(const SoundHandle& other) const { return m_Data == other.m_Data; }

    // Empty when the handle is empty, the instance is gone or its load failed.
    SoundChannel CreateChannel(bool paused);

private:
    SharedData* m_Data;
};

template<>
inline const char* SoundUserDataGeneric<SoundHandle::Instance>::GetUserDataString()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
}

// The public face of an instance.
class SoundHandleAPI
{
public:
    SoundHandle::LoadState GetLoadState() const;

    // [SECTION] Sample data (SoundSampleAccess.cpp)
    // The four queries answer 0 unless the sound is loaded, and after a failed kit call.
    unsigned int GetLengthPCM() const;  // frames
    float GetLengthMS() const;
    int GetNumChannels() const;
    float GetFrequency() const;         // the sound's default rate
    // Interleaved floats to or from the stored PCM (PCM8, PCM16, PCM24 or float), count
    // frames from the frame offset on; a range past the end continues at the start. Streams
    // and every other format are refused with an error naming the clip; a count beyond the
    // sound's length is cut to it with a warning. Floats outside -1..1 saturate to the
    // sample width.
    bool GetData(float* data, unsigned int count, unsigned int offset) const;
    bool SetData(const float* data, unsigned int count, unsigned int offset);

protected:
    SoundHandleAPI() = default;
};

class SoundHandle::Instance : public SoundHandleAPI
{
public:
    // Allocated in the audio label, 16-byte aligned; made only by CreateSoundInstance.
    Instance(soundkit::Mode mode, SampleClip* clip);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Channels made on it; the caller's handle may be re-pointed at a second instance.
    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    void UpdateLoadState();
    void ReleaseIfNotReferenced();
    // An explicit unload: stops every channel, empties every handle, then disposes.
    void Dispose();
    // The owning clip, or null; any thread.
    SampleClip* GetSampleClip() const { return m_Clip.Get(); }
    // The clip's instance ID for log entries (0 when the clip is gone).
    int32_t GetClipInstanceID() const;
    SharedData* GetSharedData() const { return m_WeakData; }

    ListNode<Instance> m_ManagerNode;                  // in one of the manager's lists once integrated
    SoundUserDataGeneric<Instance> m_UserData;
    int32_t m_SubSoundIndex;                           // -1: none
    List<ListNode<SoundChannelInstance>> m_Channels;   // every channel made from it
    soundkit::Sound* m_FSB;                            // the container while its sub-sound is not taken
    soundkit::Sound* m_Sound;                          // the playable sound
    SoundHandle::LoadState m_LoadState;
    soundkit::Mode m_Mode;
    WeakPtr<SampleClip> m_Clip;
    uint32_t m_Flags;
    StreamedResource m_Resource;                       // empty for sounds made from memory or callbacks
    List<ListNode<SoundChannelInstance>> m_PendingChannels;  // waiting for the sound to start them
    bool m_Disposed;
    SharedData* m_WeakData;                            // what handles point to

private:
    // Starts the pending channels of a loaded sound; false when every one of a non-empty
    // list had been stopped.
    bool StartPendingChannels();
    friend class SoundManager;
};

// [SECTION] Manager
class SoundManager
{
public:
    // realTime: the clock of the wait for opens that never finish; null: GetTimeSinceStartup.
    explicit SoundManager(RealTimeFunction realTime = nullptr);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // A handle to a new instance of the resource, or an empty one when the kit refuses it.
    SoundHandle GetHandle(const StreamedResource& resource, int subSoundIndex, soundkit::Mode mode, uint32_t flags,
                          SampleClip* clip);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags,
                                   int subSoundIndex, SoundHandle::LoadState loadState);
    // An instance whose kit sound a clip made itself; empty when there is none.
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip* clip);
    // For clips made from script data: the sound is loaded at once.
    soundkit::Result CreateSoundInternal(const char* nameOrData, soundkit::Mode mode, soundkit::CreateSoundExInfo* exinfo,
                                         SoundHandle& handle, uint32_t flags, SampleClip* clip);

    // Once per frame: channels, then the loading list, then the disposed list.
    void Update();
    void UpdateChannels();
    // Updates until every disposed instance is destroyed.
    void FlushDisposedSounds();
    void DisposeSound(SoundHandle::Instance* instance);

    // Clips whose sound was loaded on demand or whose samples changed.
    void RegisterModifiedClip(SampleClip* clip);
    // Disposes the instances of the clip's resource (path, offset, size) and flushes them.
    void UnloadClip(SampleClip* clip);
    void OnExitPlayMode();
    static void OnExitPlayModeStatic();

    // How long the manager waits for an open that never finishes before releasing it.
    static constexpr double kOpenWaitSeconds = 10.0;

private:
    friend class SoundHandle::Instance;
    friend class SoundChannelInstance;
    void StartDeferredChannels();
    void DestroyStillOpening(List<ListNode<SoundHandle::Instance>>& list);

    List<ListNode<SoundChannelInstance>> m_Channels;   // every live channel, newest first
    List<ListNode<SoundHandle::Instance>> m_Loading;
    List<ListNode<SoundHandle::Instance>> m_Loaded;
    List<ListNode<SoundHandle::Instance>> m_Disposed;
    List<ListNode<SampleClip>> m_RegisteredClips;
    RealTimeFunction m_RealTime;
};

// The sound manager and kit system the sound layer works with: the audio manager installs
// its own here while its sound system runs (the sound layer's tests install theirs); null
// uninstalls.
SoundManager* GetSoundManager();
soundkit::System* GetSoundKitSystem();
void InstallSoundLayer(SoundManager* manager, soundkit::System* system);

// [SECTION] Creation
// Any thread. A new instance (not in any list yet) whose container is the created sound;
// on failure it is destroyed and *out is null. exinfo null: a local one with length and
// fileOffset, suggesting the sound-bank type to blocking opens.
soundkit::Result CreateSoundInstance(SoundHandle::Instance** out, const char* nameOrData, soundkit::Mode mode,
                                     SampleClip* clip, uint32_t length, uint32_t fileOffset,
                                     soundkit::CreateSoundExInfo* exinfo);
// The sub-sound of a container, or null when it has none at that index.
soundkit::Sound* FindSubSound(soundkit::Sound* container, int index);
// Destroys an instance that was never integrated (null is ignored).
void DeleteInstance(SoundHandle::Instance* instance);
// The microphone: the device records into the instance's kit sound. Any thread.
soundkit::Result StartRecordingToInstance(soundkit::System* system, int device, SoundHandle::Instance* instance, bool loop);
