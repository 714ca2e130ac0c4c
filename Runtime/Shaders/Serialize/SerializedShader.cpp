/*
 * Builds sub-program records from names and numbers, and converts a pass between names held as
 * text and names held as table indices. The Add methods append records that carry text only.
 * CompactNames numbers each distinct text and writes the numbers into the records, and
 * RestoreNames goes the other way from a table that was read. Both walk the records through the
 * same two helpers, so a new kind of named record must be added to ForEachNamed or its index is
 * never set.
 */
#include "Runtime/Shaders/Serialize/SerializedShader.h"

void ParserBindChannels::AddBinding(int32_t source, int32_t target)
{
    // The search keeps one pair per target. Adding (0, 0) and then (2, 0) to an empty list leaves
    // the single pair (2, 0), while m_SourceMap ends as 5, because the bit of the replaced source
    // is not cleared.
    if (target != -1)
    {
        bool replaced = false;
        for (ShaderBindChannel& channel : m_Channels)
        {
            if (channel.target == target)
            {
                channel.source = source;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            m_Channels.push_back(ShaderBindChannel{source, target});
    }
    // The range check keeps the shift defined, and the unsigned 1 lets source 31 reach the top
    // bit. A target of -1 gets here too.
    if (source >= 0 && source < 32)
        m_SourceMap |= (int32_t)(1u << source);
}

SerializedSubProgram::SerializedSubProgram()
{
    // Reserving only saves regrowth; the lists still start empty.
    m_VectorParams.reserve(8);
    m_MatrixParams.reserve(4);
    m_TextureParams.reserve(4);
}

namespace
{
    // Appends a record with its name and index; m_NameIndex stays -1.
    template<class Record>
    Record& AppendNamed(std::vector<Record>& list, const char* name, int32_t index)
    {
        list.emplace_back();
        // The reference lasts until the next append, which may move the elements, so callers fill
        // in the other fields at once.
        Record& record = list.back();
        record.m_Name = name;
        record.m_Index = index;
        return record;
    }
}

void SerializedSubProgram::AddConstantBuffer(const char* name, int32_t size)
{
    m_ConstantBuffers.emplace_back();
    m_ConstantBuffers.back().m_Name = name;
    m_ConstantBuffers.back().m_Size = size;
}

void SerializedSubProgram::AddConstantBufferBinding(const char* name, int32_t index)
{
    AppendNamed(m_ConstantBufferBindings, name, index);
}

void SerializedSubProgram::AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                          int32_t dimension)
{
    // Both choices are vectors of the same type, so this picks a reference to the real list, not a
    // copy. Once a constant buffer exists, this method can no longer reach the globals.
    VectorParameter& param =
        AppendNamed(m_ConstantBuffers.empty() ? m_VectorParams : m_ConstantBuffers.back().m_VectorParams, name, index);
    param.m_ArraySize = arraySize;
    param.m_Type = type;
    param.m_Dim = dimension;
}

void SerializedSubProgram::AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                          int32_t rowCount)
{
    MatrixParameter& param =
        AppendNamed(m_ConstantBuffers.empty() ? m_MatrixParams : m_ConstantBuffers.back().m_MatrixParams, name, index);
    param.m_ArraySize = arraySize;
    param.m_Type = type;
    param.m_RowCount = rowCount;
}

void SerializedSubProgram::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension)
{
    TextureParameter& param = AppendNamed(m_TextureParams, name, index);
    param.m_SamplerIndex = samplerIndex;
    param.m_Dim = dimension;
}

void SerializedSubProgram::AddRandomWriteParam(const char* name, int32_t index, int32_t originalIndex)
{
    AppendNamed(m_UAVParams, name, index).m_OriginalIndex = originalIndex;
}

void SerializedSubProgram::AddBufferParam(const char* name, int32_t index)
{
    AppendNamed(m_BufferParams, name, index);
}

