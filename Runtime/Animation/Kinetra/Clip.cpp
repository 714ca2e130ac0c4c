// The stored forms of the runtime clip's three curve stores and its binding link.
#include "Runtime/Animation/Kinetra/Clip.h"

#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace kinetra
{
    template<class TransferFunction>
    void StreamedClip::Transfer(TransferFunction& transfer)
    {
        // dataSize counts 32-bit words, not bytes: a frame with two keys takes 2 + 2 × 5 = 12.
        TransferConstantArray(transfer, data, dataSize, "data");
        // Stored separately because the word count depends on the number of keys and can't yield
        // the number of curves.
        transfer.Transfer(curveCount, "curveCount");
    }

    template<class TransferFunction>
    void DenseClip::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FrameCount, "m_FrameCount");
        transfer.Transfer(m_CurveCount, "m_CurveCount");
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_BeginTime, "m_BeginTime");
        TransferConstantArray(transfer, m_SampleArray, m_SampleArraySize, "m_SampleArray");
    }

    template<class TransferFunction>
    void ConstantClip::Transfer(TransferFunction& transfer)
    {
        // With one float per curve, dataSize doubles as the curve count of this store.
        TransferConstantArray(transfer, data, dataSize, "data");
    }

    template<class TransferFunction>
    void Clip::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StreamedClip, "m_StreamedClip");
        transfer.Transfer(m_DenseClip, "m_DenseClip");
        transfer.Transfer(m_ConstantClip, "m_ConstantClip");
        // The header just forward-declares ValueArrayConstant; ValueArray.h is included above so
        // that the linked type is complete here.
        transfer.Transfer(m_Binding, "m_Binding");
    }
}

// New clip records with a Transfer body in this file belong in this list too.
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::StreamedClip)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::DenseClip)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::ConstantClip)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::Clip)
