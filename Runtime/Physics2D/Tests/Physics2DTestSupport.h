#pragma once
// Test support for the 2D physics world: a fixture with the settings in their slot, a time
// manager on a test clock, the world playing, game objects with rigid bodies and colliders
// (destroyed at the end of each test), shapes on their bodies, fixed steps and the journal
// of 2D messages.

#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DMessageRecorder.h"

namespace physics2dtest
{
    inline double& TestClock()
    {
        static double s_Clock = 0.0;
        return s_Clock;
    }
    inline double ReadTestClock() { return TestClock(); }

    class Physics2DFixture : public ::testing::Test
    {
    protected:
        static constexpr float kFixedStep = 0.02f;

        void SetUp() override
        {
            ASSERT_NE(nullptr, GetPhysics2DManager()) << "the test main starts the module";
            ASSERT_NE(nullptr, Physics2DState::Get()) << "the settings class made the world";
            m_Settings = static_cast<Physics2DSettings*>(
                Object::CreateInstanceOfType(TypeOf<Physics2DSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Settings->Reset();
            m_Settings->AwakeAfterLoad(0);
            SetGameManager(kPhysics2DSettingsSlot, m_Settings);

            TimeManager::SetRealTimeFunction(&ReadTestClock);
            TestClock() = 0.0;
            m_Time = static_cast<TimeManager*>(
                Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Time->Reset();
            m_Time->ResetClocks(true);
            SetGameManager(kTimeManagerSlot, m_Time);
            m_WasPlaying = g_IsWorldPlayingThisFrame;
            g_IsWorldPlayingThisFrame = true;
            Journal2D().clear();
            SetRecorderAction(nullptr);
        }

        void TearDown() override
        {
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    DestroyObjectImmediate(object);
            m_Objects.clear();
            Journal2D().clear();
            SetRecorderAction(nullptr);
            g_IsWorldPlayingThisFrame = m_WasPlaying;
            SetGameManager(kTimeManagerSlot, nullptr);
            DestroyObjectImmediate(m_Time);
            TimeManager::SetRealTimeFunction(nullptr);
            SetGameManager(kPhysics2DSettingsSlot, nullptr);
            DestroyObjectImmediate(m_Settings);
            // The next test starts with an empty world at the usual gravity.
            Physics2DState::ResetWorldIfEmpty(0);
            World().SetGravity(b2Vec2(0.0f, -9.81f));
        }

        b2World& World() { return *Physics2DState::Get()->GetWorld(); }
        Physics2DManager& Manager() { return *GetPhysics2DManager(); }

        // A game object at a world position (under a parent when given), destroyed after the test.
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

        Rigidbody2D* MakeBody(const char* name, Vector3f position = Vector3f(0.0f, 0.0f, 0.0f), GameObject* parent = nullptr)
        {
            GameObject* go = MakeObject(name, position, parent);
            return static_cast<Rigidbody2D*>(AddComponent(*go, TypeOf<Rigidbody2D>()));
        }

        template<class T>
        T* AddCollider(GameObject* go)
        {
            return static_cast<T*>(AddComponent(*go, TypeOf<T>()));
        }

        Physics2DMessageRecorder* AddRecorder(GameObject* go)
        {
            return static_cast<Physics2DMessageRecorder*>(AddComponent(*go, TypeOf<Physics2DMessageRecorder>()));
        }

        // The vertices of a polygon shape in body space, counter-clockwise.
        static std::vector<b2Vec2> PolygonVertices(const PhysicsShape2D& shape)
        {
            const b2PolygonShape& polygon = *static_cast<const b2PolygonShape*>(shape.GetPrimaryFixture()->GetShape());
            return std::vector<b2Vec2>(polygon.m_vertices, polygon.m_vertices + polygon.m_count);
        }
        static float ShapeRadius(const PhysicsShape2D& shape) { return shape.GetPrimaryFixture()->GetShape()->m_radius; }
        // Body-space bounds of every vertex of a polygon shape.
        static b2AABB PolygonBounds(const PhysicsShape2D& shape)
        {
            b2AABB box;
            box.lowerBound = b2Vec2(INFINITY, INFINITY);
            box.upperBound = b2Vec2(-INFINITY, -INFINITY);
            for (const b2Vec2& v : PolygonVertices(shape))
            {
                box.lowerBound = b2Min(box.lowerBound, v);
                box.upperBound = b2Max(box.upperBound, v);
            }
            return box;
        }

        // A box of half size h on the body, at a density, as a collider would add it.
        PhysicsShape2D* AddBox(Rigidbody2D& body, float h, float density, bool sensor = false, b2Vec2 center = b2Vec2(0.0f, 0.0f))
        {
            PhysicsShapeDef2D def;
            def.density = density;
            def.isSensor = sensor;
            const b2Vec2 points[] = {center + b2Vec2(-h, -h), center + b2Vec2(h, -h), center + b2Vec2(h, h), center + b2Vec2(-h, h)};
            PhysicsShape2D* shape = CreatePolygonShape2D(*body.GetBody(), points, 4, 0.0f, def);
            body.RecalculateMass();
            return shape;
        }

        // One fixed step of the world, the fixed clock advanced as the player loop does.
        void Step(int count = 1)
        {
            for (int i = 0; i < count; ++i)
                Manager().Simulate();
        }

        Vector3f PositionOf(Rigidbody2D& body) { return body.GetTransformPtr()->GetPosition(); }

        Physics2DSettings* m_Settings = nullptr;
        TimeManager* m_Time = nullptr;
        std::vector<InstanceID> m_Objects;
        bool m_WasPlaying = false;
    };

    inline float Degrees(float radians) { return radians * 57.29578f; }
}
