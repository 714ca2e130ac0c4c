#pragma once
// [SECTION] The clip's binding constant: one GenericBinding per curve, and the objects its
// reference curves switch between.
//   "genericBindings"   vector of GenericBinding (version 2, 28 bytes each: path, attribute,
//                       script reference, typeID, customType, isPPtrCurve, two zero bytes)
//   "pptrCurveMapping"  vector of PPtr<Object>
// Version-1 bindings stored the class as "classID" ("Type*"); it reads into the typeID, an ID
// no class registers entered as the registry's placeholder, -1 when missing.

#include "Runtime/Animation/Data/CurveRecords.h"
#include "Runtime/Core/Startup/AnimationBinding.h"

// The stored form of a binding's script: its instance ID as a "PPtr<Object>".
struct GenericBindingScript
{
    InstanceID instanceID;

    static constexpr size_t kMinimumByteSize = 12;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferPPtrInstanceID(instanceID, transfer);
    }
};

template<class TransferFunction>
void TransferGenericBinding(GenericBinding& binding, TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(binding.path, "path");
    transfer.Transfer(binding.attribute, "attribute");
    GenericBindingScript script{binding.script};
    transfer.Transfer(script, "script");
    binding.script = script.instanceID;
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
        {
            const TypeRecord* type = nullptr;
            TransferClassType(type, "classID", transfer);
            binding.classID = type != nullptr ? type->classID : -1;
        }
        else
            transfer.Transfer(binding.classID, "typeID");
    }
    else if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(binding.classID, "typeID");
    transfer.Transfer(binding.customType, "customType");
    transfer.Transfer(binding.isPPtrCurve, "isPPtrCurve");
    transfer.Align();
}

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings{kMemAnimation};
    dynamic_array<PPtr<Object>> pptrCurveMapping{kMemAnimation};

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};
