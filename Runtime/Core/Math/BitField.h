#pragma once
// A 32-bit mask (layer masks). Serialized as "BitField", version 2, with "m_Bits".
// Data of version 1 held 16 bits: a stored mask with bit 5 set read as "everything", so
// reading it sets the upper 16 bits as well.

#include <stdint.h>

struct BitField
{
    uint32_t m_Bits = 0;

    BitField() = default;
    constexpr explicit BitField(uint32_t bits) : m_Bits(bits) {}

    bool operator==(const BitField& other) const { return m_Bits == other.m_Bits; }
    bool operator!=(const BitField& other) const { return m_Bits != other.m_Bits; }

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);  // a mask of bits, hidden
        if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1) && (m_Bits & 0x20u) != 0)
            m_Bits |= 0xFFFF0000u;
    }
};
