#pragma once
// A stand-in transfer kind for tests: records every field a Transfer routine visits as
// (depth, name, type name, address, value), descending into compound fields.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

struct TransferRecord
{
    int depth;            // 0: a field of the transferred value; 1: a field of that field ...
    std::string name;
    std::string typeName;
    const void* address;  // where the field lives, to check which member was named
    double value;         // primitives only; 0 for compound fields
    int metaFlags;
};

inline const char* TransferTypeName(const bool&) { return "bool"; }
inline const char* TransferTypeName(const char&) { return "char"; }
inline const char* TransferTypeName(const int8_t&) { return "SInt8"; }
inline const char* TransferTypeName(const uint8_t&) { return "UInt8"; }
inline const char* TransferTypeName(const int16_t&) { return "SInt16"; }
inline const char* TransferTypeName(const uint16_t&) { return "UInt16"; }
inline const char* TransferTypeName(const int32_t&) { return "int"; }
inline const char* TransferTypeName(const uint32_t&) { return "unsigned int"; }
inline const char* TransferTypeName(const int64_t&) { return "SInt64"; }
inline const char* TransferTypeName(const uint64_t&) { return "UInt64"; }
inline const char* TransferTypeName(const float&) { return "float"; }
inline const char* TransferTypeName(const double&) { return "double"; }

class TransferRecorder
{
public:
    template<class T>
    void Transfer(T& value, const char* name, int metaFlags = 0)
    {
        if constexpr (std::is_arithmetic_v<T>)
        {
            m_Records.push_back({m_Depth, name, TransferTypeName(value), &value, static_cast<double>(value), metaFlags});
        }
        else
        {
            m_Records.push_back({m_Depth, name, T::GetTypeString(), &value, 0.0, metaFlags});
            ++m_Depth;
            value.Transfer(*this);
            --m_Depth;
        }
    }

    // Runs the value's own Transfer, as the outermost transfer does.
    template<class T>
    void TransferRoot(T& value)
    {
        value.Transfer(*this);
    }

    const std::vector<TransferRecord>& Records() const { return m_Records; }

    // The names seen at one depth, in order.
    std::vector<std::string> Names(int depth = 0) const
    {
        std::vector<std::string> names;
        for (const TransferRecord& r : m_Records)
            if (r.depth == depth)
                names.push_back(r.name);
        return names;
    }

private:
    std::vector<TransferRecord> m_Records;
    int m_Depth = 0;
};
