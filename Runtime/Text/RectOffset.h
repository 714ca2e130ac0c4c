#pragma once
// Distances from the four edges of a rectangle (borders, margins, paddings of GUI styles).
// Serialized as "RectOffset": "m_Left", "m_Right", "m_Top", "m_Bottom".

#include <stdint.h>

struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    bool operator==(const RectOffset& o) const
    {
        return m_Left == o.m_Left && m_Right == o.m_Right && m_Top == o.m_Top && m_Bottom == o.m_Bottom;
    }
    bool operator!=(const RectOffset& o) const { return !(*this == o); }

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "RectOffset"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Left, "m_Left");
        transfer.Transfer(m_Right, "m_Right");
        transfer.Transfer(m_Top, "m_Top");
        transfer.Transfer(m_Bottom, "m_Bottom");
    }
};
