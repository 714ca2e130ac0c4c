// The tree database's run time: prepared prototypes from their prefabs, the checks of the
// instance list after load, and the instance matrices.
#include <math.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Billboards/BillboardRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"

namespace tree_prototypes
{
    enum { kCopyHideFlags = 61 };
    const float kBillboardWidthFactor = 1.9f;

    // Property indices, looked up when GetNames first runs and then shared by all prototypes.
    struct Names
    {
        int32_t color = PropertyNameToIndex("_Color");
        int32_t cutoff = PropertyNameToIndex("_Cutoff");
        int32_t halfOverCutoff = PropertyNameToIndex("_HalfOverCutoff");
        int32_t bendTree = PropertyNameToIndex("_TerrainEngineBendTree");
    };
    const Names& GetNames()
    {
        static const Names names;
        return names;
    }

    void WarnAbout(const GameObject& prefab, const char* format)
    {
        WarningStringObject(Format(format, prefab.GetName()).c_str(), prefab.GetInstanceID());
    }

    // Replaces the copy at the slot (the old one destroyed).
    void StoreCopy(dynamic_array<Material*>& copies, int slot, Material& source)
    {
        // The old copy goes first, so the source must not be that copy. The new one belongs to the
        // list until ReleaseMaterials or another call here destroys it.
        DeleteObjectInternal(copies[(size_t)slot]);
        copies[(size_t)slot] = Material::CreateMaterialCopy(source, kCopyHideFlags);
    }

    // True when the minimum is +infinity on all three axes or the maximum is -infinity on all
    // three. One infinite axis isn't enough.
    bool IsEmpty(const MinMaxAABB& box)
    {
        const Vector3f& lo = box.GetMin();
        const Vector3f& hi = box.GetMax();
        return (isinf(lo.x) && lo.x > 0 && isinf(lo.y) && lo.y > 0 && isinf(lo.z) && lo.z > 0) ||
               (isinf(hi.x) && hi.x < 0 && isinf(hi.y) && hi.y < 0 && isinf(hi.z) && hi.z < 0);
    }

    // The LODGroup path: every level's entries mesh renderers with their materials, or a
    // billboard renderer in the last level; false (warned) otherwise.
    bool PrepareLODGroup(TreeDatabase::PreparedPrototype& record, const GameObject& prefab, const LODGroup& group)
    {
        // Remembers the billboard that was accepted. Mesh entries after it leave it as it is, and
        // it stays at none for a group of meshes only.
        InstanceID billboard = kInstanceIDNone;
        const std::vector<LOD>& levels = group.GetLODs();
        for (size_t i = 0; i < levels.size(); ++i)
            for (const LODRenderer& entry : levels[i].renderers)
            {
                Renderer* renderer = entry.renderer.Get();
                if (renderer != nullptr && renderer->IsDerivedFrom(*::TypeOf<MeshRenderer>()))
                {
                    // One renderer with no or missing materials rejects the whole prefab, not just
                    // its level.
                    if (!CheckTreeMaterials(*renderer, prefab))
                        return false;
                    continue;
                }
                const bool isBillboard = renderer != nullptr && renderer->IsDerivedFrom(*::TypeOf<BillboardRenderer>());
                billboard = isBillboard ? renderer->GetInstanceID() : kInstanceIDNone;
                // With three levels a billboard passes only at i = 2. A null entry isn't a
                // billboard and ends in the second warning.
                if (isBillboard && i + 1 == levels.size())
                    continue;
                if (isBillboard)
                    WarnAbout(prefab, "The tree %s couldn't be instanced because billboard can only appear as the last LOD.");
                else
                    WarnAbout(prefab, "The tree %s couldn't be instanced because one of its LODs contains renderer of type "
                                      "other than MeshRenderer and BillboardRenderer.");
                return false;
            }
        const MinMaxAABB box = group.CalculateLocalBounds();
        if (IsEmpty(box))
        {
            WarnAbout(prefab, "The tree %s couldn't be instanced because bounds could not be determined.");
            return false;
        }
        // The record is written only after all checks have passed, so a rejected group leaves
        // these fields untouched.
        record.bounds = AABB(box.GetCenter(), box.GetExtent());
        record.kind = TreeDatabase::kPrototypeLODGroup;
        record.lodGroup = group.GetInstanceID();
        record.billboardRenderer = billboard;
        return true;
    }

