#pragma once
// The ID of a name in the shared property-name table. Serialized under the type name
// "string" as "id", then aligned.

#include <stdint.h>

struct PropertyName
{
    int32_t id = 0;

    PropertyName() = default;
    constexpr explicit PropertyName(int32_t inID) : id(inID) {}

    bool operator==(const PropertyName& other) const { return id == other.id; }
    bool operator!=(const PropertyName& other) const { return id != other.id; }

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "string"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Align();
    }
};
