#pragma once
// Test support of the modules that ask the physics: the particle fixture with a 3D physics
// manager of its own in its slot and box colliders on game objects of their own.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include "Runtime/Core/Startup/IRaycast.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"

namespace particletest
{
    class ParticlePhysicsFixture : public ParticleFixture
    {
    protected:
        void SetUp() override
        {
            ParticleFixture::SetUp();
            ASSERT_NE(nullptr, GetIRaycast()) << "the 3D physics module is linked";
            m_PreviousPhysics = GetGameManagerIfExists(kPhysicsManagerSlot);
            m_Physics = static_cast<PhysicsManager*>(
                Object::CreateInstanceOfType(TypeOf<PhysicsManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            SetGameManager(kPhysicsManagerSlot, m_Physics);
            m_Physics->AwakeAfterLoad(4);
        }
        void TearDown() override
        {
            ParticleFixture::TearDown();
            DeleteObjectInternal(m_Physics);
            SetGameManager(kPhysicsManagerSlot, m_PreviousPhysics);
        }
        BoxCollider* Box(const char* name, const Vector3f& position, const Vector3f& size)
        {
            GameObject* go = MakeObject(name, position);
            BoxCollider* box = static_cast<BoxCollider*>(AddComponent(*go, TypeOf<BoxCollider>()));
            box->SetSize(size);
            return box;
        }

    private:
        GameManager* m_PreviousPhysics = nullptr;
        PhysicsManager* m_Physics = nullptr;
    };
}
