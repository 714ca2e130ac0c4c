#pragma once
// [SECTION] AvatarMask: the parts of a body a layer or playable animates: thirteen human
// body parts (1 = included) and transform paths below the root with weights.
//
// Stored form, after "m_Name": "m_Mask" (vector of "unsigned int", its data node meta flag
// 0x4), "m_Elements" (vector of "TransformMaskElement": "m_Path" string, "m_Weight" float
// with meta flag 0x4). Reads keep the stored counts, also a mask count other than 13; older
// files' "elements", "path" and "weight" read into these fields (renames registered with
// the other built-in ones). Readers of body parts use GetBodyPart: past the stored entries
// a part counts as included, and entries past the thirteenth are ignored.
//
// Its dependents hear "OnDidModifyMotion" after a load; clean-up unlinks them.

#include <stdint.h>

#include "Runtime/Animation/Data/RecordList.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/DependentList.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"

struct TransformMaskElement
{
    core::string m_Path;
    float m_Weight = 0.0f;

    static const char* GetTypeString() { return "TransformMaskElement"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumByteSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

typedef RecordList<TransformMaskElement> TransformMaskElementList;

class AvatarMask : public NamedObject
{
    MORVA_OBJECT_CLASS(AvatarMask, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 319 };
    enum : uint32_t { kBodyPartCount = 13 };

    explicit AvatarMask(MemLabelIdentifier label = kMemAnimation, CreationMode mode = kCreateObjectDefault);
    ~AvatarMask() override {}

    // Thirteen parts included, no elements.
    void Reset() override;
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;

    // The stored flag of a part with a stored entry; 1 (included) otherwise.
    uint32_t GetBodyPart(uint32_t part) const;

    dynamic_array<uint32_t>& GetMask() { return m_Mask; }
    const dynamic_array<uint32_t>& GetMask() const { return m_Mask; }
    TransformMaskElementList& GetElements() { return m_Elements; }
    const TransformMaskElementList& GetElements() const { return m_Elements; }
    DependentList& GetDependents() { return m_Dependents; }

private:
    TransformMaskElementList m_Elements;
    dynamic_array<uint32_t> m_Mask;
    DependentList m_Dependents;
};
