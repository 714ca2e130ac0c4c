#include "Runtime/Physics/MeshCollider.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Geometry/WeldVertex.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/Rigidbody.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(MeshCollider, 64, &MeshCollider::InitializeClass, nullptr, nullptr);

namespace
{
    const float kMeshColliderMinSkinWidth = 1e-20f;
    const float kMeshColliderMaxSkinWidth = 3.4028233e38f;
    const float kMeshColliderShearTolerance = 0.01f;
    const uint16_t kMeshColliderVertexLimit = 256;
    // Cooking parameter: the platform the cooked bytes are for.
    const uint32_t kCookTargetDefault = 0;
    const uint32_t kCookTargetFlagged = 2;

    const char kConcaveTriggerText[] = "Triggers on concave MeshColliders are not supported";
    const char kReadableText[] =
        "This MeshCollider requires the mesh to be marked as readable in order to be usable with the given transform.";
    const char kScaleFailedText[] = "Setting scale failed, ignoring request. Please check all scaling axes are non-zero.";
    const char kNonConvexTriggerText[] =
        "Non-convex MeshCollider cannot be used as a trigger in Morva 5.\nIf you want to use this mesh as a trigger you have "
        "to make the MeshCollider convex.";
    const char kNonConvexDynamicText[] =
        "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Morva 5.\nIf you want to use a "
        "non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component.";

    const char* PrimitiveTypeName(int32_t topology)
    {
        switch (topology)
        {
            case kGfxTopologyTriangles: return "Triangles";
            case kGfxTopologyStrip: return "TriangleStrip";
            case kGfxTopologyQuads: return "Quads";
            case kGfxTopologyLines: return "Lines";
            case kGfxTopologyLineStrip: return "LineStrip";
            case kGfxTopologyPoints: return "Points";
            default: return "Unknown type";
        }
    }

    float ClampSkinWidth(float width)
    {
        if (!(width >= kMeshColliderMinSkinWidth))
            return kMeshColliderMinSkinWidth;
        return width > kMeshColliderMaxSkinWidth ? kMeshColliderMaxSkinWidth : width;
    }

    void LogMeshError(const char* text, const Mesh& mesh)
    {
        core::string message(text);
        message += " ";
        message += MeshCollider::DescribeMesh(mesh);
        ErrorStringObject(message.c_str(), mesh.GetInstanceID());
    }

    void OnMeshColliderMeshModified(Object* receiver, int, MessageData&) { static_cast<MeshCollider*>(receiver)->OnMeshModified(); }
    void OnMeshColliderMeshDeleted(Object* receiver, int, MessageData&) { static_cast<MeshCollider*>(receiver)->ReleaseShape(); }

    Transform* MeshColliderTransform(const Collider& collider)
    {
        return collider.GetGameObjectPtr() != nullptr ? collider.GetGameObject().QueryTransform() : nullptr;
    }

    // The world scale matrix and the scale type; identity and 0 without a transform.
    void WorldScaleOf(const Collider& collider, Matrix3x3f& scale, uint32_t& type)
    {
        const Transform* transform = MeshColliderTransform(collider);
        if (transform == nullptr)
        {
            scale = Matrix3x3f(1, 0, 0, 0, 1, 0, 0, 0, 1);
            type = kNoScaleTransform;
            return;
        }
        scale = transform->GetWorldScaleMatrix();
        type = transform->GetTransformType();
    }

    // RAII over the kit's cooking parameters: saved at construction, restored at the end.
    class SavedCookingParams
    {
    public:
        explicit SavedCookingParams(physicskit::Cooking& cooking) : m_Cooking(cooking), m_Saved(cooking.getParams()) {}
        ~SavedCookingParams() { m_Cooking.setParams(m_Saved); }
        physicskit::CookingParams Current() const { return m_Cooking.getParams(); }

    private:
        physicskit::Cooking& m_Cooking;
        physicskit::CookingParams m_Saved;
    };

