#include "Runtime/Mesh/Tests/MeshTestSupport.h"

#include <string.h>

#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EngineMessage.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"

// The hook runs InitializeClass for the type, which is where its message callbacks are registered.
// The number is the same as kClassID in the class and has to stay so.
MORVA_ADD_CLASS_ROW_WITH_HOOKS(MeshUserProbe, "", 900840, 130, false, &MeshUserProbe::InitializeClass, nullptr, nullptr);

namespace meshtest
{
    ChannelValues::ChannelValues(uint32_t n, int round)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            // Round 2, vertex 3 gives 203, hence position (203, -203, 101.5) and uv (25.375,
            // -202). Rounds cannot overlap as long as n is at most 100.
            const float f = (float)(round * 100 + (int)i);
            positions.push_back(Vector3f(f, -f, 0.5f * f));
            // Unit axes: a transformed copy renormalises normals.
            const int axis = (round + (int)i) % 3;
            normals.push_back(Vector3f(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f));
            uv.push_back(f / 8.0f);
            uv.push_back(1.0f - f);
            // Round and vertex number are cut to one byte here, so colours tell them apart only
            // below 256.
            colors.push_back(ColorRGBA32((uint8_t)round, (uint8_t)i, 7, 255));
        }
    }

    void ChannelValues::SetOn(Mesh& mesh) const
    {
        const uint32_t n = (uint32_t)positions.size();
        // Positions set the vertex count, and the other setters refuse an array whose size differs
        // from it.
        mesh.SetVertices(positions.data(), n);
        mesh.SetNormals(normals.data(), n);
        mesh.SetUv(0, uv.data(), 2, n);
        mesh.SetColors32(colors.data(), n);
    }

    ::testing::AssertionResult ChannelValues::HeldBy(const VertexData& data) const
    {
        const uint32_t n = (uint32_t)positions.size();
        // More vertices than expected are accepted, and just the first n are compared.
        if (data.GetVertexCount() < n)
            return ::testing::AssertionFailure() << data.GetVertexCount() << " vertices, " << n << " expected";
        // The sizes are those of the packed source elements. Since bytes are compared, a channel
        // stored in another format counts as different.
        const struct { int channel; const void* values; uint32_t size; } channels[] = {
            {kShaderChannelVertex, positions.data(), 12},
            {kShaderChannelNormal, normals.data(), 12},
            {kShaderChannelTexCoord0, uv.data(), 8},
            {kShaderChannelColor, colors.data(), 4},
        };
        for (const auto& c : channels)
        {
            if (!data.HasChannel(c.channel))
                return ::testing::AssertionFailure() << "no channel " << c.channel;
            const uint8_t* at = static_cast<const uint8_t*>(data.GetChannelPointer(c.channel));
            for (uint32_t v = 0; v < n; ++v, at += data.GetChannelStride(c.channel))
                if (memcmp(at, static_cast<const uint8_t*>(c.values) + v * c.size, c.size) != 0)
                    return ::testing::AssertionFailure() << "channel " << c.channel << " differs at vertex " << v;
        }
        return ::testing::AssertionSuccess();
    }

    // The journal lives as long as the process and nothing here empties it, so a test has to clear
    // it before relying on its contents.
    std::vector<std::string>& GetUserJournal()
    {
        static std::vector<std::string> journal;
        return journal;
    }

    // The module in place is remembered before this one is installed, and the destructor puts it
    // back. Nested instances therefore have to end in reverse order.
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
        // The handle is an address inside m_Meshes, which is never resized, so handles stay valid
        // while this object lives. The first mesh gets element 1, and after 64 meshes the
        // addresses repeat.
        return &m_Meshes[made.size() % m_Meshes.size()];
    }

    void* FakePhysics::CreateCollisionMesh(Mesh&, bool convex)
    {
        made.push_back(convex ? "convex" : "triangle");
        return &m_Meshes[made.size() % m_Meshes.size()];
    }

    void FakePhysics::ReleaseCollisionMesh(void* collisionMesh)
    {
        // Adds 1 for a real handle and nothing for null.
        released += collisionMesh != nullptr;
    }
}

namespace
{
    void Hear(Object* receiver, int messageIndex, MessageData&)
    {
        // The cast holds because this callback is registered for the probe's own type.
        MeshUserProbe* probe = static_cast<MeshUserProbe*>(receiver);
        const EngineMessage* message = GetEngineMessageByIndex(messageIndex);
        meshtest::GetUserJournal().push_back(probe->Tag(message != nullptr ? message->name : "?"));
        // Leaves the list while the message is being delivered, so the sender must cope with a
        // user that vanishes during its walk.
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
        Object::CreateInstanceOfType(::TypeOf<MeshUserProbe>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

void MeshUserProbe::Destroy(MeshUserProbe* probe)
{
    // Both nodes leave their lists before the object is deleted; otherwise a mesh could still
    // reach a user that no longer exists.
    probe->node.Unlink();
    probe->extraNode.Unlink();
    DeleteObjectInternal(probe);
}

void MeshUserProbe::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    const TypeRecord& type = *::TypeOf<MeshUserProbe>();
    handler.RegisterMessageCallback(type, EngineMessages::OnDidModifyMesh, &Hear, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::OnDidModifyMeshBounds, &Hear, nullptr);
    // Unlike the two above, this registration names Mesh as the type that goes with the message.
    handler.RegisterMessageCallback(type, EngineMessages::OnDidModifyMeshDelete, &Hear, ::TypeOf<Mesh>());
}

std::string MeshUserProbe::Tag(const char* message) const
{
    return std::to_string(GetInstanceID()) + ":" + message;
}
