/*
 * Decodes sub-programs out of a platform blob. ProgramBlobView turns an index into a byte range
 * inside the blob, and the parse functions then run one EntryReader forward over that range, so
 * the order of reads in the code is the entry format. Results go straight into the
 * SerializedSubProgram through its Add methods, whose current state decides where parameters land,
 * so the target has to start empty. A short read stops the parse and leaves what was already
 * stored; only the overload that allocates frees it.
 */
#include "Runtime/Shaders/Serialize/ProgramBlob.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Shaders/Serialize/SerializedShader.h"

namespace
{
    uint32_t LoadWord(const uint8_t* p)
    {
        // Built byte by byte, so p needs no alignment and the host's byte order doesn't matter.
        // The bytes 32 4F 04 0C give 0x0C044F32.
        return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
    }

    // A cursor over one entry; every read checks what remains first.
    class EntryReader
    {
    public:
        EntryReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size), m_Position(0) {}

        bool Word(uint32_t& value)
        {
            // m_Position never passes m_Size, so this subtraction can't wrap.
            if (m_Size - m_Position < 4)
                return false;
            value = LoadWord(m_Data + m_Position);
            m_Position += 4;
            return true;
        }
        bool Int(int32_t& value)
        {
            uint32_t word;
            if (!Word(word))
                return false;
            value = (int32_t)word;
            return true;
        }
        // length bytes and their padding to 4, which must fit in what remains.
        bool Bytes(uint32_t length, const uint8_t*& bytes)
        {
            // Rounded in 64 bits, because a length near 0xFFFFFFFF would wrap to a small number in
            // 32. A length of 5 gives 8, and 0 stays 0.
            const uint64_t padded = ((uint64_t)length + 3) & ~(uint64_t)3;
            if ((uint64_t)(m_Size - m_Position) < padded)
                return false;
            // Points into the entry without copying, so it is good only as long as the entry's
            // memory.
            bytes = m_Data + m_Position;
            m_Position += (size_t)padded;
            return true;
        }
        bool String(core::string& text)
        {
            uint32_t length;
            const uint8_t* bytes;
            if (!Word(length) || !Bytes(length, bytes))
                return false;
            text.assign((const char*)bytes, length);
            return true;
        }

    private:
        const uint8_t* m_Data;
        size_t m_Size;
        size_t m_Position;
    };

    bool ReadConstantBuffers(EntryReader& reader, SerializedSubProgram& sub)
    {
        uint32_t bufferCount;
        if (!reader.Word(bufferCount))
            return false;
        core::string name;
        for (uint32_t b = 0; b < bufferCount; ++b)
        {
            int32_t size;
            uint32_t paramCount;
            if (!reader.String(name) || !reader.Int(size) || !reader.Word(paramCount))
                return false;
            // Buffer 0 gets no record: while m_ConstantBuffers is empty, its parameters fall into
            // the sub-program's own lists. Its name and size are read only to move the cursor on.
            if (b > 0)
                sub.AddConstantBuffer(name.c_str(), size);
            for (uint32_t p = 0; p < paramCount; ++p)
            {
                int32_t type, rows, columns, isMatrix, arraySize, index;
                if (!reader.String(name) || !reader.Int(type) || !reader.Int(rows) || !reader.Int(columns) ||
                    !reader.Int(isMatrix) || !reader.Int(arraySize) || !reader.Int(index))
                    return false;
                // A matrix keeps its row count and a vector its column count; the other number is
                // dropped.
                if (isMatrix != 0)
                    sub.AddMatrixParam(name.c_str(), index, arraySize, type, rows);
                else
                    sub.AddVectorParam(name.c_str(), index, arraySize, type, columns);
            }
        }
        return true;
    }

    bool ReadBindings(EntryReader& reader, SerializedSubProgram& sub)
    {
        uint32_t bindingCount;
        if (!reader.Word(bindingCount))
            return false;
        core::string name;
        for (uint32_t i = 0; i < bindingCount; ++i)
        {
            int32_t kind, index;
            uint32_t extra;
            if (!reader.String(name) || !reader.Int(kind) || !reader.Int(index) || !reader.Word(extra))
                return false;
            switch (kind)
            {
                case 0:
                {
                    // extra holds the sampler in its upper 24 bits and the dimension in the low 8:
                    // 0x00000302 is sampler 3, dimension 2, and 0xFFFFFF02 is sampler -1,
                    // dimension 2.
                    const uint32_t sampler = extra >> 8;
                    sub.AddTextureParam(name.c_str(), index, sampler == 0xFFFFFFu ? -1 : (int32_t)sampler,
                                        (int32_t)(extra & 0xFFu));
                    break;
                }
                case 1:
                    sub.AddConstantBufferBinding(name.c_str(), index);
                    break;
                case 2:
                    sub.AddBufferParam(name.c_str(), index);
                    break;
                case 3:
                    sub.AddRandomWriteParam(name.c_str(), index, (int32_t)extra);
                    break;
                default:
                    // The binding's words are already consumed, so the next one still starts in
                    // the right place.
                    break;
            }
        }
        return true;
    }
}