    // Steps 4 and 5 of a cook into a stream; the failure text of a hull is logged here.
    bool CookInto(Mesh& mesh, physicskit::Cooking& cooking, bool convex, bool inflate, const dynamic_array<Vector3f>& positions,
                  const dynamic_array<uint16_t>& indices, bool flipNormals, physicskit::OutputStream& stream)
    {
        if (!convex)
        {
            physicskit::TriangleMeshDesc desc;
            desc.points = {(uint32_t)positions.size(), sizeof(Vector3f), positions.data()};
            desc.triangles = {(uint32_t)(indices.size() / 3), 3 * sizeof(uint16_t), indices.data()};
            desc.flags = physicskit::kMesh16BitIndices | (flipNormals ? physicskit::kMeshFlipNormals : 0);
            return cooking.cookTriangleMesh(desc, stream);
        }
        physicskit::ConvexMeshDesc desc;
        desc.points = {(uint32_t)positions.size(), sizeof(Vector3f), positions.data()};
        desc.flags = physicskit::kConvexComputeConvex | (inflate ? physicskit::kConvexInflateConvex : 0);
        desc.vertexLimit = kMeshColliderVertexLimit;
        if (cooking.cookConvexMesh(desc, stream))
            return true;
        char text[1024];
        snprintf(text, sizeof(text),
                 "Failed to create Convex Mesh from source mesh \"%s\". Source mesh is likely have too many smooth surface "
                 "regions. Please reduce the surface smoothness of the source mesh. Alternatively turn on Inflate Mesh and "
                 "increase the Skin Width sufficiently for this mesh.",
                 mesh.GetName());
        ErrorStringObject(text, mesh.GetInstanceID());
        return false;
    }
}

// [SECTION] Construction and serialization
MeshCollider::MeshCollider(MemLabelIdentifier label, CreationMode mode)
    : Collider(label, mode), m_Convex(false), m_InflateMesh(false), m_SharedMesh(false), m_Dirty(true), m_LastInflate(false),
      m_SkinWidth(0.01f), m_LastSkinWidth(0.01f), m_LastMesh(kInstanceIDNone), m_RigidbodyEntry(this)
{
    m_MeshUser.owner = this;
    m_MeshUser.meshDestroyed = &MeshCollider::OnMeshDestroyed;
    m_Warning.object = this;
    m_Warning.isWarning = 0;
}

MeshCollider::~MeshCollider() { UnlinkEntries(); }

void MeshCollider::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(*TypeOf<MeshCollider>(), EngineMessages::OnDidModifyMesh, &OnMeshColliderMeshModified,
                                    nullptr);
    handler.RegisterMessageCallback(*TypeOf<MeshCollider>(), EngineMessages::OnDidModifyMeshDelete, &OnMeshColliderMeshDeleted,
                                    ::TypeOf<Mesh>());
}

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Transfer(m_InflateMesh, "m_InflateMesh");
    transfer.Align();
    transfer.Transfer(m_SkinWidth, "m_SkinWidth");
    transfer.Transfer(m_Mesh, "m_Mesh");
}
MORVA_IMPLEMENT_TRANSFERS(MeshCollider)

void MeshCollider::UnlinkEntries()
{
    m_MeshUser.Unlink();
    m_RigidbodyEntry.RemoveFromList();
    m_Warning.RemoveFromList();
}

void MeshCollider::OnMeshDestroyed(MeshUserNode& node) { node.Unlink(); }

void MeshCollider::CleanupBeforeDestroy()
{
    UnlinkEntries();
    Super::CleanupBeforeDestroy();
}

void MeshCollider::AwakeAfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        if (m_Convex != (m_Shape->getGeometryType() == physicskit::kGeometryConvexMesh))
            SetConvex(m_Convex);
        if (m_Shape != nullptr)
        {
            SetMesh(m_Mesh);
            SetSkinWidth(m_SkinWidth);
        }
    }
    Super::AwakeAfterLoad(mode);
}

void MeshCollider::CheckConsistency()
{
    Super::CheckConsistency();
    m_SkinWidth = ClampSkinWidth(m_SkinWidth);
}

