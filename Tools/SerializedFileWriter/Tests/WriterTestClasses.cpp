/*
 * Passes each test class's fields through one templated Transfer, so a single field order decides
 * both how data is written and how it is read back. Each class registers a row under the same ID
 * as its kClassID, and each Transfer starts with the base class, whose fields therefore come
 * first.
 */
#include "Tools/SerializedFileWriter/Tests/WriterTestClasses.h"

#include "Runtime/Objects/BaseObjects/ClassList.h"

MORVA_ADD_CLASS_ROW(WriterTestValues, "", 31300, 18, false);
MORVA_ADD_CLASS_ROW(WriterTestBlob, "", 31301, 18, false);
MORVA_ADD_CLASS_ROW(WriterTestLink, "", 31302, 18, false);
MORVA_ADD_CLASS_ROW(WriterTestMismatch, "", 31303, 18, false);

template<class TransferFunction>
void WriterTestValues::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Int, "m_Int");
    transfer.Transfer(m_Float, "m_Float");
    transfer.Transfer(m_Flag, "m_Flag");
    // The flag is one byte, so the field after it would be misaligned: from an aligned start
    // m_Int, m_Float and m_Flag take 9 bytes, and this moves m_Short to 12.
    transfer.Align();
    transfer.Transfer(m_Short, "m_Short");
    transfer.Align();
    transfer.Transfer(m_Long, "m_Long");
    transfer.Transfer(m_Double, "m_Double");
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_Numbers, "m_Numbers");
    transfer.Transfer(m_Points, "m_Points");
    transfer.Transfer(m_Reference, "m_Reference");
}
MORVA_IMPLEMENT_TRANSFERS(WriterTestValues)

template<class TransferFunction>
void WriterTestBlob::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferTypelessBytes(transfer, m_Bytes, "m_Bytes");
    transfer.Transfer(m_Stream, "m_Stream");
}
MORVA_IMPLEMENT_TRANSFERS(WriterTestBlob)

template<class TransferFunction>
void WriterTestLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Target, "m_Target");
    transfer.Transfer(m_Count, "m_Count");
}
MORVA_IMPLEMENT_TRANSFERS(WriterTestLink)

template<class TransferFunction>
void WriterTestMismatch::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    // Other transfers drop this branch at compile time, so they see only m_Value while written
    // data is four bytes longer.
    if constexpr (TransferFunction::IsWriting())
    {
        int32_t extra = 7;
        transfer.Transfer(extra, "m_Extra");
    }
}
MORVA_IMPLEMENT_TRANSFERS(WriterTestMismatch)
