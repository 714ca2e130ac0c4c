#pragma once
// Test classes for copying and instantiating objects (class IDs 901541 to 901543): a
// component with references of each kind and a layout a test can switch, like a script's;
// an asset with a strong reference; an asset with a value and a name.

#include <vector>

#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class ReferencingComponent : public Morva::Component
{
    MORVA_OBJECT_CLASS(ReferencingComponent, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 901541 };
    ReferencingComponent(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}

    // Answers actsAsScript: the copy then compares the two layouts.
    bool IsScriptComponent() const override { return actsAsScript; }
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;

    // Serialized: value, target (plain reference), strong (meta flag 0x40), direct (a
    // direct pointer); extra only while hasExtraField (the layout switch).
    int value = 0;
    PPtr<Object> target;
    PPtr<Object> strong;
    GameObject* direct = nullptr;
    int extra = 0;

    // Not serialized.
    bool hasExtraField = false;
    bool actsAsScript = false;
    std::vector<int> awakeModes;
    int consistencyChecks = 0;

    // Every awake of any instance, in order.
    struct Awake
    {
        InstanceID instanceID;
        int mode;
        int value;  // the field's value at the time
        bool operator==(const Awake& other) const
        {
            return instanceID == other.instanceID && mode == other.mode && value == other.value;
        }
    };
    static std::vector<Awake>& AwakeLog();

protected:
    ~ReferencingComponent() override {}
};

class StrongLinkAsset : public NamedObject
{
    MORVA_OBJECT_CLASS(StrongLinkAsset, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 901542 };
    StrongLinkAsset(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}

    PPtr<Object> strong;  // meta flag 0x40
    PPtr<Object> weak;

protected:
    ~StrongLinkAsset() override {}
};

class ValueAsset : public NamedObject
{
    MORVA_OBJECT_CLASS(ValueAsset, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 901543 };
    ValueAsset(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}

    float value = 0;
    std::vector<int> list;

protected:
    ~ValueAsset() override {}
};
