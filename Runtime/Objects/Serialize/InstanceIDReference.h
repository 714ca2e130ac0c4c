#pragma once
// [SECTION] References kept as a plain instance ID.
// Records that hold a reference to an engine object as its instance ID (the GUI style's
// background and font) transfer it with TransferInstanceIDReference under a reference
// type name such as "PPtr<Texture2D>":
// - the JSON kinds write and read {"instanceID": id}, whatever the transfer flags;
// - every other kind uses the reference form of SerializeTraits.h ("m_FileID",
//   "m_PathID", converted with option 0x1; remapping visits it).

#include <type_traits>

#include "Runtime/Objects/Serialize/SerializeTraits.h"

class JsonWriteTransfer;
class JsonReadTransfer;

namespace InstanceIDReferenceForms
{
    struct AsReference
    {
        InstanceID* instanceID;

        static constexpr bool kMightContainPPtr = true;
        static const char* GetTypeString() { return "PPtr<Object>"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TransferPPtrInstanceID(*instanceID, transfer);
        }
    };

    struct AsInstanceIDMember
    {
        InstanceID* instanceID;

        static constexpr bool kMightContainPPtr = false;
        static const char* GetTypeString() { return "PPtr<Object>"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(*instanceID, "instanceID");
        }
    };
}

template<class TransferFunction>
void TransferInstanceIDReference(TransferFunction& transfer, InstanceID& instanceID, const char* name,
                                 const char* typeName, int metaFlags = kNoMetaFlags)
{
    if constexpr (std::is_same<TransferFunction, JsonWriteTransfer>::value ||
                  std::is_same<TransferFunction, JsonReadTransfer>::value)
    {
        InstanceIDReferenceForms::AsInstanceIDMember member{&instanceID};
        transfer.TransferWithTypeString(member, name, typeName, metaFlags);
    }
    else
    {
        InstanceIDReferenceForms::AsReference reference{&instanceID};
        transfer.TransferWithTypeString(reference, name, typeName, metaFlags);
    }
}
