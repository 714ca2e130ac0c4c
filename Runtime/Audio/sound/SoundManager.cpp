#include "Runtime/Audio/sound/SoundManager.h"

#include <string.h>

#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Threads/MainThreadCheck.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace
{
    const char kSoundManagerFile[] = "Runtime/Audio/sound/SoundManager";
    // Between rounds of waiting for disposed sounds that are still opening.
    constexpr double kOpenWaitPauseSeconds = 0.01;

    constinit SoundManager* s_SoundManager = nullptr;
    constinit soundkit::System* s_SoundKitSystem = nullptr;

    typedef List<ListNode<SoundHandle::Instance>> InstanceList;
    typedef ListNode<SoundHandle::Instance> InstanceNode;
    typedef ListNode<SoundChannelInstance> ChannelNode;

    // ErrorString is also the log macro: the kit's function is named in parentheses.
    const char* KitResultText(int result) { return (soundkit::ErrorString)(result); }

    // The warning or error of a kit channel that did not start, naming the clip.
    void LogChannelStartFailure(soundkit::Result result, int32_t clipInstanceID)
    {
        switch (result)
        {
            case soundkit::kErrChannelAlloc:
                WarningStringObject("Ran out of virtual channels. Sound will not be played.", clipInstanceID);
                break;
            case soundkit::kErrNotReady:
                WarningStringObject(Format("Streaming system overload -- deferring playback. FMOD Error: %s", KitResultText(result)).c_str(),
                                    clipInstanceID);
                break;
            default:
                ErrorStringObject(Format("Sound could not be played. FMOD Error: %s", KitResultText(result)).c_str(), clipInstanceID);
                break;
        }
    }

    bool IsSettled(SoundHandle::LoadState state)
    {
        return state == SoundHandle::kLoadStateLoaded || state == SoundHandle::kLoadStateFailed;
    }
}  // namespace

uint32_t SoundUserDataTag(const char* tagText)
{
    return CRC32End(CRC32Update(CRC32Begin(), tagText, strlen(tagText)));
}

// [SECTION] Owner
SoundManager* GetSoundManager()
{
    CheckMainThread("SoundManager *GetSoundManager()");
    return s_SoundManager;
}

soundkit::System* GetSoundKitSystem() { return s_SoundKitSystem; }

void InstallSoundLayer(SoundManager* manager, soundkit::System* system)
{
    s_SoundManager = manager;
    s_SoundKitSystem = system;
}

// [SECTION] Handles
SoundHandle::SoundHandle(const SoundHandle& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->Retain();
}

SoundHandle::SoundHandle(Instance* instance) : m_Data(instance != nullptr ? instance->m_WeakData : nullptr)
{
    if (m_Data != nullptr)
        m_Data->Retain();
}

SoundHandle::~SoundHandle()
{
    // An empty handle may go anywhere (a clip's destructor on the batch-delete thread).
    if (m_Data == nullptr)
        return;
    CheckMainThread("SoundHandle::~SoundHandle()");
    SharedData* data = m_Data;
    Instance* instance = data->GetTarget();
    m_Data = nullptr;
    data->Release();
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

void SoundHandle::operator=(const SoundHandle& other)
{
    CheckMainThread("void SoundHandle::operator=(const SoundHandle &)");
    if (other.m_Data == m_Data)
        return;
    if (other.m_Data != nullptr)
        other.m_Data->Retain();
    SharedData* old = m_Data;
    m_Data = other.m_Data;
    if (old == nullptr)
        return;
    Instance* instance = old->GetTarget();
    old->Release();
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

void SoundHandle::Release()
{
    CheckMainThread("void SoundHandle::Release()");
    *this = SoundHandle();
}

SoundHandleAPI* SoundHandle::operator->() const { return GetInstance(); }

SoundHandle::Instance* SoundHandle::GetInstance() const { return m_Data != nullptr ? m_Data->GetTarget() : nullptr; }

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    CheckMainThread("SoundChannel SoundHandle::CreateChannel(bool)");
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState == kLoadStateFailed)
        return SoundChannel();
    return instance->CreateChannel(*this, paused);
}

SoundHandle::LoadState SoundHandleAPI::GetLoadState() const
{
    CheckMainThread("SoundHandle::LoadState SoundHandleAPI::GetLoadState() const");
    return static_cast<const SoundHandle::Instance*>(this)->m_LoadState;
}

