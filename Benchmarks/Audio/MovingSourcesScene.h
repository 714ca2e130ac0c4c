#pragma once
// A scene of 32 looping 3D audio sources circling a listener, on an audio manager whose kit
// mixes only when asked, with a time manager of nominal 0.02 s frames: the audio frame's
// benchmark and the allocation scenario of the audio tests play it. The object model must
// be started and the calling thread be the main thread.

#include <math.h>

#include <vector>

#include "Platform/SoundKit/SoundKitTest.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace audioscene
{
constexpr int kSources = 32;
constexpr int kRate = 48000;
constexpr int kClipFrames = 4800;

// Source i's position at frame n: a circle of its own radius around the listener.
inline Vector3f SourcePosition(int i, int64_t frame)
{
    const float angle = 0.05f * (float)frame + (float)i;
    const float radius = 2.0f + (float)i;
    return Vector3f(radius * cosf(angle), 0.5f * (float)(i % 4), radius * sinf(angle));
}

inline float SourcePitch(int i)
{
    return 1.0f + 0.01f * (float)i;
}

// A 440 Hz tone of kClipFrames frames at kRate.
inline std::vector<float> Tone()
{
    std::vector<float> samples(kClipFrames);
    for (int k = 0; k < kClipFrames; ++k)
        samples[(size_t)k] = 0.25f * sinf(2.0f * 3.14159265f * 440.0f * (float)k / (float)kRate);
    return samples;
}

class MovingSourcesScene
{
public:
    MovingSourcesScene()
    {
        soundkit::Test_RenderOnCallingThread(true);
        m_Audio = CreateManager<AudioManager>(kAudioManagerSlot);
        m_Audio->AwakeAfterLoad(0);
        m_Time = CreateManager<TimeManager>(kTimeManagerSlot);
        m_Time->ResetClocks(true);
        if (m_Audio->GetFMODSystem() == nullptr)
            return;
        m_Clip = AudioClip::Construct();
        m_Clip->InitFromScript("loop", kClipFrames, 1, kRate, false);
        const std::vector<float> tone = Tone();
        m_Clip->SetSamples(tone.data(), kClipFrames, 0);
        GameObject* listener = CreateGameObjectWithComponents("listener", "Transform", nullptr);
        AddComponent(*listener, ::TypeOf<AudioListener>());
        m_Objects.push_back(listener);
        for (int i = 0; i < kSources; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("source", "Transform", nullptr);
            m_Objects.push_back(go);
            go->QueryTransform()->SetPosition(SourcePosition(i, 0));
            m_Transforms.push_back(go->QueryTransform());
            AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, ::TypeOf<AudioSource>()));
            source->SetAudioClip(m_Clip);
            source->m_PanLevelCustomCurve.GetKey(0).value = 1.0f;
            source->m_PanLevelCustomCurve.InvalidateCache();
            source->SetLoop(true);
            source->SetVolume(0.5f);
            source->SetPitch(SourcePitch(i));
            source->Play(0.0);
            m_Sources.push_back(source);
        }
        Update();
    }
    ~MovingSourcesScene()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectImmediate(*it);
        if (m_Clip != nullptr)
            DestroyObjectImmediate(m_Clip);
        SetGameManager(kTimeManagerSlot, nullptr);
        DestroyObjectImmediate(m_Time);
        DestroyObjectImmediate(m_Audio);
        soundkit::Test_RenderOnCallingThread(false);
    }
    MovingSourcesScene(const MovingSourcesScene&) = delete;
    MovingSourcesScene& operator=(const MovingSourcesScene&) = delete;

    bool IsPlaying() const { return m_Audio->GetFMODSystem() != nullptr && m_Clip != nullptr; }
    // The sources move to their places of the next frame.
    void Move()
    {
        ++m_Frame;
        for (int i = 0; i < kSources; ++i)
            m_Transforms[(size_t)i]->SetPosition(SourcePosition(i, m_Frame));
    }
    // The audio module's frame: the manager's update, then the sound layer's.
    void Update()
    {
        m_Audio->Update();
        GetSoundManager()->Update();
    }
    const std::vector<AudioSource*>& Sources() const { return m_Sources; }

private:
    template<class T>
    static T* CreateManager(int slot)
    {
        T* manager =
            static_cast<T*>(Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        SetGameManager(slot, manager);
        return manager;
    }

    AudioManager* m_Audio = nullptr;
    TimeManager* m_Time = nullptr;
    AudioClip* m_Clip = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Transform*> m_Transforms;
    std::vector<AudioSource*> m_Sources;
    int64_t m_Frame = 0;
};
}  // namespace audioscene
