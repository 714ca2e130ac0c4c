/*
 * Keeps a terrain's physics in step with its data: one height-field shape for the ground and,
 * while the world plays, static actors with the shapes of the trees. CreateShape is the entry
 * point. It releases everything, builds the height field, links the collider into the heightmap's
 * list and only then builds the trees, because each tree shape copies its flags, offsets, filter
 * data and owner from m_Shape. ReleaseShape undoes all of this, and a terrain change message can
 * trigger it. The static actors stay unrotated at the transform's position, so moving the terrain
 * only means setting their poses again.
 */
#include "Runtime/Terrain/Physics/TerrainCollider.h"

#include <math.h>

#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Startup/ITerrainManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Terrain/Data/Heightmap.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(TerrainCollider, 154, &TerrainCollider::InitializeClass, nullptr, nullptr);

namespace terrain_collider
{
    // A height sample of 32766 stands for the full height.
    const float kHeightSampleRange = 32766.0f;
    const float kTreesPerCellInverse = 0.015625f;  // one cell per 64 trees
    // Just under one, so that adding it and truncating rounds a fraction up while zero trees still
    // give zero.
    const float kGridRoundUp = 0.99999994f;
    const uint32_t kLayerByteMask = 0xFFu;

    // The static cast and the int payload both rely on InitializeClass registering this callback
    // for TerrainCollider with int data.
    void OnTerrainChangedMessage(Object* receiver, int, MessageData& data)
    {
        static_cast<TerrainCollider*>(receiver)->TerrainChanged(data.GetData<int>());
    }

    // A prefab collider that gives every tree of its prototype a shape.
    struct TreeColliderPart
    {
        // Borrowed from the prefab and read again for every tree by MakeGeometry; the part lists
        // last only for one CreateTreeColliders call.
        Collider* collider;
        physicskit::Pose pose;  // relative to the prefab's root
        uint32_t layer;
    };
    typedef std::vector<TreeColliderPart> PartList;

    // The colliders of the game object and its descendants (own components first, then the
    // children in order, depth first); active is whether the object and its ancestors are.
    void CollectParts(GameObject& object, bool activeAbove, const Transform& root, GameObject& prefab, PartList& parts)
    {
        const bool active = activeAbove && object.IsSelfActive();
        for (int i = 0; i < object.GetComponentCount(); ++i)
        {
            Morva::Component* component = object.GetComponentPtrAtIndex(i);
            if (component == nullptr || !component->Is<Collider>())
                continue;
            Collider* collider = static_cast<Collider*>(component);
            // Tested before the type, so a disabled or inactive collider of an unsupported kind is
            // skipped without a warning.
            if (!active || !collider->GetEnabled())
                continue;
            const TypeRecord* type = collider->GetTypeRecord();
            // Compares exact types, so a class derived from one of the three counts as unsupported
            // too. MakeGeometry tests the same three and must be extended together with this line.
            if (type == ::TypeOf<BoxCollider>() || type == ::TypeOf<SphereCollider>() || type == ::TypeOf<CapsuleCollider>())
            {
                TreeColliderPart part{collider, physicskit::Pose::Identity(), object.GetLayer()};
                if (collider->ComputeLocalPose(root, part.pose))
                    parts.push_back(part);
                continue;
            }
            WarningStringObject(Format("TerrainCollider: %s is not supported on terrain at the moment.", type->className).c_str(),
                                prefab.GetInstanceID());
        }
        // Children are walked even below an inactive object; they receive active as false and
        // therefore add no parts.
        if (const Transform* transform = object.QueryTransform())
            for (int c = 0; c < transform->GetChildrenCount(); ++c)
                if (GameObject* child = transform->GetChild(c).GetGameObjectPtr())
                    CollectParts(*child, active, root, prefab, parts);
    }