// [SECTION] Instances
SoundHandle::Instance::Instance(soundkit::Mode mode, SampleClip* clip)
    : m_ManagerNode(this),
      m_UserData(this),
      m_SubSoundIndex(-1),
      m_FSB(nullptr),
      m_Sound(nullptr),
      m_LoadState((mode & soundkit::kNonBlocking) != 0 ? kLoadStateLoadingContainer : kLoadStateLoadingSound),
      m_Mode(mode),
      m_Clip(clip != nullptr ? clip->GetWeakPtrAnchor() : nullptr),
      m_Flags(0),
      m_Disposed(false),
      m_WeakData(SharedData::Create(this, kMemAudio))
{
}

SoundHandle::Instance::~Instance()
{
    // An instance that was never integrated dies on the thread that made it.
    if (m_ManagerNode.IsInList())
        CheckMainThread("SoundHandle::Instance::~Instance()");
    while (ChannelNode* node = m_Channels.front())
    {
        SoundChannelInstance* channel = node->GetData();
        if (channel->m_Stopped)
        {
            MORVA_DELETE(channel, kMemAudio);
            continue;
        }
        // Stopping a playing channel deletes it; a waiting one is only marked stopped.
        channel->Stop();
        if (m_Channels.front() == node && !channel->m_Stopped)
        {
            // The kit refused the stop: the channel goes without its END, and the kit
            // channel must not lead back to it.
            if (soundkit::Channel* kitChannel = channel->m_FMODChannel)
                kitChannel->setUserData(nullptr);
            MORVA_DELETE(channel, kMemAudio);
        }
    }
    if (m_WeakData != nullptr)
    {
        m_WeakData->ClearTarget();
        m_WeakData->Release();
        m_WeakData = nullptr;
    }
    if (m_FSB != nullptr)
        FMOD_REPORT_IF_FAILED(kSoundManagerFile, m_FSB->release(), "m_FSB->release()");
    else if (m_Sound != nullptr)
        FMOD_REPORT_IF_FAILED(kSoundManagerFile, m_Sound->release(), "m_Sound->release()");
    m_ManagerNode.RemoveFromList();
    m_Channels.clear();
    m_PendingChannels.clear();
    m_Clip.Reset();
}

int32_t SoundHandle::Instance::GetClipInstanceID() const
{
    const SampleClip* clip = GetSampleClip();
    return clip != nullptr ? clip->GetInstanceID() : 0;
}

