/*
 * Stores a text asset's script and path and moves both through the engine's transfer system. One
 * templated routine serves reading, writing and type description, so the order of its calls
 * defines the stored layout.
 */
#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(TextAsset, 49);

namespace
{
    // The script text's field flags: hidden from the inspector and kept as raw bytes.
    constexpr int kScriptMetaFlags = 0x4000001;
}

TextAsset::TextAsset(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode), m_Script(label), m_PathName(label) {}

bool TextAsset::SetScriptDontDirty(const core::string& script)
{
    m_Script = script;
    return true;
}

// Transfers the base class's part alone, without the script or path. The body is visible only in
// this file, so a transfer type used elsewhere needs its own explicit instantiation at the end.
template<class TransferFunction>
void TextAsset::TransferNamedObjectOnly(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    TransferNamedObjectOnly(transfer);
    transfer.Transfer(m_Script, "m_Script", kScriptMetaFlags);
    // The script can have any length, so the stream is aligned before the next field.
    transfer.Align();
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
    transfer.Align();
}

MORVA_IMPLEMENT_TRANSFERS(TextAsset)

template void TextAsset::TransferNamedObjectOnly(BinaryWriteTransfer&);
template void TextAsset::TransferNamedObjectOnly(BinaryReadTransfer&);
template void TextAsset::TransferNamedObjectOnly(SwappedBinaryReadTransfer&);
template void TextAsset::TransferNamedObjectOnly(RemapPPtrTransfer&);
template void TextAsset::TransferNamedObjectOnly(TypeTreeTransfer&);
template void TextAsset::TransferNamedObjectOnly(ConvertingReadTransfer&);
