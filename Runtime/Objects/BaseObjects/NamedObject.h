#pragma once
// [SECTION] NamedObject: the base of assets, an EditorExtension with a name.
// The name is a SharedString (common names point into the common-string buffer), empty at
// construction and allocated in the object's own label.

#include "Runtime/Objects/BaseObjects/EditorExtension.h"
#include "Runtime/Objects/BaseObjects/SharedString.h"

class NamedObject : public EditorExtension
{
    MORVA_OBJECT_CLASS(NamedObject, EditorExtension)
public:
    NamedObject(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}

    const char* GetName() const override { return m_Name.c_str(); }
    // Nothing happens when the text equals the current name (byte comparison).
    void SetName(const char* name) override;

    const SharedString& GetNameString() const { return m_Name; }

    // "m_Name", then aligned: the first field of every asset, which transfers through this.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_Name, "m_Name");
            transfer.Align();
        }
    }

protected:
    // Releases the name only.
    ~NamedObject() override {}

private:
    SharedString m_Name;
};