void SoundHandle::Instance::UpdateLoadState()
{
    CheckMainThread("void SoundHandle::Instance::UpdateLoadState()");
    soundkit::OpenState state;
    if (m_LoadState == kLoadStateLoadingContainer)
    {
        if (m_FSB == nullptr || m_FSB->getOpenState(&state, nullptr, nullptr, nullptr) != soundkit::kOk)
            return;
        if (state == soundkit::kOpenStateReady)
        {
            m_Sound = FindSubSound(m_FSB, m_SubSoundIndex);
            if (m_Sound != nullptr)
            {
                m_LoadState = kLoadStateLoadingSound;
            }
            else
            {
                m_Sound = m_FSB;
                m_FSB = nullptr;
                m_LoadState = kLoadStateLoaded;
            }
        }
        else if (state == soundkit::kOpenStateError)
        {
            m_LoadState = kLoadStateFailed;
        }
    }
    else if (m_LoadState == kLoadStateLoadingSound)
    {
        if (m_Sound == nullptr || m_Sound->getOpenState(&state, nullptr, nullptr, nullptr) != soundkit::kOk)
            return;
        if (state == soundkit::kOpenStateReady)
        {
            FMOD_REPORT_IF_FAILED(kSoundManagerFile, m_Sound->setUserData(&m_UserData), "m_Sound->setUserData(&m_UserData)");
            m_LoadState = kLoadStateLoaded;
        }
        else if (state == soundkit::kOpenStateError)
        {
            m_LoadState = kLoadStateFailed;
        }
    }
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    CheckMainThread("void SoundHandle::Instance::ReleaseIfNotReferenced()");
    // Only the instance's own reference is left. A sound still opening stays until it is
    // unloaded with its clip or the manager goes.
    if (m_WeakData == nullptr || m_WeakData->GetRefCount() != 1 || !IsSettled(m_LoadState))
        return;
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

void SoundHandle::Instance::Dispose()
{
    CheckMainThread("void SoundHandle::Instance::Dispose()");
    // Holds itself, so that the channels' ends do not dispose it on the way.
    SoundHandle self(this);
    for (ChannelNode* node = m_Channels.front(); node != nullptr;)
    {
        ChannelNode* next = m_Channels.next(*node);
        node->GetData()->Stop();
        node = next;
    }
    if (m_WeakData != nullptr)
    {
        m_WeakData->ClearTarget();
        m_WeakData->Release();
        m_WeakData = nullptr;
    }
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    CheckMainThread("SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle &, bool)");
    if (m_LoadState == kLoadStateFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorString("Error: Trying to play disposed sound!\n");
        return SoundChannel();
    }
    SoundManager* manager = GetSoundManager();
    if ((m_Flags & kFlagOneChannelPerInstance) != 0 && !m_Channels.empty())
    {
        // Streams play once per instance: a second playback opens the resource again.
        if (manager == nullptr)
            return SoundChannel();
        SoundHandle second = manager->GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_Flags, GetSampleClip());
        Instance* other = second.GetInstance();
        if (other == nullptr)
            return SoundChannel();
        if (other->m_LoadState == kLoadStateFailed)
        {
            manager->DisposeSound(other);
            return SoundChannel();
        }
        // The new instance has no channel yet: it plays at once when loaded, else it waits.
        handle = second;
        return other->CreateChannel(handle, paused);
    }

    SoundChannel result = SoundChannel::Create(handle, paused);
    SoundChannelInstance* channel = result.operator->();
    if (m_LoadState != kLoadStateLoaded)
    {
        // Starts in the update that sees the load finish.
        m_PendingChannels.push_front(channel->m_SoundPendingNode);
        m_Channels.push_front(channel->m_SoundChannelsNode);
        return result;
    }

    soundkit::System* system = GetSoundKitSystem();
    soundkit::Channel* kitChannel = nullptr;
    // The kit channel starts paused; the channel applies its own pause state.
    const soundkit::Result started =
        system != nullptr ? system->playSound(soundkit::kChannelFree, m_Sound, true, &kitChannel) : soundkit::kErrUninitialized;
    if (started == soundkit::kOk && kitChannel != nullptr)
    {
        m_Channels.push_front(channel->m_SoundChannelsNode);
        channel->SetFMODChannel(kitChannel);
        return result;
    }
    LogChannelStartFailure(started, GetClipInstanceID());
    if (started == soundkit::kErrNotReady)
    {
        m_PendingChannels.push_front(channel->m_SoundPendingNode);
        m_Channels.push_front(channel->m_SoundChannelsNode);
        return result;
    }
    MORVA_DELETE(channel, kMemAudio);
    return SoundChannel();
}

bool SoundHandle::Instance::StartPendingChannels()
{
    soundkit::System* system = GetSoundKitSystem();
    const bool hadPending = !m_PendingChannels.empty();
    bool allStopped = true;
    for (ChannelNode* node = m_PendingChannels.front(); node != nullptr;)
    {
        ChannelNode* next = m_PendingChannels.next(*node);
        SoundChannelInstance* channel = node->GetData();
        if (channel->m_Stopped)
        {
            node->RemoveFromList();
            node = next;
            continue;
        }
        allStopped = false;
        soundkit::Channel* kitChannel = nullptr;
        const soundkit::Result started =
            system != nullptr ? system->playSound(soundkit::kChannelFree, m_Sound, true, &kitChannel) : soundkit::kErrUninitialized;
        if (started == soundkit::kOk && kitChannel != nullptr)
        {
            channel->SetFMODChannel(kitChannel);
            node->RemoveFromList();
        }
        else
        {
            LogChannelStartFailure(started, GetClipInstanceID());
        }
        node = next;
    }
    return !(hadPending && allStopped);
}

// [SECTION] Manager
SoundManager::SoundManager(RealTimeFunction realTime) : m_RealTime(realTime != nullptr ? realTime : &GetTimeSinceStartup)
{
    CheckMainThread("SoundManager::SoundManager()");
    GetEngineCallbacks().exitPlayMode.Register(&SoundManager::OnExitPlayModeStatic);
}

