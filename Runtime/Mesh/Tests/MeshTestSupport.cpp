#include "Runtime/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EngineMessage.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"

MORVA_ADD_CLASS_ROW_WITH_HOOKS(MeshUserProbe, "", 900840, 130, false, &MeshUserProbe::InitializeClass, nullptr, nullptr);

namespace meshtest
{
    std::vector<std::string>& GetUserJournal()
    {
        static std::vector<std::string> journal;
        return journal;
    }

    FakePhysics::FakePhysics() : m_Meshes(64), m_Previous(GetIPhysics())
    {
        SetIPhysics(this);
    }

    FakePhysics::~FakePhysics()
    {
        SetIPhysics(m_Previous);
    }

    void* FakePhysics::CreateMeshFromBakedData(int kind, const void* bytes, uint32_t size)
    {
        made.push_back("baked " + std::to_string(kind) + " " + std::string(static_cast<const char*>(bytes), size));
        return &m_Meshes[made.size() % m_Meshes.size()];
    }

    void* FakePhysics::CreateCollisionMesh(Mesh&, bool convex)
    {
        made.push_back(convex ? "convex" : "triangle");
        return &m_Meshes[made.size() % m_Meshes.size()];
    }

    void FakePhysics::ReleaseCollisionMesh(void* collisionMesh)
    {
        released += collisionMesh != nullptr;
    }
}

namespace
{
    void Hear(Object* receiver, int messageIndex, MessageData&)
    {
        MeshUserProbe* probe = static_cast<MeshUserProbe*>(receiver);
        const EngineMessage* message = GetEngineMessageByIndex(messageIndex);
        meshtest::GetUserJournal().push_back(probe->Tag(message != nullptr ? message->name : "?"));
        if (probe->unlinkOnMessage)
            probe->node.Unlink();
    }
}

MeshUserProbe::MeshUserProbe(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode)
{
    node.owner = this;
    extraNode.owner = this;
}

MeshUserProbe* MeshUserProbe::Make()
{
    return static_cast<MeshUserProbe*>(
        Object::CreateInstanceOfType(TypeOf<MeshUserProbe>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

void MeshUserProbe::Destroy(MeshUserProbe* probe)
{
    probe->node.Unlink();
    probe->extraNode.Unlink();
    DeleteObjectInternal(probe);
}

void MeshUserProbe::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    const TypeRecord& type = *TypeOf<MeshUserProbe>();
    handler.RegisterMessageCallback(type, EngineMessages::OnDidModifyMesh, &Hear, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::OnDidModifyMeshBounds, &Hear, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::OnDidModifyMeshDelete, &Hear, TypeOf<Mesh>());
}

std::string MeshUserProbe::Tag(const char* message) const
{
    return std::to_string(GetInstanceID()) + ":" + message;
}