    // The part's geometry with the tree's scale on top of the prefab's; false when the
    // collider is not one of the three.
    bool MakeGeometry(Collider& collider, const Vector3f& scale, physicskit::GeometryHolder& out)
    {
        const TypeRecord* type = collider.GetTypeRecord();
        if (type == ::TypeOf<BoxCollider>())
            out = physicskit::GeometryHolder(physicskit::BoxGeometry(static_cast<BoxCollider&>(collider).GetEffectiveHalfExtents(scale)));
        else if (type == ::TypeOf<SphereCollider>())
            out = physicskit::GeometryHolder(physicskit::SphereGeometry(static_cast<SphereCollider&>(collider).GetEffectiveRadius(scale)));
        else if (type == ::TypeOf<CapsuleCollider>())
        {
            float radius = 0.0f, cylinder = 0.0f;
            static_cast<CapsuleCollider&>(collider).GetEffectiveCapsule(radius, cylinder, scale);
            // The capsule geometry takes half the length of the cylinder between its caps: a
            // cylinder of 3 is passed as 1.5.
            out = physicskit::GeometryHolder(physicskit::CapsuleGeometry(radius, cylinder * 0.5f));
        }
        else
            return false;
        return true;
    }

    // Replaces only the low byte of word0 and keeps the other bits: 0x1205 with layer 8 becomes
    // 0x1208. The data is taken by value, so the caller's filter can be reused for the next part.
    physicskit::FilterData WithLayer(physicskit::FilterData data, uint32_t layer)
    {
        data.word0 = (data.word0 & ~kLayerByteMask) | (layer & kLayerByteMask);
        return data;
    }
}

void TerrainCollider::InitializeClass()
{
    // Data stored under the older field name still loads into m_EnableTreeColliders.
    RegisterRenamedField("TerrainCollider", "m_CreateTreeColliders", "m_EnableTreeColliders");
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<TerrainCollider>(), EngineMessages::OnTerrainChanged,
                                                &terrain_collider::OnTerrainChangedMessage, ::TypeOf<int>());
}

TerrainCollider::TerrainCollider(MemLabelIdentifier label, CreationMode mode)
    : Super(label, mode), m_EnableTreeColliders(true), m_HeightmapLink(this), m_TreeActors(label)
{
}

TerrainCollider::~TerrainCollider()
{
    // Frees only the array of pointers; the actors themselves are released by
    // ReleaseTreeColliders.
    m_TreeActors.free_memory();
}

template<class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the stored layout, so moving the alignment or a field would
    // misread existing data.
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_EnableTreeColliders, "m_EnableTreeColliders");
}
MORVA_IMPLEMENT_TRANSFERS(TerrainCollider)