SoundManager::~SoundManager()
{
    CheckMainThread("SoundManager::~SoundManager()");
    GetEngineCallbacks().exitPlayMode.Unregister(&SoundManager::OnExitPlayModeStatic);
    soundkit::System* system = GetSoundKitSystem();
    const double start = m_RealTime();
    while (!m_Loading.empty())
    {
        Update();
        if (system != nullptr)
            system->update();
        if (m_Loading.empty())
            break;
        if (m_RealTime() - start >= kOpenWaitSeconds)
        {
            DestroyStillOpening(m_Loading);
            break;
        }
        Thread::Sleep(kOpenWaitPauseSeconds);
    }
    for (InstanceNode* node = m_Loaded.front(); node != nullptr;)
    {
        InstanceNode* next = m_Loaded.next(*node);
        DisposeSound(node->GetData());
        node = next;
    }
    FlushDisposedSounds();
    m_Channels.clear();
    m_Loading.clear();
    m_Loaded.clear();
    m_Disposed.clear();
    m_RegisteredClips.clear();
}

void SoundManager::DestroyStillOpening(InstanceList& list)
{
    while (InstanceNode* node = list.front())
    {
        SoundHandle::Instance* instance = node->GetData();
        if (!IsSettled(instance->m_LoadState))
            ErrorStringObject("Sound still opening after 10 s; releasing it", instance->GetClipInstanceID());
        instance->m_Disposed = true;
        MORVA_DELETE(instance, kMemAudio);
    }
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subSoundIndex, soundkit::Mode mode, uint32_t flags,
                                    SampleClip* clip)
{
    CheckMainThread("SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, SampleClip *)");
    SoundHandle::Instance* instance = nullptr;
    if (CreateSoundInstance(&instance, resource.m_Source.c_str(), mode, clip, (uint32_t)resource.m_Size,
                            (uint32_t)resource.m_Offset, nullptr) != soundkit::kOk)
        return SoundHandle();
    return IntegrateFMODSound(instance, resource, flags, subSoundIndex, SoundHandle::kLoadStateLoadingContainer);
}

SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags,
                                             int subSoundIndex, SoundHandle::LoadState loadState)
{
    CheckMainThread("SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance *, const StreamedResource &, UInt32, "
                    "int, SoundHandle::LoadState)");
    if (instance == nullptr)
        return SoundHandle();
    if (loadState == SoundHandle::kLoadStateLoadingContainer && (instance->m_Mode & soundkit::kNonBlocking) == 0)
    {
        // A blocking open is complete: take the sub-sound now.
        instance->m_Sound = FindSubSound(instance->m_FSB, subSoundIndex);
        if (instance->m_Sound == nullptr)
        {
            instance->m_Sound = instance->m_FSB;
            instance->m_FSB = nullptr;
        }
        loadState = SoundHandle::kLoadStateLoaded;
    }
    instance->m_Flags = flags;
    instance->m_SubSoundIndex = subSoundIndex;
    instance->m_LoadState = loadState;
    instance->m_Resource = resource;
    if (instance->m_Sound != nullptr)
        FMOD_REPORT_IF_FAILED(kSoundManagerFile, instance->m_Sound->setUserData(&instance->m_UserData),
                              "instance->m_Sound->setUserData(&instance->m_UserData)");
    if (loadState == SoundHandle::kLoadStateLoaded)
        m_Loaded.push_front(instance->m_ManagerNode);
    else
        m_Loading.push_front(instance->m_ManagerNode);

    // Decoders of this format put an encoder delay before the first frame: the loop skips it.
    soundkit::Sound* sound = instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
    const SampleClip* clip = instance->GetSampleClip();
    if (sound != nullptr && clip != nullptr && clip->GetCompressionFormat() == SampleClip::kCompressionWithEncoderDelay)
    {
        const float frames = clip->m_Length * (float)clip->m_Frequency + (float)SampleClip::kEncoderDelayFrames;
        const unsigned int end = frames > 0.0f ? (unsigned int)frames : 0u;
        sound->setLoopPoints(SampleClip::kEncoderDelayFrames, soundkit::kTimeUnitPcm, end, soundkit::kTimeUnitPcm);
    }
    return SoundHandle(instance);
}

SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip*)
{
    CheckMainThread("SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance *, UInt32, SampleClip *)");
    // The instance was made for its clip when the clip created the sound.
    if (instance == nullptr || (instance->m_FSB == nullptr && instance->m_Sound == nullptr))
        return SoundHandle();
    if (instance->m_FSB == nullptr)
        instance->m_FSB = instance->m_Sound;
    instance->m_Sound = nullptr;
    return IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateLoadingContainer);
}