    // The mesh path: the mesh filter's mesh and the renderer's materials; false (warned) when
    // either is missing.
    bool PrepareMesh(TreeDatabase::PreparedPrototype& record, const GameObject& prefab, float bend)
    {
        // Both components are looked up on the prefab's own object, and the mesh must resolve as
        // well.
        MeshFilter* filter = prefab.QueryComponent<MeshFilter>();
        Renderer* renderer = prefab.QueryComponent<Renderer>();
        Mesh* mesh = filter != nullptr ? PPtr<Mesh>::FromInstanceID(filter->GetSharedMeshID()).Get() : nullptr;
        if (filter == nullptr || renderer == nullptr || mesh == nullptr)
        {
            WarnAbout(prefab, "The tree %s couldn't be instanced because the prefab contains no valid mesh renderer.");
            return false;
        }
        if (!CheckTreeMaterials(*renderer, prefab))
            return false;
        record.kind = TreeDatabase::kPrototypeMesh;
        record.mesh = mesh->GetInstanceID();
        const size_t count = (size_t)renderer->GetMaterialCount();
        // The four lists run parallel by material slot and begin with neutral values. SetMaterial
        // checks its slot against their size, so they have to be sized before the loop.
        record.alphaCutoffFactors.resize(count, 1.0f);
        record.materials.resize(count, nullptr);
        record.materialColors.resize(count, ColorRGBAf(1, 1, 1, 1));
        record.billboardMaterials.resize(count, nullptr);
        for (int slot = 0; slot < (int)count; ++slot)
        {
            Material* material = PPtr<Material>::FromInstanceID(renderer->GetMaterialID(slot)).Get();
            // A shader without a billboard version is only warned about; the prototype is still
            // accepted.
            if (!record.SetMaterial(slot, material))
                WarnAbout(prefab, "The tree %s must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting "
                                  "will not work correctly.");
        }
        const AABB& bounds = mesh->GetBounds();
        record.bounds = bounds;
        const Vector3f& c = bounds.GetCenter();
        const Vector3f& e = bounds.GetExtent();
        // These sizes are taken from the mesh's own bounds, before Set multiplies record.bounds by
        // the prefab scale.
        record.boundsHeight = 2.0f * e.y;
        record.top = c.y + e.y;
        // The farthest side of the box from the origin in x or z, as the mesh may sit off centre.
        // A centre of 1 with an extent of 2 reaches from -1 to 3, so the reach is 3 and the width
        // 1.9 * 3 = 5.7.
        const float reach = std::max(std::max(fabsf(c.x - e.x), fabsf(c.x + e.x)), std::max(fabsf(c.z - e.z), fabsf(c.z + e.z)));
        record.billboardWidth = kBillboardWidthFactor * reach;
        record.widthToHeightRatio = record.billboardWidth / record.boundsHeight;
        record.bendFactor = bend;
        return true;
    }
}

// Both kinds of prototype pass through here. It needs at least one material and all of them
// resolved, and it warns about the first problem only.
bool CheckTreeMaterials(const Renderer& renderer, const GameObject& prefab)
{
    using namespace tree_prototypes;
    const int count = renderer.GetMaterialCount();
    if (count == 0)
    {
        WarnAbout(prefab, "The tree %s couldn't be instanced because it has no material.");
        return false;
    }
    for (int i = 0; i < count; ++i)
        if (PPtr<Material>::FromInstanceID(renderer.GetMaterialID(i)).Get() == nullptr)
        {
            WarnAbout(prefab, "The tree %s couldn't be instanced because one of the materials is missing.");
            return false;
        }
    return true;
}