void MeshCollider::Reset()
{
    Super::Reset();
    GameObject* go = GetGameObjectPtr();
    MeshFilter* filter = go != nullptr ? go->QueryComponent<MeshFilter>() : nullptr;
    if (filter != nullptr && m_Mesh.GetInstanceID() == kInstanceIDNone)
    {
        m_Mesh.SetInstanceID(filter->GetSharedMeshID());
        if (m_Mesh.GetInstanceID() != kInstanceIDNone && go->IsActiveInHierarchy())
            CreateShape(nullptr);
    }
    m_Convex = false;
    m_InflateMesh = false;
    m_SkinWidth = 0.01f;
    m_Dirty = true;
}

// [SECTION] Settings
void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !m_Convex)
    {
        ErrorStringObject(kConcaveTriggerText, GetInstanceID());
        return;
    }
    Super::SetIsTrigger(trigger);
}

void MeshCollider::SetConvex(bool convex)
{
    if (!convex && GetIsTrigger())
    {
        ErrorStringObject(kConcaveTriggerText, GetInstanceID());
        return;
    }
    m_Convex = convex;
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy())
        CreateShape(nullptr);
}

void MeshCollider::SetMesh(const PPtr<Mesh>& mesh)
{
    if (mesh.GetInstanceID() == m_LastMesh && !m_Dirty)
        return;
    m_Mesh = mesh;
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy() && GetEnabled())
        CreateShape(nullptr);
}

void MeshCollider::SetSkinWidth(float width)
{
    m_SkinWidth = ClampSkinWidth(width);
    if (!m_Convex || !m_InflateMesh || m_SkinWidth == m_LastSkinWidth)
        return;
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy())
        CreateShape(nullptr);
}

bool MeshCollider::NeedsBakedScale() const
{
    Matrix3x3f scale;
    uint32_t type;
    WorldScaleOf(*this, scale, type);
    if ((type & kNonUniformScaleTransform) == 0)
        return false;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const float value = scale.Get(row, column);
            if (row == column ? value < 0.0f : !(fabsf(value) <= kMeshColliderShearTolerance))
                return true;
        }
    return false;
}

// [SECTION] Kit meshes
void* MeshCollider::GetCookedMesh(Vector3f& scale, bool& shared)
{
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return nullptr;
    Matrix3x3f worldScale;
    uint32_t type;
    WorldScaleOf(*this, worldScale, type);
    if (m_InflateMesh)
        m_LastSkinWidth = m_SkinWidth;

    void* kitMesh;
    if (m_InflateMesh || NeedsBakedScale() || mesh->GetCollisionMeshCache().IsStale())
    {
        if (!mesh->GetIsReadable())
        {
            ErrorStringObject(kReadableText, GetInstanceID());
            return nullptr;
        }
        kitMesh = CookMesh(*mesh, m_Convex, m_InflateMesh, Matrix4x4f(worldScale), type, m_SkinWidth);
        shared = false;
        scale = Vector3f(1, 1, 1);
    }
    else
    {
        shared = true;
        scale = Vector3f(worldScale.Get(0, 0), worldScale.Get(1, 1), worldScale.Get(2, 2));
        kitMesh = mesh->GetCollisionMesh(m_Convex);
    }
    // A collider-own mesh the shape used goes with the shape's reference when the geometry
    // or the shape is replaced.
    return kitMesh;
}

void MeshCollider::CreateShape(Rigidbody*)
{
    if (m_Shape != nullptr)
        ReleaseShape();
    m_LastMesh = m_Mesh.GetInstanceID();
    m_LastInflate = m_InflateMesh;
    Vector3f scale;
    bool shared = false;
    void* kitMesh = GetCookedMesh(scale, shared);
    if (kitMesh == nullptr)
        return;
    m_SharedMesh = shared;
    Mesh* mesh = m_Mesh;
    if (!m_MeshUser.IsLinked())
        mesh->AddUser(m_MeshUser);
    m_Warning.RemoveFromList();
    const physicskit::MeshScale meshScale(scale, Quaternionf(0, 0, 0, 1));
    physicskit::CookedMesh* cooked = static_cast<physicskit::CookedMesh*>(kitMesh);
    if (m_Convex)
        CreateShapeWithGeometry(physicskit::ConvexMeshGeometry(static_cast<physicskit::ConvexMesh*>(cooked), meshScale), nullptr);
    else
    {
        Rigidbody* rigidbody = FindAttachedRigidbody(nullptr);
        if (rigidbody != nullptr)
            rigidbody->GetNonConvexMeshColliders().push_back(m_RigidbodyEntry);
        if (rigidbody == nullptr || rigidbody->IsKinematic())
        {
            if (m_IsTrigger)
                m_Warning.message = kNonConvexTriggerText;
            else
                CreateShapeWithGeometry(
                    physicskit::TriangleMeshGeometry(static_cast<physicskit::TriangleMesh*>(cooked), meshScale), nullptr);
        }
        else
            m_Warning.message = kNonConvexDynamicText;
        if (m_Shape == nullptr)
            if (PhysicsManager* manager = GetPhysicsManagerIfExists())
                manager->QueueColliderWarning(m_Warning);
    }
    // A collider-own mesh that made no shape goes at once; a shape holds its own reference.
    if (!shared)
        cooked->release();
    m_Dirty = false;
}

