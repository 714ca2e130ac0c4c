/*
 * Gives the blend tree records their serialized form. One template body per record serves the
 * different transfer kinds, and a count travels with its array through TransferConstantArray
 * instead of as a field of its own. Control runs from the tree to its node array, from a node to
 * its three data records, and from the 2D record to its neighbor lists. Field order and names are
 * the format, so changing either changes what stored data means. The node also upgrades version 1
 * data.
 */
#include "Runtime/Animation/Kinetra/BlendTreeConstant.h"

#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace kinetra
{
    template<class TransferFunction>
    void Blend1dDataConstant::Transfer(TransferFunction& transfer)
    {
        TransferConstantArray(transfer, m_ChildThresholdArray, m_ChildCount, "m_ChildThresholdArray");
    }

    template<class TransferFunction>
    void MotionNeighborList::Transfer(TransferFunction& transfer)
    {
        TransferConstantArray(transfer, m_NeighborArray, m_Count, "m_NeighborArray");
    }

    template<class TransferFunction>
    void Blend2dDataConstant::Transfer(TransferFunction& transfer)
    {
        TransferConstantArray(transfer, m_ChildPositionArray, m_ChildCount, "m_ChildPositionArray");
        TransferConstantArray(transfer, m_ChildMagnitudeArray, m_ChildMagnitudeCount, "m_ChildMagnitudeArray");
        TransferConstantArray(transfer, m_ChildPairVectorArray, m_ChildPairVectorCount, "m_ChildPairVectorArray");
        TransferConstantArray(transfer, m_ChildPairAvgMagInvArray, m_ChildPairAvgMagInvCount, "m_ChildPairAvgMagInvArray");
        TransferConstantArray(transfer, m_ChildNeighborListArray, m_ChildNeighborListCount, "m_ChildNeighborListArray");
    }

    template<class TransferFunction>
    void BlendDirectDataConstant::Transfer(TransferFunction& transfer)
    {
        TransferConstantArray(transfer, m_ChildBlendEventIDArray, m_ChildCount, "m_ChildBlendEventIDArray");
        transfer.Transfer(m_NormalizedBlendValues, "m_NormalizedBlendValues");
        // The flag before this is a single byte; aligning brings the stream back to a 4-byte
        // boundary for whatever follows the record.
        transfer.Align();
    }

    template<class TransferFunction>
    void BlendTreeNodeConstant::Transfer(TransferFunction& transfer)
    {
        // Declared ahead of the fields; the version 1 branch at the end depends on the stored
        // version.
        transfer.SetVersion(2);
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
        TransferConstantArray(transfer, m_ChildIndices, m_ChildCount, "m_ChildIndices");
        transfer.Transfer(m_Blend1dData, "m_Blend1dData");
        transfer.Transfer(m_Blend2dData, "m_Blend2dData");
        transfer.Transfer(m_BlendDirectData, "m_BlendDirectData");
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_Duration, "m_Duration");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();

        // Decided at compile time, so transfer kinds that don't convert carry neither the version
        // test nor the allocation.
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Version 1 kept the thresholds in the node itself.
            if (transfer.IsStoredVersionAtMost(1))
            {
                // A record that is already linked is reused; otherwise a new one is made, because
                // the thresholds need somewhere to go.
                if (m_Blend1dData.IsNull())
                {
                    memory::Allocator* allocator = ConstantReadAllocator(transfer);
                    if (allocator == nullptr)
                        return;
                    Blend1dDataConstant* data = NewConstant<Blend1dDataConstant>(*allocator);
                    if (data == nullptr)
                    {
                        FailConstantRead(transfer);
                        return;
                    }
                    // The link has to be set before the next step, which reaches the record
                    // through it.
                    m_Blend1dData.Set(data);
                }
                // The name is looked up among the node's own fields, where version 1 had it, but
                // the values land in the 1D record.
                TransferConstantArray(transfer, m_Blend1dData->m_ChildThresholdArray, m_Blend1dData->m_ChildCount,
                                      "m_ChildThresholdArray");
            }
        }
    }

    template<class TransferFunction>
    void BlendTreeConstant::Transfer(TransferFunction& transfer)
    {
        TransferConstantArray(transfer, m_NodeArray, m_NodeCount, "m_NodeArray");
    }
}

// The template bodies are visible in this file alone, so a record that gains a Transfer here needs
// its line in this list.
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::Blend1dDataConstant)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::MotionNeighborList)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::Blend2dDataConstant)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::BlendDirectDataConstant)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::BlendTreeNodeConstant)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::BlendTreeConstant)
