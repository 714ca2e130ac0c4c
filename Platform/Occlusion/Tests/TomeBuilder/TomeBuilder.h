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

TomeBox MakeTomeBox(float x0, float y0, float z0, float x1, float y1, float z1);

class TomeBuilder;
// Two rooms along -z joined by gate 0 (user index 7): room 0 (z 0.5 … -20) holds a camera
// at the origin, room 1 lies behind it (z -20 … -40). Objects (user index 100 + i, but -1
// for object 4): 0 in room 0, 1 in room 1, 2 in no room (z -50), 3 behind the origin in
// room 0, 4 in room 0 far to the side (x 50 … 52).
TomeBuilder MakeTwoRoomTome();
// A 90° perspective at the origin looking down -z (near 1, far 100), column-major with
// clip depth -1 … 1, as the kit reads world-to-clip matrices.
void MakeTomeTestPerspective(float m[16]);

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
