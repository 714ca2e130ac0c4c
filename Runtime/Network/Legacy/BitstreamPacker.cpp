// Packed view IDs and the state packer's kinds.
#include "Runtime/Network/Legacy/BitstreamPacker.h"

#include <math.h>
#include <string.h>

#include "Platform/NetKit/NetKit.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

namespace bitstream_packer
{
constexpr uint32_t kShortAllocatedMax = 16383;
constexpr uint32_t kLongAllocatedMax = 536870911;
constexpr uint32_t kShortSceneIDLimit = 1024;
constexpr uint32_t kShortPrefixMax = 15;
constexpr uint32_t kLongSceneIDMax = 16383;
constexpr uint32_t kLongPrefixMax = 32767;
constexpr uint32_t kShortFormBits = 16;
constexpr uint32_t kLongFormRestBits = 30;
constexpr uint32_t kWideFormRestBits = 62;

void WriteNumber(netkit::BitStream& stream, uint32_t value, int bits)
{
    for (int i = bits - 1; i >= 0; --i)
        stream.WriteBit((value >> i) & 1u);
}

uint32_t ReadNumber(netkit::BitStream& stream, int bits)
{
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i)
    {
        bool bit = false;
        stream.ReadBit(bit);
        value = (value << 1) | (bit ? 1u : 0u);
    }
    return value;
}

// Floats and ints go big-endian on the wire.
void WriteWire(netkit::BitStream& stream, bool value) { stream.WriteBit(value); }
void WriteWire(netkit::BitStream& stream, uint8_t value) { stream.WriteU8(value); }
void WriteWire(netkit::BitStream& stream, int32_t value) { stream.WriteI32(value); }
void WriteWire(netkit::BitStream& stream, float value) { stream.WriteFloat(value); }
bool ReadWire(netkit::BitStream& stream, bool& value) { return stream.ReadBit(value); }
bool ReadWire(netkit::BitStream& stream, uint8_t& value) { return stream.ReadU8(value); }
bool ReadWire(netkit::BitStream& stream, int32_t& value) { return stream.ReadI32(value); }
bool ReadWire(netkit::BitStream& stream, float& value) { return stream.ReadFloat(value); }
}  // namespace bitstream_packer

void WriteViewID(netkit::BitStream& stream, const NetworkViewID& viewID)
{
    using namespace bitstream_packer;
    if (viewID.type == NetworkViewID::kAllocated)
    {
        if (viewID.id <= kShortAllocatedMax)
        {
            WriteNumber(stream, 0b01, 2);
            WriteNumber(stream, viewID.id, 14);
        }
        else if (viewID.id <= kLongAllocatedMax)
        {
            WriteNumber(stream, 0b101, 3);
            WriteNumber(stream, viewID.id, 29);
        }
        return;
    }
    if (viewID.id < kShortSceneIDLimit && viewID.levelPrefix <= kShortPrefixMax)
    {
        WriteNumber(stream, 0b00, 2);
        WriteNumber(stream, viewID.levelPrefix, 4);
        WriteNumber(stream, viewID.id, 10);
    }
    else if (viewID.id <= kLongSceneIDMax && viewID.levelPrefix <= kLongPrefixMax)
    {
        WriteNumber(stream, 0b100, 3);
        WriteNumber(stream, viewID.levelPrefix, 15);
        WriteNumber(stream, viewID.id, 14);
    }
}

bool ReadViewID(netkit::BitStream& stream, NetworkViewID& viewID)
{
    using namespace bitstream_packer;
    viewID = NetworkViewID{};
    if (stream.GetNumberOfUnreadBits() < kShortFormBits)
        return false;
    bool longForm = false, wideForm = false, allocated = false;
    stream.ReadBit(longForm);
    if (longForm)
    {
        stream.ReadBit(wideForm);
        if (stream.GetNumberOfUnreadBits() < (wideForm ? kWideFormRestBits : kLongFormRestBits))
            return false;
    }
    stream.ReadBit(allocated);
    viewID.type = allocated ? NetworkViewID::kAllocated : NetworkViewID::kScene;
    if (wideForm)
        return true;
    if (!allocated)
        viewID.levelPrefix = ReadNumber(stream, longForm ? 15 : 4);
    viewID.id = ReadNumber(stream, longForm ? (allocated ? 29 : 14) : (allocated ? 14 : 10));
    return true;
}

BitstreamPacker::BitstreamPacker(netkit::BitStream& stream, const uint8_t* previous, size_t previousSize,
                                 std::vector<uint8_t>* newState, bool reading)
    : m_Stream(stream), m_Previous(previous), m_PreviousSize(previous ? previousSize : 0), m_NewState(newState),
      m_Reading(reading)
{
}

void BitstreamPacker::ReadPrevious(void* out, size_t size)
{
    memset(out, 0, size);
    if (m_PreviousRead < m_PreviousSize)
        memcpy(out, m_Previous + m_PreviousRead, size < m_PreviousSize - m_PreviousRead ? size : m_PreviousSize - m_PreviousRead);
    m_PreviousRead += size;
}

void BitstreamPacker::Append(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_NewState->insert(m_NewState->end(), bytes, bytes + size);
}

