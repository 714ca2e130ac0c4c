/*
 * Gathers boxes, objects and gates in vectors and lays them out as 32-bit words: a 16-word header,
 * then the object, cell and gate tables. The Add calls return the index of the new entry, and
 * objects and gates name a cell by that index. Build leaves the builder as it was; the word reader
 * and writer work on the bytes it returned.
 */
#include "Platform/Occlusion/Tests/TomeBuilder/TomeBuilder.h"

#include <string.h>

int32_t TomeBuilder::AddCell(const TomeBox& box)
{
    m_Cells.push_back(box);
    return static_cast<int32_t>(m_Cells.size()) - 1;
}

int32_t TomeBuilder::AddObject(const TomeBox& bounds, int32_t userIndex, int32_t cell)
{
    m_Objects.push_back({bounds, userIndex, cell});
    return static_cast<int32_t>(m_Objects.size()) - 1;
}

int32_t TomeBuilder::AddGate(int32_t userIndex, int32_t cellA, int32_t cellB)
{
    m_Gates.push_back({userIndex, {cellA, cellB}});
    return static_cast<int32_t>(m_Gates.size()) - 1;
}

uint32_t TomeBuilder::ReadWord(const std::vector<uint8_t>& tome, uint32_t word)
{
    uint32_t value = 0;
    // In a 64-byte tome word 15 ends at byte 64 and is read; word 16 would end at 68, so the
    // result stays 0.
    if ((word + 1) * 4 <= tome.size())
        memcpy(&value, tome.data() + word * 4, 4);
    return value;
}

void TomeBuilder::WriteWord(std::vector<uint8_t>& tome, uint32_t word, uint32_t value)
{
    if ((word + 1) * 4 <= tome.size())
        memcpy(tome.data() + word * 4, &value, 4);
}

std::vector<uint8_t> TomeBuilder::Build(bool swapped) const
{
    std::vector<uint32_t> words(kHeaderWords, 0);
    auto put = [&words](const void* data, size_t bytes) {
        size_t at = words.size();
        words.resize(at + bytes / 4);
        memcpy(words.data() + at, data, bytes);
    };
    auto table = [&](Word count, Word offset, size_t n) {
        words[count] = static_cast<uint32_t>(n);
        // The offset is in bytes and is taken before the records are appended, so this call has to
        // come before its puts. The first table starts at 16 * 4 = 64, even when empty.
        words[offset] = static_cast<uint32_t>(words.size() * 4);
    };
    table(kWordObjectCount, kWordObjectOffset, m_Objects.size());
    for (const Object& o : m_Objects)
    {
        put(&o.bounds, sizeof(o.bounds));
        put(&o.userIndex, 4);
        put(&o.cell, 4);
    }
    table(kWordCellCount, kWordCellOffset, m_Cells.size());
    for (const TomeBox& c : m_Cells)
        put(&c, sizeof(c));
    table(kWordGateCount, kWordGateOffset, m_Gates.size());
    for (const Gate& g : m_Gates)
        put(&g, sizeof(g));
    words[kWordMagicVersion] = 0xD600u << 16 | (m_Version & 0xFFFF);
    words[kWordSize] = static_cast<uint32_t>(words.size() * 4);
    // Swapping comes last, once the header is complete, so that its words are turned round too.
    if (swapped)
        for (uint32_t& w : words)
            w = __builtin_bswap32(w);
    std::vector<uint8_t> bytes(words.size() * 4);
    memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

TomeBox MakeTomeBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return {{x0, y0, z0}, {x1, y1, z1}};
}

TomeBuilder MakeTwoRoomTome()
{
    TomeBuilder b;
    b.AddCell(MakeTomeBox(-20, -20, -20, 20, 20, 0.5f));
    b.AddCell(MakeTomeBox(-20, -20, -40, 20, 20, -20));
    b.AddObject(MakeTomeBox(-1, -1, -11, 1, 1, -9), 100, 0);
    b.AddObject(MakeTomeBox(-1, -1, -31, 1, 1, -29), 101, 1);
    b.AddObject(MakeTomeBox(-1, -1, -51, 1, 1, -49), 102, -1);
    b.AddObject(MakeTomeBox(-1, -1, 9, 1, 1, 11), 103, 0);
    b.AddObject(MakeTomeBox(50, -1, -11, 52, 1, -9), -1, 0);
    b.AddGate(7, 0, 1);
    return b;
}

void MakeTomeTestPerspective(float m[16])
{
    const float n = 1.0f, f = 100.0f;
    memset(m, 0, 16 * sizeof(float));
    m[0] = 1.0f;
    m[5] = 1.0f;
    // At z -1 clip z is 1.02 - 2.02 = -1 with w 1; at z -100 it is 102.02 - 2.02 = 100 with w 100.
    m[10] = (f + n) / (n - f);
    m[11] = -1.0f;
    m[14] = 2.0f * f * n / (n - f);
}