void MeshCollider::UpdateShapeGeometry()
{
    if (m_Shape == nullptr)
        return;
    Vector3f scale;
    bool shared = false;
    void* kitMesh = GetCookedMesh(scale, shared);
    if (kitMesh == nullptr)
    {
        WarningStringObject(kScaleFailedText, GetInstanceID());
        return;
    }
    m_SharedMesh = shared;
    const physicskit::MeshScale meshScale(scale, Quaternionf(0, 0, 0, 1));
    physicskit::CookedMesh* cooked = static_cast<physicskit::CookedMesh*>(kitMesh);
    if (cooked->getGeometryType() == physicskit::kGeometryConvexMesh && m_Shape->getGeometryType() == physicskit::kGeometryConvexMesh)
        m_Shape->setGeometry(physicskit::ConvexMeshGeometry(static_cast<physicskit::ConvexMesh*>(cooked), meshScale));
    else if (cooked->getGeometryType() == physicskit::kGeometryTriangleMesh &&
             m_Shape->getGeometryType() == physicskit::kGeometryTriangleMesh)
        m_Shape->setGeometry(physicskit::TriangleMeshGeometry(static_cast<physicskit::TriangleMesh*>(cooked), meshScale));
    if (!shared)
        cooked->release();
}

void MeshCollider::ReleaseShape()
{
    UnlinkEntries();
    Super::ReleaseShape();
    m_Dirty = false;
}

void MeshCollider::TransformChanged(uint32_t changeMask)
{
    Collider::TransformChanged(changeMask);
    if (m_Shape == nullptr)
    {
        GameObject* go = GetGameObjectPtr();
        if (go != nullptr && go->IsActiveInHierarchy() && GetEnabled())
            CreateShape(nullptr);
        return;
    }
    ApplyTransformChangeToShape(changeMask);
}

// [SECTION] Collision meshes
core::string MeshCollider::DescribeMesh(const Mesh& mesh)
{
    core::string text(GetHierarchyPathText(ResolveInstanceID(mesh.m_OwnerInstanceID)));
    text += ", ";
    text += "Mesh asset path \"\"";
    text += " ";
    text += "Mesh name \"";
    text += mesh.GetName();
    text += "\"";
    return text;
}

