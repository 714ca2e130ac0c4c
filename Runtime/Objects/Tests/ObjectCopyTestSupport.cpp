/*
 * Defines the transfer and callback bodies of three test classes and registers a class row for
 * each. A Transfer body passes the base class's fields on first and then its own, in a fixed
 * order. The component also records its awakes, in its own list and in a log shared by all
 * instances, so a test can check the calls a copy made and their order.
 */
#include "Runtime/Objects/Tests/ObjectCopyTestSupport.h"

#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ADD_CLASS_ROW(ReferencingComponent, "", 901541, 2, false);
MORVA_ADD_CLASS_ROW(StrongLinkAsset, "", 901542, 130, false);
MORVA_ADD_CLASS_ROW(ValueAsset, "", 901543, 130, false);

template<class TransferFunction>
void ReferencingComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "value");
    transfer.Transfer(target, "target");
    transfer.Transfer(strong, "strong", 0x40);
    transfer.Transfer(direct, "direct");
    // Read from the instance, so two components of one class can differ in layout by this last
    // field.
    if (hasExtraField)
        transfer.Transfer(extra, "extra");
}

MORVA_IMPLEMENT_TRANSFERS(ReferencingComponent)

std::vector<ReferencingComponent::Awake>& ReferencingComponent::AwakeLog()
{
    // Shared by every test in the process and not emptied here, so earlier entries stay until a
    // caller clears them.
    static std::vector<Awake> log;
    return log;
}

void ReferencingComponent::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    awakeModes.push_back(mode);
    // Stores value as it is now; a later change to the field leaves the entry alone.
    AwakeLog().push_back(Awake{GetInstanceID(), mode, value});
}

void ReferencingComponent::CheckConsistency()
{
    Super::CheckConsistency();
    ++consistencyChecks;
}

template<class TransferFunction>
void StrongLinkAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(strong, "strong", 0x40);
    transfer.Transfer(weak, "weak");
}

MORVA_IMPLEMENT_TRANSFERS(StrongLinkAsset)

template<class TransferFunction>
void ValueAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "value");
    transfer.Transfer(list, "list");
}

MORVA_IMPLEMENT_TRANSFERS(ValueAsset)