namespace
{
    // Every named record of a sub-program in the one order both directions use.
    template<class Visit>
    void ForEachNamed(SerializedSubProgram& sub, Visit&& visit)
    {
        for (VectorParameter& p : sub.m_VectorParams)
            visit(p.m_Name, p.m_NameIndex);
        for (MatrixParameter& p : sub.m_MatrixParams)
            visit(p.m_Name, p.m_NameIndex);
        for (TextureParameter& p : sub.m_TextureParams)
            visit(p.m_Name, p.m_NameIndex);
        for (UAVParameter& p : sub.m_UAVParams)
            visit(p.m_Name, p.m_NameIndex);
        for (ConstantBuffer& b : sub.m_ConstantBuffers)
            visit(b.m_Name, b.m_NameIndex);
        for (ConstantBuffer& b : sub.m_ConstantBuffers)
        {
            for (VectorParameter& p : b.m_VectorParams)
                visit(p.m_Name, p.m_NameIndex);
            for (MatrixParameter& p : b.m_MatrixParams)
                visit(p.m_Name, p.m_NameIndex);
        }
        for (BufferBinding& b : sub.m_ConstantBufferBindings)
            visit(b.m_Name, b.m_NameIndex);
        for (BufferBinding& b : sub.m_BufferParams)
            visit(b.m_Name, b.m_NameIndex);
    }

    template<class Visit>
    void ForEachPresentSubProgram(SerializedPass& pass, Visit&& visit)
    {
        for (int kind = 0; kind < kProgramKindCount; ++kind)
        {
            // A kind whose bit is clear is passed over even if it has sub-programs, so
            // m_ProgramMask has to be set before names are converted.
            if ((pass.m_ProgramMask & (1u << kind)) == 0)
                continue;
            for (SerializedSubProgram& sub : pass.m_Programs[kind].m_SubPrograms)
                visit(sub);
        }
    }
}

void SerializedPass::CompactNames()
{
    m_NameIndices.clear();
    auto intern = [this](const core::string& name) {
        // The size is taken before the insert, and emplace keeps an entry that already exists:
        // "_Color", "_MainTex", "_Color" get 0, 1, 0.
        const int32_t next = (int32_t)m_NameIndices.size();
        return m_NameIndices.emplace(name, next).first->second;
    };
    ForEachPresentSubProgram(*this, [&](SerializedSubProgram& sub) {
        ForEachNamed(sub, [&](core::string& name, int32_t& index) { index = intern(name); });
        // Keywords share the table with the parameter names. They are listed in bit order, after
        // the sub-program's own records have been numbered.
        sub.m_KeywordIndices.clear();
        for (int bit = 0; bit < kMaxShaderKeywords; ++bit)
        {
            if (!sub.m_KeywordSet.IsEnabled(bit))
                continue;
            sub.m_KeywordIndices.push_back((uint16_t)intern(core::string(GetKeywordName(bit))));
        }
    });
}

void SerializedPass::RestoreNames()
{
    // The inverse of the table. It points at the map's own keys, which stay put because the map
    // isn't changed below; a slot that no entry claims stays null.
    std::vector<const core::string*> names(m_NameIndices.size(), nullptr);
    for (const auto& entry : m_NameIndices)
    {
        // Entries numbered 0 and 5 make two slots, so 5 is dropped here and lookup(5) gives null.
        if (entry.second >= 0 && (size_t)entry.second < names.size())
            names[(size_t)entry.second] = &entry.first;
    }
    auto lookup = [&names](int32_t index) -> const core::string* {
        return index >= 0 && (size_t)index < names.size() ? names[(size_t)index] : nullptr;
    };
    ForEachPresentSubProgram(*this, [&](SerializedSubProgram& sub) {
        ForEachNamed(sub, [&](core::string& name, int32_t& index) {
            // An index without a text, such as -1, leaves the name as it was.
            if (const core::string* text = lookup(index))
                name = *text;
        });
        // Cleared first so that bits set before the read don't survive it.
        sub.m_KeywordSet.Reset();
        for (uint16_t index : sub.m_KeywordIndices)
        {
            if (const core::string* text = lookup(index))
                sub.m_KeywordSet.Enable(GetOrCreateKeyword(text->c_str()));
        }
    });
}