void TreeDatabase::PreparedPrototype::Set(const TreePrototype& prototype, bool ignorePrefabScale, float bend)
{
    using namespace tree_prototypes;
    // The kind stays none until the preparation succeeds, so an early return leaves a record that
    // counts as unprepared. The prefab's id is noted even if the object is gone.
    kind = kPrototypeNone;
    prefab = prototype.prefab.GetInstanceID();
    GameObject* object = prototype.prefab.Get();
    if (object == nullptr)
        return;
    bool prepared = false;
    // An LOD group on the prefab takes precedence over its mesh filter. The bend factor is used on
    // the mesh path only.
    if (const LODGroup* group = object->QueryComponent<LODGroup>())
        prepared = PrepareLODGroup(*this, *object, *group);
    else
        prepared = PrepareMesh(*this, *object, bend);
    if (!prepared)
    {
        // Repeated here so that a failed preparation can't leave a usable kind behind.
        kind = kPrototypeNone;
        return;
    }
    const Transform* transform = object->QueryTransform();
    // The lossy scale includes the scales of the parents. Ignoring it gives 1 on each axis, which
    // leaves the bounds as they are.
    scale = ignorePrefabScale || transform == nullptr ? Vector3f(1, 1, 1) : transform->GetLossyScale();
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    // Centre and extent are both scaled per axis: an extent of 2 with a scale of 3 becomes 6.
    // Users of the bounds must therefore add the instance's scale only, while the instance
    // matrices, which work on the unscaled mesh, apply both.
    bounds = AABB(Vector3f(c.x * scale.x, c.y * scale.y, c.z * scale.z), Vector3f(e.x * scale.x, e.y * scale.y, e.z * scale.z));
}

// Stores a slot's colour and cutoff factor and makes two copies of the material, one for the mesh
// and one for the billboard. It returns false only if the shader names no billboard shader; a bad
// slot or a null material changes nothing and returns true, so the caller doesn't warn.
bool TreeDatabase::PreparedPrototype::SetMaterial(int slot, Material* material)
{
    using namespace tree_prototypes;
    if (slot < 0 || (size_t)slot >= materials.size() || material == nullptr)
        return true;
    const Names& names = GetNames();
    const ColorRGBAf color = material->HasProperty(names.color) ? material->GetColor(names.color) : ColorRGBAf(1, 1, 1, 1);
    float factor = 1.0f;
    // The factor brings the cutoff to one half: a cutoff of 0.25 gives 2, and 0.5 gives 1.
    // Materials without the property keep 1.
    if (material->HasProperty(names.cutoff))
        factor = 0.5f / material->GetFloat(names.cutoff);
    materialColors[(size_t)slot] = color;
    alphaCutoffFactors[(size_t)slot] = factor;
    // Copies are used so that the changes made below don't reach the prefab's material.
    StoreCopy(materials, slot, *material);
    StoreCopy(billboardMaterials, slot, *material);

    Material* billboard = billboardMaterials[(size_t)slot];
    Shader* shader = billboard != nullptr ? billboard->GetShader() : nullptr;
    Shader* dependency = shader != nullptr ? shader->FindDependency("BillboardShader") : nullptr;
    // By now the colour, the factor and both copies are stored, so on false the slot is still
    // filled and its billboard copy keeps the source's shader.
    if (dependency == nullptr)
        return false;
    billboard->SetShader(dependency);
    // Colour and factor are set after the shader was exchanged, from the values read off the
    // source material.
    billboard->SetColor(names.color, color);
    billboard->SetFloat(names.halfOverCutoff, factor);
    Matrix4x4f identity;
    identity.SetIdentity();
    // An identity bend matrix, so the billboard material starts out unbent.
    billboard->SetMatrix(names.bendTree, identity.GetPtr());
    return true;
}

// Destroys the copies made by SetMaterial. The slots are set to null through the reference, so
// another call finds no stale pointers, and the lists keep their size.
void TreeDatabase::PreparedPrototype::ReleaseMaterials()
{
    for (Material*& copy : billboardMaterials)
    {
        DeleteObjectInternal(copy);
        copy = nullptr;
    }
    for (Material*& copy : materials)
    {
        DeleteObjectInternal(copy);
        copy = nullptr;
    }
}