uint32_t ProgramBlobView::GetEntryCount() const
{
    if (m_Data == nullptr || m_Size < 4)
        return 0;
    const uint32_t count = LoadWord(m_Data);
    // Computed in 64 bits so that a huge count can't wrap and pass. Two entries need 4 + 16 = 20
    // bytes.
    return 4 + 8 * (uint64_t)count <= (uint64_t)m_Size ? count : 0;
}

bool ProgramBlobView::GetEntry(uint32_t index, const uint8_t*& entry, size_t& size) const
{
    // Passing this also proves that both table words lie inside the blob, and a null blob fails
    // here because its count is 0.
    if (index >= GetEntryCount())
        return false;
    const uint32_t offset = LoadWord(m_Data + 4 + 8 * (size_t)index);
    const uint32_t length = LoadWord(m_Data + 8 + 8 * (size_t)index);
    if ((uint64_t)offset + length > (uint64_t)m_Size)
        return false;
    entry = m_Data + offset;
    size = length;
    return true;
}

int GetProgramBlobEntryType(const uint8_t* entry, size_t size)
{
    if (entry == nullptr || size < 8 || LoadWord(entry) != kProgramBlobEntryMagic)
        return 0;
    return (int)LoadWord(entry + 4);
}

bool ParseProgramBlobEntry(const uint8_t* entry, size_t size, SerializedSubProgram& sub)
{
    if (entry == nullptr || size < 8 || LoadWord(entry) != kProgramBlobEntryMagic)
        return false;
    EntryReader reader(entry, size);
    // The magic was checked above and is read again only to move the cursor past it.
    uint32_t magic, skipped;
    int32_t type;
    if (!reader.Word(magic) || !reader.Int(type))
        return false;
    sub.m_GpuProgramType = type;
    for (int i = 0; i < 4; ++i)
    {
        if (!reader.Word(skipped))
            return false;
    }

    uint32_t keywordCount;
    if (!reader.Word(keywordCount))
        return false;
    core::string keyword;
    for (uint32_t i = 0; i < keywordCount; ++i)
    {
        if (!reader.String(keyword))
            return false;
        sub.m_KeywordSet.Enable(GetOrCreateKeyword(keyword.c_str()));
    }

    uint32_t codeLength;
    const uint8_t* code;
    if (!reader.Word(codeLength) || !reader.Bytes(codeLength, code))
        return false;
    // Bytes has already shown that codeLength fits in the entry, so a bad length can't cause a
    // huge allocation.
    sub.m_Code.resize_without_fill(codeLength, true);
    if (codeLength != 0)
        memcpy(sub.m_Code.data(), code, codeLength);

    uint32_t sourceMap, channelCount;
    if (!reader.Word(sourceMap) || !reader.Word(channelCount))
        return false;
    // Merged with |= because AddBinding below sets bits in the same mask.
    sub.m_Channels.m_SourceMap |= (int32_t)sourceMap;
    for (uint32_t i = 0; i < channelCount; ++i)
    {
        int32_t source, target;
        if (!reader.Int(source) || !reader.Int(target))
            return false;
        sub.m_Channels.AddBinding(source, target);
    }
    return ReadConstantBuffers(reader, sub) && ReadBindings(reader, sub);
}

SerializedSubProgram* ParseProgramBlobEntry(const uint8_t* entry, size_t size)
{
    SerializedSubProgram* sub = MORVA_NEW(SerializedSubProgram, kMemShader)();
    if (!ParseProgramBlobEntry(entry, size, *sub))
    {
        // A partly filled sub-program is dropped here, so the caller gets a complete one or null.
        MORVA_DELETE(sub, kMemShader);
        return nullptr;
    }
    return sub;
}
