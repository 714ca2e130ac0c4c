#pragma once
// [SECTION] The state packer of network views: writes or reads observed values through a
// kit bit stream, plainly or against the last state exchanged (delta mode).
//
// Packed view IDs (bits in order):
//   type 0, ID <= 16383                       0 1, ID in 14 bits              (16 bits)
//   type 0, ID 16384 to 536870911             1 0 1, ID in 29 bits            (32 bits)
//   type 1, ID < 1024, level prefix <= 15     0 0, prefix in 4, ID in 10      (16 bits)
//   type 1, ID <= 16383, prefix <= 32767      1 0 0, prefix in 15, ID in 14   (32 bits)
//   anything larger                           nothing
//
// The last-state buffer concatenates the values in the order they are packed, in host byte
// order (it never leaves the peer): bool and uint8 1 byte, int32 and float 4, a view ID 12
// (level prefix, ID, type), a byte string its uint32 length and the bytes. Reading past the
// end of the previous state yields zeros.
//
// Delta mode (a new-state buffer given): every value but a bool is preceded by a change bit;
// an unchanged value (for floats: within the kind's maximum delta of the previous one) sends
// bit 0 and keeps the previous value in the new state, so small drifts add up against the
// last value sent. A bool always sends its bit. "Written" tells whether anything changed
// (plain mode: whether anything was written); a read that runs out of bits clears "ok".

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "Runtime/Network/Legacy/NetworkRPC.h"
#include "Runtime/Network/Legacy/NetworkViewID.h"

namespace netkit { class BitStream; }
struct Quaternionf;
struct Vector3f;

void WriteViewID(netkit::BitStream& stream, const NetworkViewID& viewID);
// False when the stream holds no complete packed ID; the ID is cleared first.
bool ReadViewID(netkit::BitStream& stream, NetworkViewID& viewID);

class BitstreamPacker
{
public:
    // previous may be null (an empty previous state); newState null selects plain mode.
    BitstreamPacker(netkit::BitStream& stream, const uint8_t* previous, size_t previousSize,
                    std::vector<uint8_t>* newState, bool reading);

    void Serialize(bool& value);
    void Serialize(uint8_t& value);
    void Serialize(int32_t& value);
    void Serialize(float& value, float maxDelta);
    void Serialize(Vector3f& value, float maxDelta);
    void Serialize(Quaternionf& value, float maxDelta);
    void Serialize(NetworkViewID& value);
    // A byte string whose length both ends know.
    void Serialize(std::string& bytes, uint32_t length);

    bool IsReading() const { return m_Reading; }
    bool IsDelta() const { return m_NewState != nullptr; }
    bool HasWritten() const { return m_Written; }
    bool IsOk() const { return m_Ok; }
    // What a script serialising through the packer learns of the state message.
    const NetworkMessageInfo& GetInfo() const { return m_Info; }
    void SetInfo(const NetworkMessageInfo& info) { m_Info = info; }

private:
    void ReadPrevious(void* out, size_t size);
    void Append(const void* data, size_t size);
    template<class T>
    void SerializeFixed(T& value);
    // Delta mode: writes or reads the change bit; on a read that runs out, ok is cleared.
    bool ChangeBit(bool changed);

    netkit::BitStream& m_Stream;
    const uint8_t* m_Previous;
    size_t m_PreviousSize;
    size_t m_PreviousRead = 0;
    std::vector<uint8_t>* m_NewState;
    bool m_Reading;
    bool m_Written = false;
    bool m_Ok = true;
    NetworkMessageInfo m_Info;
};
