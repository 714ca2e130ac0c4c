#pragma once
// Test support for 3D physics: a fixture with its own physics manager in slot 9, game
// objects with bodies and colliders destroyed at the end, steps of the physics scene, a
// component that records the trigger, collision and controller hit messages it receives
// (class ID 902400)
// and the converting read of older layouts.

#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStep.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"

namespace physicstest
{
    // One message as the recorder received it.
    struct Received
    {
        std::string message;
        InstanceID receiver;       // the recording component's game object
        InstanceID other;          // trigger messages: the other collider
        CollisionRecord collision;  // collision messages: the record as delivered
        std::vector<ContactRecord> contacts;
        void* managedObject = nullptr;  // "OnControllerColliderHit": the managed hit
    };
    std::vector<Received>& Journal();
    // When set, the object destroyed by the next "OnControllerColliderHit" a recorder gets.
    InstanceID& DestroyOnControllerHit();
}

// Handles the trigger and collision messages and claims the supported messages in its mask.
class PhysicsMessageRecorder : public Morva::Component
{
    MORVA_OBJECT_CLASS(PhysicsMessageRecorder, Morva::Component)
public:
    enum { kClassID = 902400 };
    PhysicsMessageRecorder(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    uint32_t QuerySupportedMessages() override { return supported; }
    // Claims the messages, given as engine messages.
    void Claim(std::initializer_list<const EngineMessage*> messages);

    uint32_t supported = 0;

protected:
    ~PhysicsMessageRecorder() override {}
};

namespace physicstest
{
    class PhysicsFixture : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        // A game object with a transform and the components named (by class name), under
        // parent when given, at the local position.
        GameObject* Make(const char* name, std::initializer_list<const char*> components, Transform* parent = nullptr,
                         const Vector3f& position = Vector3f(0, 0, 0));
        template<class T>
        T* Get(GameObject* go) const
        {
            return go->QueryComponent<T>();
        }
        static Transform& T(GameObject* go) { return *go->QueryTransform(); }
        PhysicsMessageRecorder* AddRecorder(GameObject* go, std::initializer_list<const EngineMessage*> messages);
        void Step(int count = 1, float dt = 0.02f);
        PhysicMaterial* MakeMaterial();

        PhysicsManager* manager = nullptr;
        GameManager* m_Previous = nullptr;
        std::vector<InstanceID> m_Objects;
        serializetest::LogCapture* m_Log = nullptr;
    };

    // Reads a value standing for an older layout (type string: the class name) into the object
    // by field name.
    template<class Stored>
    void ConvertingReadFrom(Object& object, Stored& stored)
    {
        TypeTree tree;
        GenerateTypeTree(stored, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(stored, bytes);
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
        object.TransferConvertingRead(transfer);
        transfer.End();
    }

    inline float Length(const Vector3f& v) { return sqrtf(Dot(v, v)); }
}
