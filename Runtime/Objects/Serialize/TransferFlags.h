#pragma once
// [SECTION] Option bits of a transfer and meta flags of a field.
// Every transfer carries 32 option bits (TransferFlags) chosen by its caller; every field a
// transfer routine visits may carry meta flags (TransferMetaFlags), which the type tree
// records and children inherit.

#include <stdint.h>

enum TransferFlags : uint32_t
{
    kNoTransferFlags = 0,
    // Persistent pointers are converted between instance IDs and (file ID, path ID) pairs.
    kNeedsInstanceIDRemapping = 0x1,
    // JSON kinds: fields with meta flag kSkippableField are left out, both ways.
    kSkipSkippableFields = 0x2,
    // With meta flag kIgnoreInIndexing, a generated tree gives the node index -1.
    kSkipIndexedFields = 0x20,
    // JSON kinds: managed objects get no serialization callbacks.
    kNoSerializationCallbacks = 0x80,
    // Every read of a serialized file.
    kReadingSerializedFile = 0x100,
    // The data is in the other byte order.
    kSwapEndianess = 0x200,
    // A tree generated to be compared with a stored one.
    kGenerateTreeForComparison = 0x2000,
    // Component's m_GameObject is skipped by every kind (cloning).
    kSkipGameObjectReference = 0x4000,
    // Object reads of the persistent manager.
    kPersistentManagerRead = 0x800000,
    // The object comes from a built-in resources file.
    kBuiltinResourcesFile = 0x01000000,
    // Optional data is left out: compressed clips drop their compressed rotation curves (the
    // clip's rotation curves stay as they are in memory).
    kLeaveOutOptionalData = 0x02000000,
};

enum TransferMetaFlags : uint32_t
{
    kNoMetaFlags = 0,
    kHideInEditorMask = 0x1,          // strings give their "Array" node this flag
    kReadOnlyInEditorMask = 0x4,      // shown, not editable (sizes and weights of baked assets)
    kTreatIntegerValueAsBoolean = 0x100,  // JSON: an 8-bit unsigned field is true / false
    kIgnoreInIndexing = 0x1000,       // see kSkipIndexedFields
    kAlignBytesFlag = 0x4000,         // the field is followed by alignment to 4 bytes
    kAnyChildUsesAlignBytesFlag = 0x8000,  // some field inside the node is
    kSkippableField = 0x80000,        // left out by transfers with kSkipSkippableFields (own flags only)
    kBitMaskField = 0x400000,         // the value is a mask of bits (layer masks)
    kTransferUsingFlowMappingStyle = 0x200000,  // the node of a small vector (flow-mapping style)
    kDontAnimate = 0x800000,          // curves may not drive the field (lightmap and sorting fields)
    kTransferAsHex64 = 0x1000000,     // JSON: a 64-bit integer is 16 hexadecimal digits
};
