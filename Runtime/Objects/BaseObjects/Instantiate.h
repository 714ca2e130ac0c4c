#pragma once
// [SECTION] Instantiate: copies of an object, or of a game object's whole hierarchy.
// A game object, or any component on one, is copied with its whole transform subtree and
// every component of every game object in it; anything else (an asset, a component without
// a game object) is copied alone. Three passes: empty clones of the exact classes are made
// and wired into a new transform hierarchy (under the object lock); each source's
// serialized data is written to memory and read into its clone; every reference a clone
// holds to an object of the copied set is redirected to that object's clone (references to
// anything else, shared assets among them, stay). Then the returned clone's name gets
// "(Clone)" and all clones are woken as if created from code (mode 4), awake-queue order.
//
//   Object* enemy = CloneObjectAt(*prefab, position, rotation);
//   Object* row = CloneObjectWithParent(*template, *listTransform, false);
//
// Sections: the remap table, entry points, the passes. Main thread only.

#include <stddef.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"

class Transform;
struct Quaternionf;
struct Vector3f;

// [SECTION] The remap table: (source, clone) instance-ID pairs, sorted by source once all
// clones exist; source IDs are unique.
class RemapTable
{
public:
    struct Pair
    {
        InstanceID source;
        InstanceID clone;
    };

    explicit RemapTable(MemLabelIdentifier label = kMemTempAlloc);

    void Add(InstanceID source, InstanceID clone) { m_Pairs.PushBack(Pair{source, clone}); }
    void Sort();
    // Binary search on the sorted table: the clone's ID, or 0 when source is not copied.
    InstanceID Find(InstanceID source) const;

    size_t size() const { return m_Pairs.size(); }
    const Pair& operator[](size_t index) const { return m_Pairs[index]; }

private:
    dynamic_array<Pair> m_Pairs;
};

// Maps a reference to its target's clone when the target was copied; else unchanged.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const RemapTable& table) : m_Table(table) {}
    virtual ~RemapFunctorTempRemapTable() {}
    InstanceID GenerateInstanceID(InstanceID oldID, uint32_t metaFlags) override;

private:
    const RemapTable& m_Table;
};

// [SECTION] Entry points: each answers the clone of source (a component's clone for a
// component), null when nothing could be made.
Object* CloneObject(Object& source);
// Under parent; worldPositionStays keeps the source's world pose, otherwise its local one.
// The parent's game object gets "OnTransformChildrenChanged".
Object* CloneObjectWithParent(Object& source, Transform& parent, bool worldPositionStays);
// Woken first, then placed at the world position and rotation.
Object* CloneObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation);
Object* CloneObjectAtWithParent(Object& source, Transform& parent, const Vector3f& position,
                                const Quaternionf& rotation);

// [SECTION] The passes
// Produces, copies and remaps; fills table; answers the source's clone (not renamed, not
// woken).
Object* CloneObjectImpl(Object& source, Transform* parent, RemapTable& table);
// Empty clones of the subtree's game objects and components in a new hierarchy (or in the
// parent's, linked under it), their pairs added to table; the caller holds the object lock.
// Answers the clone of root.
Transform* CloneHierarchy(Transform& root, Transform* parent, RemapTable& table);
// Clears every clone's hide flags and wakes them all (mode 4, no consistency checks).
// Answers the clone to hand out: for a transform, its game object's transform after the
// awake (an awake may have replaced it).
Object* AwakeClones(Object* clone, const RemapTable& table);
// The source's world position, rotation and scale (and for a rect transform its rect size
// and pivot position) on the clone's transform; nothing when either has none.
void CopyWorldPose(Object& source, Object& clone);