void TerrainCollider::CleanupBeforeDestroy()
{
    // The list node lives inside this object, so it has to leave the heightmap's list before the
    // memory goes.
    m_HeightmapLink.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void TerrainCollider::SetIsTrigger(bool trigger)
{
    if (trigger)
        WarningStringObject("TerrainColliders can no longer act as triggers since Morva 5.0", GetInstanceID());
}

TerrainData* TerrainCollider::GetTerrainData() const
{
    return m_TerrainData.Get();
}

int TerrainCollider::TreeGridSize(size_t treeCount)
{
    using namespace terrain_collider;
    // For 1000 trees the root of 15.625 is about 3.95, plus almost one is 4.95, giving a side of 4
    // and 16 cells of about 62 trees. One tree gives 1, and none gives 0, hence an empty grid.
    return (int)(sqrtf((float)treeCount * kTreesPerCellInverse) + kGridRoundUp);
}

void TerrainCollider::CreateShape(Rigidbody* ignoredRigidbody)
{
    using namespace terrain_collider;
    // Comes before the checks, so a collider that is disabled, inactive or without data ends up
    // with no shape instead of keeping its old one.
    ReleaseShape();
    TerrainData* data = GetTerrainData();
    GameObject* go = GetGameObjectPtr();
    if (data == nullptr || go == nullptr || !go->IsActiveInHierarchy() || !GetEnabled())
        return;
    ITerrainManager* terrains = GetITerrainManager();
    Heightmap& heightmap = data->GetHeightmap();
    physicskit::HeightField* field = terrains != nullptr ? terrains->GetPhysicsHeightField(heightmap) : nullptr;
    if (field == nullptr)
        return;
    const Vector3f& scale = heightmap.GetScale();
    // The vertical factor turns integer samples into heights: with a scale.y of 600, a sample of
    // 16383 becomes 300. The x and z scales are the spacing between samples.
    const physicskit::HeightFieldGeometry geometry(field, 0, scale.y / kHeightSampleRange, scale.x, scale.z);
    CreateShapeWithGeometry(geometry, ignoredRigidbody);
    if (m_Shape == nullptr)
        return;
    // Reached only once a shape exists, so a failed build leaves the collider out of the
    // heightmap's list.
    Heightmap::ColliderList& colliders = heightmap.GetColliders();
    if (colliders.front() != &m_HeightmapLink)
    {
        m_HeightmapLink.RemoveFromList();
        colliders.push_front(m_HeightmapLink);
    }
    // A change of m_EnableTreeColliders takes effect here, at the next rebuild, since its setter
    // only stores the value.
    if (m_EnableTreeColliders && IsWorldPlaying())
        CreateTreeColliders();
}

void TerrainCollider::ReleaseShape()
{
    Super::ReleaseShape();
    ReleaseTreeColliders();
    m_HeightmapLink.RemoveFromList();
}

void TerrainCollider::GetShapeWorldPose(const Transform& transform, Vector3f& position, Quaternionf& rotation) const
{
    position = transform.GetPosition();
    rotation = Quaternionf(0, 0, 0, 1);
}

void TerrainCollider::TransformChanged(uint32_t changeMask)
{
    Super::TransformChanged(changeMask);
    if (m_Shape != nullptr)
        UpdateStaticActorPose();
}

void TerrainCollider::UpdateStaticActorPose()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    const physicskit::Pose pose(go->QueryTransform()->GetPosition(), Quaternionf(0, 0, 0, 1));
    if (m_Shape != nullptr)
        m_Shape->getActor()->setGlobalPose(pose, true);
    // Cells that received no tree hold null. The tree shapes are placed relative to their actor,
    // so moving the actor carries them along.
    for (physicskit::RigidStatic* actor : m_TreeActors)
        if (actor != nullptr)
            actor->setGlobalPose(pose, true);
}

void TerrainCollider::TerrainChanged(int flags)
{
    // Compares the whole value, not a bit, so flags combined with others release nothing.
    if (flags == kTerrainChangedWillBeDestroyed)
        ReleaseShape();
}

void TerrainCollider::ReleaseTreeColliders()
{
    for (physicskit::RigidStatic* actor : m_TreeActors)
        if (actor != nullptr)
            actor->release();
    m_TreeActors.free_memory();
}

