#pragma once
// Writes occlusion tomes (TomeFormat.md) for tests: cells, objects and gates in the order
// they are added, in native or swapped byte order.
#include <stdint.h>

#include <vector>

struct TomeBox
{
    float minimum[3];
    float maximum[3];
};

class TomeBuilder
{
public:
    int32_t AddCell(const TomeBox& box);
    // cell -1: an object in no cell.
    int32_t AddObject(const TomeBox& bounds, int32_t userIndex, int32_t cell);
    int32_t AddGate(int32_t userIndex, int32_t cellA, int32_t cellB);
    void SetVersion(uint32_t version) { m_Version = version; }

    std::vector<uint8_t> Build(bool swapped = false) const;

    // Header word offsets, for tests that break a built tome.
    enum Word : uint32_t
    {
        kWordMagicVersion = 0,
        kWordSize = 2,
        kWordObjectCount = 3,
        kWordObjectOffset = 4,
        kWordCellCount = 5,
        kWordCellOffset = 6,
        kWordGateCount = 7,
        kWordGateOffset = 8,
        kHeaderWords = 16,
    };
    static uint32_t ReadWord(const std::vector<uint8_t>& tome, uint32_t word);
    static void WriteWord(std::vector<uint8_t>& tome, uint32_t word, uint32_t value);

private:
    struct Object
    {
        TomeBox bounds;
        int32_t userIndex;
        int32_t cell;
    };
    struct Gate
    {
        int32_t userIndex;
        int32_t cells[2];
    };
    std::vector<TomeBox> m_Cells;
    std::vector<Object> m_Objects;
    std::vector<Gate> m_Gates;
    uint32_t m_Version = 18;
};
