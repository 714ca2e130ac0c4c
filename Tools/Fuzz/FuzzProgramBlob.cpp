// Shader program blobs (the decompressed program part of a platform): every entry the
// table names is read into a sub-program; what it reads stays inside the entry, and an
// entry that starts with the magic reports its type.
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Shaders/Serialize/ProgramBlob.h"
#include "Runtime/Shaders/Serialize/SerializedShader.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ProgramBlobView blob(data, size);
    const uint32_t count = blob.GetEntryCount();
    if (count > size / 8)
        fuzz::Fail("more entries than the offset table has room for");
    for (uint32_t i = 0; i < count && i < 64; ++i)
    {
        const uint8_t* entry = nullptr;
        size_t entrySize = 0;
        if (!blob.GetEntry(i, entry, entrySize))
            continue;
        if (entry < data || entry + entrySize > data + size)
            fuzz::Fail("an entry outside the blob");
        GetProgramBlobEntryType(entry, entrySize);
        if (SerializedSubProgram* sub = ParseProgramBlobEntry(entry, entrySize))
        {
            if (sub->m_Code.size() > entrySize)
                fuzz::Fail("more code than the entry holds");
            MORVA_DELETE(sub, kMemShader);
        }
    }
    // The input as one entry too.
    if (SerializedSubProgram* sub = ParseProgramBlobEntry(data, size))
        MORVA_DELETE(sub, kMemShader);
    return 0;
}