bool MeshCollider::ExtractCollisionMesh(Mesh& mesh, dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                                        dynamic_array<int>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (!mesh.GetIsReadable() && !mesh.m_KeepVertices)
    {
        LogMeshError("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible.", mesh);
        return false;
    }
    positions.resize_without_fill(vertexCount);
    mesh.GetPositions(positions.data());
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f& p = positions[i];
        if (!isfinite(p.x) || !isfinite(p.y) || !isfinite(p.z))
        {
            char text[256];
            snprintf(text, sizeof(text),
                     "Failed extracting collision mesh because vertex at index %i contains a non-finite value (%f, %f, %f).",
                     (int)i, p.x, p.y, p.z);
            LogMeshError(text, mesh);
            return false;
        }
    }
    indices.clear();
    const uint32_t indexBytes = (uint32_t)mesh.GetSharedMeshData().m_IndexBuffer.size();
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& subMesh = mesh.GetSubMesh(s);
        const uint16_t* data = mesh.GetSubMeshIndexData(s);
        char text[512];
        if (data == nullptr)
        {
            snprintf(text, sizeof(text), "Failed getting triangles. Submesh %u has no indices.", s);
            LogMeshError(text, mesh);
            return false;
        }
        const uint32_t available = (indexBytes - subMesh.firstByte) / 2;
        const uint32_t count = subMesh.indexCount < available ? subMesh.indexCount : available;
        if (subMesh.topology == kGfxTopologyTriangles)
        {
            for (uint32_t i = 0; i + 2 < count; i += 3)
                for (int k = 0; k < 3; ++k)
                    indices.push_back(data[i + k]);
        }
        else if (subMesh.topology == kGfxTopologyStrip)
            AppendTrianglesOfStrip(data, count, indices);
        else
        {
            snprintf(text, sizeof(text),
                     "Failed to extract collision data: Submesh %u uses unsupported primitive type \"%s\". Please use either "
                     "\"%s\" or \"%s\".%s",
                     s, PrimitiveTypeName(subMesh.topology), "TriangleStrip", "Triangles",
                     subMesh.topology == kGfxTopologyQuads
                         ? " Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings."
                         : "");
            LogMeshError(text, mesh);
            return false;
        }
    }
    // Indices beyond the vertices fail the weld; the kit refuses them when cooking.
    WeldVertexPositions(positions, indices, remap);
    return true;
}

void* MeshCollider::CookMesh(Mesh& mesh, bool convex, bool inflate, const Matrix4x4f& matrix, uint32_t scaleType, float skinWidth)
{
    PhysicsKitState& kit = GetPhysicsKitState();
    if (kit.cooking == nullptr || kit.physics == nullptr)
        return nullptr;
    SavedCookingParams saved(*kit.cooking);
    physicskit::CookingParams params = saved.Current();
    params.skinWidth = skinWidth;
    kit.cooking->setParams(params);

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<int> remap(kMemTempAlloc);
    if (!ExtractCollisionMesh(mesh, positions, indices, remap))
        return nullptr;
    if (scaleType != kNoScaleTransform)
        for (Vector3f& p : positions)
        {
            const Vector3f q = p;
            for (int row = 0; row < 3; ++row)
                p[row] = matrix.Get(row, 0) * q.x + matrix.Get(row, 1) * q.y + matrix.Get(row, 2) * q.z + matrix.Get(row, 3);
        }
    MemoryStream stream(nullptr, 0, kMemPhysics);
    if (!CookInto(mesh, *kit.cooking, convex, inflate, positions, indices, (scaleType & kOddNegativeScaleTransform) != 0, stream))
        return nullptr;
    physicskit::CookedMesh* made;
    if (convex)
        made = kit.physics->createConvexMesh(stream);
    else
        made = kit.physics->createTriangleMesh(stream);
    return made;
}

bool MeshCollider::CookMeshToBytes(Mesh& mesh, bool convex, bool inflate, bool targetFlag, dynamic_array<uint8_t>& bytes)
{
    bytes.clear();
    PhysicsKitState& kit = GetPhysicsKitState();
    if (kit.cooking == nullptr)
        return false;
    SavedCookingParams saved(*kit.cooking);
    physicskit::CookingParams params = saved.Current();
    params.targetPlatform = targetFlag ? kCookTargetFlagged : kCookTargetDefault;
    kit.cooking->setParams(params);

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<int> remap(kMemTempAlloc);
    if (!ExtractCollisionMesh(mesh, positions, indices, remap))
        return false;
    MemoryStream stream(nullptr, 0, kMemPhysics);
    if (!CookInto(mesh, *kit.cooking, convex, inflate, positions, indices, false, stream))
        return false;
    bytes.resize_without_fill(stream.GetWrittenLength());
    memcpy(bytes.data(), stream.GetBuffer(), stream.GetWrittenLength());
    return true;
}

void MeshCollider::ReleaseCookedMesh(void* kitMesh, bool)
{
    if (kitMesh != nullptr)
        static_cast<physicskit::CookedMesh*>(kitMesh)->release();
}