void TerrainCollider::CreateTreeColliders()
{
    using namespace terrain_collider;
    TerrainData* data = GetTerrainData();
    ITerrainManager* terrains = GetITerrainManager();
    PhysicsKitState& kit = GetPhysicsKitState();
    if (data == nullptr || terrains == nullptr || kit.physics == nullptr || kit.scene == nullptr || m_Shape == nullptr)
        return;
    // Tree positions are fractions of this size, so an x of 0.5 on a terrain 1000 wide lies at
    // 500.
    const Vector3f size = terrains->GetHeightmapSize(data->GetHeightmap());
    const TreeDatabase& trees = data->GetTreeDatabase();

    // One list per prototype, filled once, so a prefab's hierarchy is not walked again for each of
    // its trees. A missing prefab leaves an empty list, and its trees are skipped below.
    std::vector<PartList> parts(trees.GetTreePrototypes().size());
    bool any = false;
    for (size_t j = 0; j < parts.size(); ++j)
    {
        GameObject* prefab = trees.GetTreePrototypes()[j].prefab.Get();
        if (prefab == nullptr || prefab->QueryTransform() == nullptr)
            continue;
        CollectParts(*prefab, true, *prefab->QueryTransform(), *prefab, parts[j]);
        any |= !parts[j].empty();
    }
    if (!any)
        return;

    // Falls back to the first material the physics object holds; with none at all, no tree shapes
    // are made.
    physicskit::Material* material = GetKitMaterial();
    if (material == nullptr)
        kit.physics->getMaterials(&material, 1, 0);
    if (material == nullptr)
        return;
    const TreeDatabase::InstanceList& instances = trees.GetInstances();
    const int g = TreeGridSize(instances.size());
    const int cells = g * g;
    // Expects the array to be empty, as CreateShape leaves it through ReleaseShape. Slots start as
    // null and get an actor when the first tree falls into them.
    m_TreeActors.resize((size_t)cells, nullptr);
    const physicskit::Pose actorPose(GetGameObject().QueryTransform()->GetPosition(), Quaternionf(0, 0, 0, 1));

    const physicskit::FilterData simulation = m_Shape->getSimulationFilterData();
    const physicskit::FilterData query = m_Shape->getQueryFilterData();
    for (const TreeInstance& instance : instances)
    {
        // The prototype list can change before the data's consistency check runs again.
        if (instance.index < 0 || (size_t)instance.index >= parts.size() || parts[(size_t)instance.index].empty())
            continue;
        // With g at 4, a tree at x 0.5 and z 0.25 goes to 2 + 1 * 4 = 6. A tree at 1 and 1 gives
        // 20, which the clamp brings to 15. The cell decides only the grouping, never where the
        // tree stands.
        int cell = (int)((float)g * instance.position.x) + (int)((float)g * instance.position.z) * g;
        cell = cell < 0 ? 0 : cell > cells - 1 ? cells - 1 : cell;
        physicskit::RigidStatic*& actor = m_TreeActors[(size_t)cell];
        if (actor == nullptr)
        {
            actor = kit.physics->createRigidStatic(actorPose);
            if (actor == nullptr)
            {
                ErrorStringObject("Could not create tree colliders. Maybe there are more trees than PhysX can handle?",
                                  GetInstanceID());
                // Trees are all or nothing: one failure drops the actors already made. It also
                // frees the array that the actor reference points into, so the method must return
                // at once.
                ReleaseTreeColliders();
                return;
            }
            kit.scene->addActor(*actor);
        }
        const Vector3f t(size.x * instance.position.x, size.y * instance.position.y, size.z * instance.position.z);
        const Vector3f s(instance.widthScale, instance.heightScale, instance.widthScale);
        for (const TreeColliderPart& part : parts[(size_t)instance.index])
        {
            // The offset inside the prefab is stretched by the tree's width and height, so a part
            // 2 up on a tree of height scale 1.5 sits 3 above its base. The rotation is the part's
            // own.
            const physicskit::Pose local(t + Vector3f(part.pose.p.x * s.x, part.pose.p.y * s.y, part.pose.p.z * s.z), part.pose.q);
            physicskit::GeometryHolder geometry;
            if (!MakeGeometry(*part.collider, s, geometry))
                continue;
            physicskit::Shape* shape = actor->createShape(geometry.any(), *material, kColliderNewShapeFlags);
            if (shape == nullptr)
            {
                ErrorString("Could not create tree colliders. Maybe there are more Trees than PhysX can handle?");
                ReleaseTreeColliders();
                return;
            }
            shape->setLocalPose(local);
            shape->setFlags(m_Shape->getFlags());
            shape->setContactOffset(m_Shape->getContactOffset());
            shape->setRestOffset(m_Shape->getRestOffset());
            shape->userData = m_Shape->userData;
            // The layer comes from the prefab object that holds the collider, while the remaining
            // filter bits are the terrain's.
            shape->setSimulationFilterData(WithLayer(simulation, part.layer));
            shape->setQueryFilterData(WithLayer(query, part.layer));
        }
    }
}
