// The kit's bit stream: bits from the most significant bit, wider values big-endian.
#include "Platform/NetKit/NetKit.h"

#include <string.h>

namespace netkit
{
// Packs values bit by bit into a growing byte vector and reads them back through a separate read
// position. Wider values are split into bytes and end up in WriteBits or ReadBits, which copy
// whole bytes when position and length are both byte-aligned and otherwise go one bit at a time.
// The stream stores no field types, so a reader must ask for fields in the order and widths they
// were written.
BitStream::BitStream(const uint8_t* data, uint32_t byteCount)
    : m_Bytes(data, data + byteCount), m_BitCount(byteCount * 8)
{
}

void BitStream::Reset()
{
    m_Bytes.clear();
    m_BitCount = 0;
    // The read position goes back with the bit count: the unread count is their difference and
    // would wrap if the position were the larger.
    m_ReadBit = 0;
}

void BitStream::WriteBit(bool bit)
{
    // A new byte starts at each multiple of 8 bits. It is zero, so a 0 bit needs no store.
    if ((m_BitCount & 7) == 0)
        m_Bytes.push_back(0);
    // With 10 bits used, the next one goes to byte 1 under the mask 0x80 >> 2 = 0x20.
    if (bit)
        m_Bytes[m_BitCount >> 3] |= (uint8_t)(0x80u >> (m_BitCount & 7));
    ++m_BitCount;
}

void BitStream::WriteBits(const uint8_t* src, uint32_t bitCount)
{
    if ((m_BitCount & 7) == 0 && (bitCount & 7) == 0)
    {
        m_Bytes.insert(m_Bytes.end(), src, src + bitCount / 8);
        m_BitCount += bitCount;
        return;
    }
    for (uint32_t i = 0; i < bitCount; ++i)
        WriteBit((src[i >> 3] >> (7 - (i & 7))) & 1);
}

void BitStream::WriteU16(uint16_t value)
{
    uint8_t bytes[2] = {(uint8_t)(value >> 8), (uint8_t)value};
    WriteBits(bytes, 16);
}

void BitStream::WriteU32(uint32_t value)
{
    uint8_t bytes[4] = {(uint8_t)(value >> 24), (uint8_t)(value >> 16), (uint8_t)(value >> 8), (uint8_t)value};
    WriteBits(bytes, 32);
}

void BitStream::WriteU64(uint64_t value)
{
    WriteU32((uint32_t)(value >> 32));
    WriteU32((uint32_t)value);
}

void BitStream::WriteFloat(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    WriteU32(bits);
}

void BitStream::WriteCompressedString(const std::string& text)
{
    uint16_t length = text.size() > 0xFFFF ? 0xFFFF : (uint16_t)text.size();
    WriteU16(length);
    WriteBytes(text.data(), length);
}

bool BitStream::ReadBit(bool& bit)
{
    if (m_ReadBit >= m_BitCount)
        return false;
    bit = (m_Bytes[m_ReadBit >> 3] >> (7 - (m_ReadBit & 7))) & 1;
    ++m_ReadBit;
    return true;
}

bool BitStream::ReadBits(uint8_t* dst, uint32_t bitCount)
{
    // Compared with the difference because m_ReadBit + bitCount could wrap.
    if (bitCount > m_BitCount - m_ReadBit)
        return false;
    if (bitCount == 0)
        return true;
    if ((m_ReadBit & 7) == 0 && (bitCount & 7) == 0)
    {
        memcpy(dst, m_Bytes.data() + (m_ReadBit >> 3), bitCount / 8);
        m_ReadBit += bitCount;
        return true;
    }
    // The loop stores ones only, so dst is cleared first; reading 12 bits clears two bytes and
    // leaves the low four bits of the second at 0.
    memset(dst, 0, (bitCount + 7) / 8);
    for (uint32_t i = 0; i < bitCount; ++i)
    {
        bool bit = false;
        ReadBit(bit);
        if (bit)
            dst[i >> 3] |= (uint8_t)(0x80u >> (i & 7));
    }
    return true;
}

bool BitStream::ReadU16(uint16_t& value)
{
    uint8_t bytes[2];
    if (!ReadBits(bytes, 16))
        return false;
    value = (uint16_t)((bytes[0] << 8) | bytes[1]);
    return true;
}

bool BitStream::ReadU32(uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadBits(bytes, 32))
        return false;
    value = ((uint32_t)bytes[0] << 24) | ((uint32_t)bytes[1] << 16) | ((uint32_t)bytes[2] << 8) | bytes[3];
    return true;
}

bool BitStream::ReadI32(int32_t& value)
{
    uint32_t bits;
    if (!ReadU32(bits))
        return false;
    value = (int32_t)bits;
    return true;
}

bool BitStream::ReadU64(uint64_t& value)
{
    // Both halves are checked at once, so with 40 bits left the read fails before the high half is
    // consumed.
    if (GetNumberOfUnreadBits() < 64)
        return false;
    uint32_t high = 0, low = 0;
    ReadU32(high);
    ReadU32(low);
    value = ((uint64_t)high << 32) | low;
    return true;
}

bool BitStream::ReadFloat(float& value)
{
    uint32_t bits;
    if (!ReadU32(bits))
        return false;
    memcpy(&value, &bits, 4);
    return true;
}

bool BitStream::ReadCompressedString(std::string& text)
{
    // The prefix may be read before the text proves too short, so a failure returns to this
    // position.
    uint32_t start = m_ReadBit;
    uint16_t length = 0;
    if (!ReadU16(length) || GetNumberOfUnreadBits() < (uint32_t)length * 8)
    {
        m_ReadBit = start;
        return false;
    }
    text.resize(length);
    ReadBytes(text.data(), length);
    return true;
}

bool BitStream::IgnoreBits(uint32_t bitCount)
{
    if (bitCount > m_BitCount - m_ReadBit)
        return false;
    m_ReadBit += bitCount;
    return true;
}
}  // namespace netkit