bool BitstreamPacker::ChangeBit(bool changed)
{
    if (!m_Reading)
    {
        m_Stream.WriteBit(changed);
        return changed;
    }
    bool bit = false;
    if (!m_Stream.ReadBit(bit))
    {
        m_Ok = false;
        return false;
    }
    return bit;
}

template<class T>
void BitstreamPacker::SerializeFixed(T& value)
{
    if (!IsDelta())
    {
        if (m_Reading)
            m_Ok = bitstream_packer::ReadWire(m_Stream, value) && m_Ok;
        else
        {
            bitstream_packer::WriteWire(m_Stream, value);
            m_Written = true;
        }
        return;
    }
    T previous;
    ReadPrevious(&previous, sizeof(T));
    if (!m_Reading)
    {
        bool changed = memcmp(&previous, &value, sizeof(T)) != 0;
        if (ChangeBit(changed))
        {
            bitstream_packer::WriteWire(m_Stream, value);
            m_Written = true;
        }
        Append(changed ? &value : &previous, sizeof(T));
        return;
    }
    if (ChangeBit(false))
    {
        if (!bitstream_packer::ReadWire(m_Stream, value))
        {
            m_Ok = false;
            value = previous;
        }
    }
    else
        value = previous;
    Append(&value, sizeof(T));
}

void BitstreamPacker::Serialize(bool& value)
{
    if (!IsDelta())
        return SerializeFixed(value);
    uint8_t previous = 0;
    ReadPrevious(&previous, 1);
    if (!m_Reading)
    {
        m_Stream.WriteBit(value);
        m_Written |= value != (previous != 0);
    }
    else if (!m_Stream.ReadBit(value))
    {
        m_Ok = false;
        value = previous != 0;
    }
    uint8_t stored = value ? 1 : 0;
    Append(&stored, 1);
}

void BitstreamPacker::Serialize(uint8_t& value) { SerializeFixed(value); }

void BitstreamPacker::Serialize(int32_t& value) { SerializeFixed(value); }

void BitstreamPacker::Serialize(float& value, float maxDelta)
{
    if (!IsDelta() || m_Reading)
        return SerializeFixed(value);
    float previous = 0;
    ReadPrevious(&previous, sizeof(float));
    bool changed = !(fabsf(value - previous) <= maxDelta);
    if (ChangeBit(changed))
    {
        m_Stream.WriteFloat(value);
        m_Written = true;
    }
    Append(changed ? &value : &previous, sizeof(float));
}

void BitstreamPacker::Serialize(Vector3f& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
}

void BitstreamPacker::Serialize(Quaternionf& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
    Serialize(value.w, maxDelta);
}

void BitstreamPacker::Serialize(NetworkViewID& value)
{
    if (!IsDelta())
    {
        if (m_Reading)
            m_Ok = ReadViewID(m_Stream, value) && m_Ok;
        else
        {
            WriteViewID(m_Stream, value);
            m_Written = true;
        }
        return;
    }
    uint32_t fields[3];
    ReadPrevious(fields, sizeof(fields));
    NetworkViewID previous{fields[0], fields[1], fields[2]};
    if (!m_Reading)
    {
        bool changed = previous != value;
        if (ChangeBit(changed))
        {
            WriteViewID(m_Stream, value);
            m_Written = true;
        }
    }
    else if (ChangeBit(false))
    {
        if (!ReadViewID(m_Stream, value))
        {
            m_Ok = false;
            value = previous;
        }
    }
    else
        value = previous;
    const NetworkViewID& stored = (!m_Reading && previous == value) ? previous : value;
    uint32_t out[3] = {stored.levelPrefix, stored.id, stored.type};
    Append(out, sizeof(out));
}

void BitstreamPacker::Serialize(std::string& bytes, uint32_t length)
{
    if (!m_Reading)
        bytes.resize(length);
    if (!IsDelta())
    {
        if (m_Reading)
        {
            bytes.assign(length, '\0');
            if (!m_Stream.ReadBytes(bytes.data(), length))
                m_Ok = false;
        }
        else
        {
            m_Stream.WriteBytes(bytes.data(), length);
            m_Written = true;
        }
        return;
    }
    uint32_t previousLength = 0;
    ReadPrevious(&previousLength, sizeof(previousLength));
    // The stored length comes from this peer's own buffer; it is still bounded by the buffer.
    size_t available = m_PreviousRead < m_PreviousSize ? m_PreviousSize - m_PreviousRead : 0;
    if (previousLength > available)
        previousLength = (uint32_t)available;
    std::string previous(previousLength, '\0');
    ReadPrevious(previous.data(), previousLength);
    if (!m_Reading)
    {
        bool changed = previous != bytes;
        if (ChangeBit(changed))
        {
            m_Stream.WriteBytes(bytes.data(), length);
            m_Written = true;
        }
        else
            bytes = previous;
    }
    else if (ChangeBit(false))
    {
        bytes.assign(length, '\0');
        if (!m_Stream.ReadBytes(bytes.data(), length))
        {
            m_Ok = false;
            bytes = previous;
        }
    }
    else
        bytes = previous;
    uint32_t storedLength = (uint32_t)bytes.size();
    Append(&storedLength, sizeof(storedLength));
    Append(bytes.data(), bytes.size());
}