void TreeDatabase::RefreshPrototypes()
{
    // Has to come before the clear, which would drop the pointers to the material copies without
    // destroying the materials.
    ReleasePrototypes();
    m_Prepared.clear();
    m_Prepared.resize(m_TreePrototypes.size());
    for (size_t j = 0; j < m_TreePrototypes.size(); ++j)
    {
        const TreePrototype& prototype = m_TreePrototypes[j];
        // A missing prefab is reported but its record stays in place as a default one. Instances
        // refer to prototypes by index, so leaving it out would shift those that follow.
        if (prototype.prefab.Get() != nullptr)
            m_Prepared[j].Set(prototype, m_IgnorePrefabScale, prototype.bendFactor);
        else
            ErrorStringObject("A tree couldn't be loaded because the prefab is missing.",
                              m_Owner != nullptr ? m_Owner->GetInstanceID() : kInstanceIDNone);
    }
    // Comes last, so that users told to flush find the finished list.
    if (m_Owner != nullptr)
        m_Owner->UpdateUsers(kTerrainChangedFlushEverythingImmediately);
}

// Clamps the positions to 0..1 and drops instances whose prototype doesn't exist, keeping the
// order of the others. With two prototypes, the indices 0, 5, 1 become 0, 1, and 5 is reported.
void TreeDatabase::ValidateTrees()
{
    const int32_t prototypes = (int32_t)m_TreePrototypes.size();
    dynamic_array<int32_t> invalid(kMemTempAlloc);
    size_t kept = 0;
    for (size_t i = 0; i < m_Instances.size(); ++i)
    {
        TreeInstance instance = m_Instances[i];
        instance.position = Vector3f(std::clamp(instance.position.x, 0.0f, 1.0f), std::clamp(instance.position.y, 0.0f, 1.0f),
                                     std::clamp(instance.position.z, 0.0f, 1.0f));
        if (instance.index < 0 || instance.index >= prototypes)
        {
            invalid.push_back(instance.index);
            continue;
        }
        // Compacts in place: kept is never greater than i, so a write can't overtake an entry that
        // is still to be read.
        m_Instances[kept++] = instance;
    }
    m_Instances.resize_without_fill(kept);
    // Sorting puts equal indices side by side, so the comparison with the predecessor reports each
    // once: 7, 5, 7 gives one error for 5 and one for 7.
    std::sort(invalid.begin(), invalid.end());
    const InstanceID context = m_Owner != nullptr ? m_Owner->GetInstanceID() : kInstanceIDNone;
    for (size_t i = 0; i < invalid.size(); ++i)
        if (i == 0 || invalid[i] != invalid[i - 1])
            ErrorStringObject(Format("Tree removed: invalid prototype %d", invalid[i]).c_str(), context);
}

// Frees the material copies only; the records remain, and RefreshPrototypes clears them itself
// afterwards.
void TreeDatabase::ReleasePrototypes()
{
    for (PreparedPrototype& record : m_Prepared)
        record.ReleaseMaterials();
}

// Position and scale without the instance's rotation. The widthScale acts on both x and z, the
// heightScale on y: a prefab scale of (1, 2, 1) with 1.5 and 0.5 gives (1.5, 1, 1.5).
Matrix4x4f GetTreeInstanceMatrixUnrotated(const TreeDatabase::PreparedPrototype& prototype, const Vector3f& position,
                                          const TreeInstance& instance)
{
    const Vector3f scale(prototype.scale.x * instance.widthScale, prototype.scale.y * instance.heightScale,
                         prototype.scale.z * instance.widthScale);
    Matrix4x4f matrix;
    matrix.SetTRS(position, Quaternionf(0, 0, 0, 1), scale);
    return matrix;
}

Matrix4x4f GetTreeInstanceMatrix(const TreeDatabase::PreparedPrototype& prototype, const Vector3f& position,
                                 const TreeInstance& instance)
{
    // Only LOD group trees turn with their instance; for the other kinds the rotation is left out.
    if (prototype.kind != TreeDatabase::kPrototypeLODGroup)
        return GetTreeInstanceMatrixUnrotated(prototype, position, instance);
    // The rotation is in radians about the y axis, and the quaternion takes half of it: a half
    // turn gives (0, 1, 0, 0).
    const float half = instance.rotation * 0.5f;
    const Vector3f scale(prototype.scale.x * instance.widthScale, prototype.scale.y * instance.heightScale,
                         prototype.scale.z * instance.widthScale);
    Matrix4x4f matrix;
    matrix.SetTRS(position, Quaternionf(0, sinf(half), 0, cosf(half)), scale);
    return matrix;
}
