#pragma once
// [SECTION] Copying objects and collecting references through their transfers.
// CopySerialized copies one object's serialized state into another of exactly the same
// class through a byte buffer; the destination keeps its instance ID and its game object
// (every transfer skips Component's m_GameObject, option 0x4000) and is checked and woken
// (mode 0) afterwards. References are copied as they are: the copy points to the same
// objects as the source.
//
//   CopySerialized(*sharedMesh, *ownMesh);
//   std::set<InstanceID> kept;
//   CollectStrongReferences(*gameObject, kept);   // it, its components, their strong targets
//
// Sections: buffers, copying, strong references. Main thread only: references may load
// objects.

#include <set>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"

// [SECTION] Buffers
// Replaces the buffer's content (its storage freed first) with the object's binary form;
// "Error while writing serialized data." when the writer does not end at the buffer's size.
void WriteObjectToBuffer(Object& object, dynamic_array<uint8_t>& buffer, uint32_t options);
// Reads the object's fields from the buffer in the object's label; "Error while reading
// serialized data." when the read ran past the buffer. Reading fewer bytes is not reported.
void ReadObjectFromBuffer(Object& object, const dynamic_array<uint8_t>& buffer, uint32_t options);

// [SECTION] Copying
// Another class (a subclass too), or a different tree for a class whose layout depends on
// its script (Object::IsScriptComponent), logs "Source and Destination Types do not
// match" and changes nothing.
void CopySerialized(Object& source, Object& destination);

// [SECTION] Strong references
typedef std::set<InstanceID> InstanceIDSet;

// Follows every reference with meta flag 0x40 depth first and adds each object reached
// once; an ID that resolves to nothing is neither added nor followed.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(InstanceIDSet& collected) : m_Collected(&collected) {}
    virtual ~IDCollectorFunctor() {}

    // Answers the ID unchanged.
    InstanceID MapInstanceID(InstanceID instanceID, uint32_t metaFlags);
    InstanceID GenerateInstanceID(InstanceID oldID, uint32_t metaFlags) override { return MapInstanceID(oldID, metaFlags); }

private:
    InstanceIDSet* m_Collected;
};

// Adds the object and everything it reaches through strong references.
void CollectStrongReferences(Object& object, InstanceIDSet& collected);
