#pragma once
// [SECTION] JsonMemberAttribute: on a record's field, the name of its JSON member in the JSON
// object mapping (PackJson.h), for a wire name that differs from the field's C++ name. The
// mapping writes and reads the field under that name only; fields without it keep their own.
//   QUORAX_FIELD(Value, QUORAX_ATTRIBUTE(game::JsonMemberAttribute, "weight"));

#include "Game/GameImages.h"
#include "Platform/Quorax/QuoraxReflection.h"

namespace game
{
    class JsonMemberAttribute final : public System::Attribute
    {
        QUORAX_CLASS(JsonMemberAttribute, "", "JsonMemberAttribute", System::Attribute)

    public:
        JsonMemberAttribute() {}
        explicit JsonMemberAttribute(Ref<System::String> memberName) { name = memberName; }
        Ref<System::String> name;
    };
}
