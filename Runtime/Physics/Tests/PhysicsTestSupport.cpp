#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

#include "Runtime/Core/Utilities/LogMessageOnce.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

class Collision;

MORVA_ADD_CLASS_ROW_WITH_HOOKS(PhysicsMessageRecorder, "", 902400, 2, false, &PhysicsMessageRecorder::InitializeClass, nullptr,
                               nullptr);

namespace physicstest
{
    std::vector<Received>& Journal()
    {
        static std::vector<Received> journal;
        return journal;
    }

    InstanceID& DestroyOnControllerHit()
    {
        static InstanceID target = kInstanceIDNone;
        return target;
    }
}

namespace
{
    void RecordTrigger(Object* receiver, int messageIndex, MessageData& data)
    {
        physicstest::Received r;
        r.message = GetEngineMessageByIndex(messageIndex)->name;
        r.receiver = static_cast<Morva::Component*>(receiver)->GetGameObject().GetInstanceID();
        Object* other = data.GetData<Object*>();
        r.other = other != nullptr ? other->GetInstanceID() : 0;
        r.collision = CollisionRecord();
        physicstest::Journal().push_back(r);
    }

    void RecordCollision(Object* receiver, int messageIndex, MessageData& data)
    {
        physicstest::Received r;
        r.message = GetEngineMessageByIndex(messageIndex)->name;
        r.receiver = static_cast<Morva::Component*>(receiver)->GetGameObject().GetInstanceID();
        r.other = 0;
        const CollisionRecord& record = *reinterpret_cast<const CollisionRecord*>(data.data);
        r.collision = record;
        r.contacts.assign(record.contacts, record.contacts + record.contactCount);
        physicstest::Journal().push_back(r);
    }

    void RecordJointBreak(Object* receiver, int messageIndex, MessageData& data)
    {
        physicstest::Received r;
        r.message = GetEngineMessageByIndex(messageIndex)->name;
        r.receiver = static_cast<Morva::Component*>(receiver)->GetGameObject().GetInstanceID();
        r.other = 0;
        r.collision = CollisionRecord();
        r.value = data.GetData<float>();
        physicstest::Journal().push_back(r);
    }

    void RecordControllerHit(Object* receiver, int messageIndex, MessageData& data)
    {
        physicstest::Received r;
        r.message = GetEngineMessageByIndex(messageIndex)->name;
        r.receiver = static_cast<Morva::Component*>(receiver)->GetGameObject().GetInstanceID();
        r.other = 0;
        r.collision = CollisionRecord();
        r.managedObject = data.managedObject;
        physicstest::Journal().push_back(r);
        InstanceID& target = physicstest::DestroyOnControllerHit();
        if (Object* object = Object::IDToPointer(target))
        {
            target = kInstanceIDNone;
            DestroyObjectImmediate(object);
        }
    }
}

void PhysicsMessageRecorder::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    const TypeRecord& type = *TypeOf<PhysicsMessageRecorder>();
    for (EngineMessage* m : {&EngineMessages::OnTriggerEnter, &EngineMessages::OnTriggerExit, &EngineMessages::OnTriggerStay})
        handler.RegisterMessageCallback(type, *m, &RecordTrigger, TypeOf<Collider>());
    for (EngineMessage* m : {&EngineMessages::OnCollisionEnter, &EngineMessages::OnCollisionExit, &EngineMessages::OnCollisionStay})
        handler.RegisterMessageCallback(type, *m, &RecordCollision, TypeOf<Collision>());
    handler.RegisterMessageCallback(type, EngineMessages::OnControllerColliderHit, &RecordControllerHit,
                                    EngineMessages::OnControllerColliderHit.parameterType);
    handler.RegisterMessageCallback(type, EngineMessages::OnJointBreak, &RecordJointBreak, TypeOf<float>());
}

void PhysicsMessageRecorder::Claim(std::initializer_list<const EngineMessage*> messages)
{
    // The mask holds the first 32 messages; a later one (the joint break) is sent unclaimed.
    for (const EngineMessage* m : messages)
        if (m->index < 32)
            supported |= 1u << m->index;
    GetGameObject().UpdateSupportedMessages();
}

namespace physicstest
{
    void PhysicsFixture::SetUp()
    {
        ClearLogMessageOnce();
        Journal().clear();
        DestroyOnControllerHit() = kInstanceIDNone;
        ASSERT_TRUE(GetPhysicsKitState().initialised);
        m_Previous = GetGameManagerIfExists(kPhysicsManagerSlot);
        manager = static_cast<PhysicsManager*>(
            Object::CreateInstanceOfType(TypeOf<PhysicsManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kPhysicsManagerSlot, manager);
        manager->AwakeAfterLoad(4);
    }

    void PhysicsFixture::TearDown()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectImmediate(object, true);
        m_Objects.clear();
        DeleteObjectInternal(manager);
        SetGameManager(kPhysicsManagerSlot, m_Previous);
        Journal().clear();
    }

    GameObject* PhysicsFixture::Make(const char* name, std::initializer_list<const char*> components, Transform* parent,
                                     const Vector3f& position)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        if (parent != nullptr)
            T(go).SetParent(parent, false);
        T(go).SetLocalPosition(position);
        for (const char* component : components)
            AddComponentUnchecked(*go, GetTypeRegistry().FindTypeByName(component));
        return go;
    }

    PhysicsMessageRecorder* PhysicsFixture::AddRecorder(GameObject* go, std::initializer_list<const EngineMessage*> messages)
    {
        PhysicsMessageRecorder* recorder =
            static_cast<PhysicsMessageRecorder*>(AddComponentUnchecked(*go, TypeOf<PhysicsMessageRecorder>()));
        recorder->Claim(messages);
        return recorder;
    }

    void PhysicsFixture::Step(int count, float dt)
    {
        for (int i = 0; i < count; ++i)
            SimulatePhysicsStep(dt);
    }

    PhysicMaterial* PhysicsFixture::MakeMaterial()
    {
        PhysicMaterial* material = static_cast<PhysicMaterial*>(
            Object::CreateInstanceOfType(TypeOf<PhysicMaterial>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(material->GetInstanceID());
        return material;
    }
}
