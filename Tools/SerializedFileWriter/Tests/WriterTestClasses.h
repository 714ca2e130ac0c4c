#pragma once
// [SECTION] Test classes of the writer's tests (class IDs 31300 to 31303: within 16 bits,
// as object tables before version 16 store class IDs).
// Small serializable classes with the field kinds files carry: numbers of every width, a
// string, short arrays, a nested structure, references, typeless bytes and a streaming
// reference. Their rows and transfers live in WriterTestClasses.cpp; a test executable
// that wants them adds that unit to its sources.

#include "Runtime/Objects/BaseObjects/EditorExtension.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

// A structure inside arrays: 2 + 1 bytes, aligned after.
struct WriterTestPoint
{
    uint16_t x = 0;
    uint8_t tag = 0;

    static const char* GetTypeString() { return "WriterTestPoint"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(tag, "tag");
        transfer.Align();
    }
};

class WriterTestValues : public EditorExtension
{
    MORVA_OBJECT_CLASS(WriterTestValues, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 31300 };
    WriterTestValues(MemLabelIdentifier label, CreationMode mode)
        : EditorExtension(label, mode), m_Numbers(label), m_Points(label) {}

    int32_t m_Int = 0;
    float m_Float = 0.0f;
    bool m_Flag = false;
    int16_t m_Short = 0;
    int64_t m_Long = 0;
    double m_Double = 0.0;
    core::string m_Text;
    dynamic_array<int32_t> m_Numbers;
    dynamic_array<WriterTestPoint> m_Points;
    PPtr<Object> m_Reference;

protected:
    ~WriterTestValues() override {}
};

class WriterTestBlob : public EditorExtension
{
    MORVA_OBJECT_CLASS(WriterTestBlob, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 31301 };
    WriterTestBlob(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode), m_Bytes(label) {}

    dynamic_array<uint8_t> m_Bytes;
    StreamingInfo m_Stream;

protected:
    ~WriterTestBlob() override {}
};

// A reference and a count: the smallest class with a reference.
class WriterTestLink : public EditorExtension
{
    MORVA_OBJECT_CLASS(WriterTestLink, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 31302 };
    WriterTestLink(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}

    PPtr<Object> m_Target;
    uint32_t m_Count = 0;

protected:
    ~WriterTestLink() override {}
};

// Writes one int more than its tree describes: a class the writer cannot swap.
class WriterTestMismatch : public EditorExtension
{
    MORVA_OBJECT_CLASS(WriterTestMismatch, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 31303 };
    WriterTestMismatch(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}

    int32_t m_Value = 0;

protected:
    ~WriterTestMismatch() override {}
};