soundkit::Result SoundManager::CreateSoundInternal(const char* nameOrData, soundkit::Mode mode, soundkit::CreateSoundExInfo* exinfo,
                                                   SoundHandle& handle, uint32_t flags, SampleClip* clip)
{
    CheckMainThread("FMOD_RESULT SoundManager::CreateSoundInternal(const char *, FMOD_MODE, FMOD_CREATESOUNDEXINFO *, "
                    "SoundHandle &, UInt32, SampleClip *)");
    SoundHandle::Instance* instance = nullptr;
    const soundkit::Result result = CreateSoundInstance(&instance, nameOrData, mode, clip, 0, 0, exinfo);
    if (result != soundkit::kOk)
    {
        handle.Release();
        return result;
    }
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    handle = IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateLoaded);
    return soundkit::kOk;
}

void SoundManager::Update()
{
    CheckMainThread("void SoundManager::Update()");
    UpdateChannels();
    // Before the loading list, so that a sound loaded in this update is tried once.
    StartDeferredChannels();
    for (InstanceNode* node = m_Loading.front(); node != nullptr;)
    {
        InstanceNode* next = m_Loading.next(*node);
        SoundHandle::Instance* instance = node->GetData();
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded)
        {
            // Nobody waits for a sound whose every waiting channel was stopped.
            if (instance->StartPendingChannels())
                m_Loaded.push_front(instance->m_ManagerNode);
            else
                DisposeSound(instance);
        }
        else if (instance->m_LoadState == SoundHandle::kLoadStateFailed)
        {
            DisposeSound(instance);
        }
        node = next;
    }
    // A disposed sound still finishes opening before it is released.
    for (InstanceNode* node = m_Disposed.front(); node != nullptr;)
    {
        InstanceNode* next = m_Disposed.next(*node);
        SoundHandle::Instance* instance = node->GetData();
        if (IsSettled(instance->m_LoadState))
            MORVA_DELETE(instance, kMemAudio);
        else
            instance->UpdateLoadState();
        node = next;
    }
}

void SoundManager::StartDeferredChannels()
{
    // Channels the kit refused as not ready on a sound that had loaded.
    for (InstanceNode* node = m_Loaded.front(); node != nullptr; node = m_Loaded.next(*node))
    {
        SoundHandle::Instance* instance = node->GetData();
        if (!instance->m_PendingChannels.empty())
            instance->StartPendingChannels();
    }
}

void SoundManager::UpdateChannels()
{
    CheckMainThread("void SoundManager::UpdateChannels()");
    for (ChannelNode* node = m_Channels.front(); node != nullptr;)
    {
        ChannelNode* next = m_Channels.next(*node);
        node->GetData()->Update();
        node = next;
    }
}

void SoundManager::FlushDisposedSounds()
{
    CheckMainThread("void SoundManager::FlushDisposedSounds()");
    if (m_Disposed.empty())
        return;
    soundkit::System* system = GetSoundKitSystem();
    const double start = m_RealTime();
    for (;;)
    {
        Update();
        if (system != nullptr)
            system->update();
        if (m_Disposed.empty())
            return;
        if (m_RealTime() - start >= kOpenWaitSeconds)
        {
            DestroyStillOpening(m_Disposed);
            return;
        }
        Thread::Sleep(kOpenWaitPauseSeconds);
    }
}

void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    CheckMainThread("void SoundManager::DisposeSound(SoundHandle::Instance *)");
    if (instance == nullptr || instance->m_Disposed)
        return;
    m_Disposed.push_front(instance->m_ManagerNode);
    instance->m_Disposed = true;
}

void SoundManager::RegisterModifiedClip(SampleClip* clip)
{
    CheckMainThread("void SoundManager::RegisterModifiedClip(SampleClip *)");
    if (clip != nullptr)
        m_RegisteredClips.push_front(clip->m_ModifiedClipNode);
}

void SoundManager::UnloadClip(SampleClip* clip)
{
    CheckMainThread("void SoundManager::UnloadClip(SampleClip *)");
    if (clip == nullptr)
        return;
    const StreamedResource& resource = clip->GetResource();
    // Sounds made from memory all have the empty resource: of those only the clip's own go.
    const bool byClip = resource.m_Source.empty() && resource.m_Offset == 0 && resource.m_Size == 0;
    InstanceList* lists[] = {&m_Loading, &m_Loaded};
    for (InstanceList* list : lists)
    {
        for (InstanceNode* node = list->front(); node != nullptr;)
        {
            InstanceNode* next = list->next(*node);
            SoundHandle::Instance* instance = node->GetData();
            if (instance->m_Resource == resource && (!byClip || instance->GetSampleClip() == clip))
                instance->Dispose();
            node = next;
        }
    }
    FlushDisposedSounds();
    clip->m_ModifiedClipNode.RemoveFromList();
}

