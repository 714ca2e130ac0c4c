#pragma once
// Test support for the particle system: a fixture with a time manager on a test clock in its
// slot, the world playing, game objects with particle systems (stopped and unlisted, on a
// fixed seed; destroyed at the end of each test), frames of the two player-loop phases, and
// a log capture.

#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace particletest
{
    inline double& TestClock()
    {
        static double s_Clock = 0.0;
        return s_Clock;
    }
    inline double ReadTestClock() { return TestClock(); }

    class ParticleFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE(nullptr, GetParticleSystemManagerPtr()) << "the class hooks made the manager";
            TimeManager::SetRealTimeFunction(&ReadTestClock);
            TestClock() = 0.0;
            m_Time = static_cast<TimeManager*>(
                Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Time->Reset();
            m_Time->ResetClocks(true);
            SetGameManager(kTimeManagerSlot, m_Time);
            // Past the clock's nominal first frames: from here a frame's delta is the clock's.
            for (int i = 0; i < 2; ++i)
            {
                TestClock() += 0.02;
                m_Time->Update();
            }
            m_WasPlaying = g_IsWorldPlayingThisFrame;
            g_IsWorldPlayingThisFrame = true;
        }

        void TearDown() override
        {
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    DestroyObjectImmediate(object);
            m_Objects.clear();
            EXPECT_TRUE(GetParticleSystemManager().GetActiveSystems().empty()) << "a destroyed system left the list";
            g_IsWorldPlayingThisFrame = m_WasPlaying;
            SetGameManager(kTimeManagerSlot, nullptr);
            DestroyObjectImmediate(m_Time);
            TimeManager::SetRealTimeFunction(nullptr);
        }

        GameObject* MakeObject(const char* name, Vector3f position = Vector3f(0.0f, 0.0f, 0.0f), GameObject* parent = nullptr)
        {
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_Objects.push_back(go->GetInstanceID());
            Transform* transform = go->QueryComponent<Transform>();
            if (parent != nullptr)
                transform->SetParent(parent->QueryComponent<Transform>(), true);
            transform->SetPosition(position);
            return go;
        }

        // A stopped, unlisted system on a fixed seed: the rest of its settings are the defaults.
        ParticleSystem* MakeSystem(const char* name, Vector3f position = Vector3f(0.0f, 0.0f, 0.0f),
                                   GameObject* parent = nullptr)
        {
            GameObject* go = MakeObject(name, position, parent);
            ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*go, TypeOf<ParticleSystem>()));
            system->Stop(false);
            system->RemoveFromManager();
            system->GetReadOnlyState().autoRandomSeed = false;
            system->GetReadOnlyState().randomSeed = 1234u;
            return system;
        }

        // The clock moves by dt and the time manager takes the frame.
        void Tick(double dt)
        {
            TestClock() += dt;
            m_Time->Update();
        }

        // One frame of the particle phases.
        void Frame(double dt = 1.0 / 60.0)
        {
            Tick(dt);
            ParticleSystem::BeginUpdateAll();
            ParticleSystem::EndUpdateAll();
        }

        // The frame clock moves on by seconds without particle frames.
        void Advance(double seconds)
        {
            const double target = m_Time->GetTime() + seconds;
            while (m_Time->GetTime() < target - 1e-9)
                Tick(fmin(0.25, target - m_Time->GetTime()));
        }

        // Appends one particle by hand: white, size 1, the given place, velocity and lifetime.
        static size_t AddParticle(ParticleSystem& system, Vector3f position, Vector3f velocity, float lifetime,
                                  float agePercent = 0.0f)
        {
            ParticleSystemParticles& p = system.GetParticles();
            const size_t i = p.GetParticleCount();
            p.Resize(i + 1);
            for (int axis = 0; axis < 3; ++axis)
            {
                p.position[axis][i] = position[axis];
                p.velocity[axis][i] = velocity[axis];
                p.animatedVelocity[axis][i] = 0.0f;
            }
            p.size[0][i] = 1.0f;
            p.rotation[2][i] = 0.0f;
            p.color[i] = ColorRGBA32(255, 255, 255, 255);
            p.randomSeed[i] = 7u + (uint32_t)i;
            p.agePercent[i] = agePercent;
            p.invStartLifetime[i] = 1.0f / lifetime;
            return i;
        }

        static Vector3f PositionOf(const ParticleSystem& system, size_t i)
        {
            const ParticleSystemParticles& p = const_cast<ParticleSystem&>(system).GetParticles();
            return Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]);
        }

        bool IsListed(const ParticleSystem& system)
        {
            for (ParticleSystem* listed : GetParticleSystemManager().GetActiveSystems())
                if (listed == &system)
                    return true;
            return false;
        }

        TimeManager* m_Time = nullptr;
        std::vector<InstanceID> m_Objects;
        bool m_WasPlaying = false;
    };

    // The names of a value's stored fields, in order.
    template<class T>
    std::vector<std::string> StoredFieldNames(T& value)
    {
        TypeTree tree;
        GenerateTypeTree(value, "Base", tree);
        std::vector<std::string> names;
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            names.push_back(child.GetName());
        return names;
    }

    using serializetest::LogCapture;
}
