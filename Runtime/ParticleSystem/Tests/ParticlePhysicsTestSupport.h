/*
 * Gives each test a 3D physics manager and 2D settings made for it alone, and puts the earlier
 * occupants of both slots back afterwards. SetUp remembers what a slot held before it installs the
 * new object, and TearDown needs those pointers to undo the swap. A derived test calls the two box
 * helpers from its body, once the slots are filled, to place colliders in the scene.
 */
#pragma once
// Test support of the modules that ask the physics: the particle fixture with a 3D physics
// manager and 2D physics settings of its own in their slots, and 3D and 2D box colliders on
// game objects of their own.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include "Runtime/Core/Startup/IRaycast.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace particletest
{
    class ParticlePhysicsFixture : public ParticleFixture
    {
    protected:
        void SetUp() override
        {
            ParticleFixture::SetUp();
            ASSERT_NE(nullptr, GetIRaycast()) << "the 3D physics module is linked";
            // Read before the slot is overwritten. It is null when the slot was empty, and null is
            // then what TearDown puts back.
            m_PreviousPhysics = GetGameManagerIfExists(kPhysicsManagerSlot);
            m_Physics = static_cast<PhysicsManager*>(
                Object::CreateInstanceOfType(TypeOf<PhysicsManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            SetGameManager(kPhysicsManagerSlot, m_Physics);
            m_Physics->AwakeAfterLoad(4);
            ASSERT_NE(nullptr, GetPhysics2DManager()) << "the test main starts the 2D module";
            m_PreviousSettings2D = GetGameManagerIfExists(kPhysics2DSettingsSlot);
            m_Settings2D = static_cast<Physics2DSettings*>(
                Object::CreateInstanceOfType(TypeOf<Physics2DSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            // No stored data is read into these settings, so Reset runs before the awake call, and
            // the slot receives them only after both.
            m_Settings2D->Reset();
            m_Settings2D->AwakeAfterLoad(0);
            SetGameManager(kPhysics2DSettingsSlot, m_Settings2D);
        }
        void TearDown() override
        {
            // The base goes first, while both slots still hold the managers the test ran with.
            ParticleFixture::TearDown();
            DeleteObjectInternal(m_Physics);
            SetGameManager(kPhysicsManagerSlot, m_PreviousPhysics);
            DeleteObjectInternal(m_Settings2D);
            SetGameManager(kPhysics2DSettingsSlot, m_PreviousSettings2D);
        }
        BoxCollider* Box(const char* name, const Vector3f& position, const Vector3f& size)
        {
            GameObject* go = MakeObject(name, position);
            BoxCollider* box = static_cast<BoxCollider*>(AddComponent(*go, TypeOf<BoxCollider>()));
            box->SetSize(size);
            return box;
        }
        BoxCollider2D* Box2D(const char* name, const Vector3f& position, const Vector2f& size)
        {
            GameObject* go = MakeObject(name, position);
            BoxCollider2D* box = static_cast<BoxCollider2D*>(AddComponent(*go, TypeOf<BoxCollider2D>()));
            box->SetSize(size);
            return box;
        }

    private:
        // The two previous managers are only borrowed and never deleted here, unlike m_Physics and
        // m_Settings2D, which SetUp creates and TearDown deletes.
        GameManager* m_PreviousPhysics = nullptr;
        PhysicsManager* m_Physics = nullptr;
        GameManager* m_PreviousSettings2D = nullptr;
        Physics2DSettings* m_Settings2D = nullptr;
    };
}