void SoundManager::OnExitPlayMode()
{
    CheckMainThread("void SoundManager::OnExitPlayMode()");
    for (ListNode<SampleClip>* node = m_RegisteredClips.front(); node != nullptr;)
    {
        ListNode<SampleClip>* next = m_RegisteredClips.next(*node);
        SampleClip* clip = node->GetData();
        if (clip->m_PreloadAudioData)
            clip->RevertModified();
        else
            clip->UnloadAfterPlayMode();
        node = next;
    }
}

void SoundManager::OnExitPlayModeStatic()
{
    if (SoundManager* manager = GetSoundManager())
        manager->OnExitPlayMode();
}

// [SECTION] Creation
soundkit::Result CreateSoundInstance(SoundHandle::Instance** out, const char* nameOrData, soundkit::Mode mode, SampleClip* clip,
                                     uint32_t length, uint32_t fileOffset, soundkit::CreateSoundExInfo* exinfo)
{
    if (out == nullptr)
        return soundkit::kErrInvalidParam;
    *out = nullptr;
    soundkit::CreateSoundExInfo local;
    const bool useLocal = exinfo == nullptr;
    if (useLocal)
    {
        memset(&local, 0, sizeof(local));
        local.cbsize = (int)sizeof(local);
        local.length = length;
        local.fileoffset = fileOffset;
        // Blocking opens try the sound-bank type first.
        if ((mode & soundkit::kNonBlocking) == 0)
            local.suggestedsoundtype = soundkit::kSoundTypeFsb;
        exinfo = &local;
    }
    SoundHandle::Instance* instance = MORVA_NEW_ALIGNED(SoundHandle::Instance, kMemAudio, 16)(mode, clip);
    exinfo->userdata = &instance->m_UserData;

    soundkit::System* system = GetSoundKitSystem();
    soundkit::Sound* sound = nullptr;
    soundkit::Result result = soundkit::kErrUninitialized;
    if (system != nullptr)
    {
        result = system->createSound(nameOrData, mode, exinfo, &sound);
        if (result == soundkit::kErrFormat)
        {
            if (useLocal)
                local.suggestedsoundtype = soundkit::kSoundTypeUnknown;
            result = system->createSound(nameOrData, mode, exinfo, &sound);
        }
    }
    if (result != soundkit::kOk)
    {
        // Data in memory is no text to print, nor is what a sound's own file callbacks take
        // for a name.
        const bool isText = nameOrData != nullptr && (mode & (soundkit::kOpenMemory | soundkit::kOpenUser)) == 0 &&
                            exinfo->useropen == nullptr;
        ErrorString(Format("Error: Cannot create FMOD::Sound instance for resource %s, (%s)", isText ? nameOrData : "",
                           KitResultText(result))
                        .c_str());
        MORVA_DELETE(instance, kMemAudio);
        return result;
    }
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    *out = instance;
    return soundkit::kOk;
}

soundkit::Sound* FindSubSound(soundkit::Sound* container, int index)
{
    if (container == nullptr)
        return nullptr;
    int numSubSounds = 0;
    FMOD_REPORT_IF_FAILED(kSoundManagerFile, container->getNumSubSounds(&numSubSounds), "sound->getNumSubSounds(&numSubSounds)");
    if (numSubSounds <= 0)
        return nullptr;
    soundkit::Sound* subSound = nullptr;
    if (container->getSubSound(index, &subSound) != soundkit::kOk)
        return nullptr;
    return subSound;
}

void DeleteInstance(SoundHandle::Instance* instance)
{
    CheckMainThread("void DeleteInstance(SoundHandle::Instance *)");
    if (instance != nullptr)
        MORVA_DELETE(instance, kMemAudio);
}

soundkit::Result StartRecordingToInstance(soundkit::System* system, int device, SoundHandle::Instance* instance, bool loop)
{
    if (system == nullptr || instance == nullptr)
        return soundkit::kErrInvalidParam;
    return system->recordStart(device, instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound, loop);
}
