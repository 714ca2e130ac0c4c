#include "Game/Lobby/FixedRecords.h"

#include "Platform/ClassLibrary/InteropServices/Marshal.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    Ref<System::String> tr_playerInfo::ToString() { return System::String::Concat(Ref<System::String>(QuoraxStringNew(kTextPrefix)), System::ToString(id)); }

    FixedRecord370 FixedRecord370::Create(int32_t)
    {
        FixedRecord370 record{};
        record.first = Array<uint8_t>::New(kFirstLength);
        record.second = Array<uint8_t>::New(kSecondLength);
        record.third = Array<uint8_t>::New(kThirdLength);
        return record;
    }
}

using System::Runtime::InteropServices::MarshalAsAttribute;
using System::Runtime::InteropServices::UnmanagedType;

QUORAX_REGISTER(game::tr_playerInfo, game::kGameImage)
{
    QUORAX_FIELD(id);
    QUORAX_FIELD(data);
    QUORAX_METHOD(ToString);
}

QUORAX_REGISTER(game::tr_playerInfoOfClub, game::kGameImage)
{
    QUORAX_FIELD(id);
    QUORAX_FIELD(time);
}

QUORAX_REGISTER(game::FixedRecord48, game::kGameImage)
{
    QUORAX_FIELD(first);
    QUORAX_FIELD(bytes, QUORAX_ATTRIBUTE(MarshalAsAttribute, UnmanagedType::ByValArray, game::FixedRecord48::kBytesLength));
    QUORAX_FIELD(second);
}

QUORAX_REGISTER(game::FixedRecord370, game::kGameImage)
{
    QUORAX_FIELD(value);
    QUORAX_FIELD(number);
    QUORAX_FIELD(first, QUORAX_ATTRIBUTE(MarshalAsAttribute, UnmanagedType::ByValArray, game::FixedRecord370::kFirstLength));
    QUORAX_FIELD(second, QUORAX_ATTRIBUTE(MarshalAsAttribute, UnmanagedType::ByValArray, game::FixedRecord370::kSecondLength));
    QUORAX_FIELD(third, QUORAX_ATTRIBUTE(MarshalAsAttribute, UnmanagedType::ByValArray, game::FixedRecord370::kThirdLength));
    QUORAX_METHOD(Create);
}
