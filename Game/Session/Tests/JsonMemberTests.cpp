// JSON member names declared on fields: written and read under the declared name (in a base
// class too), the field's own name no longer read, undeclared fields unchanged.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/JsonMember.h"
#include "Game/Session/Pack/PackUtil.h"

namespace json_member_tests
{

using namespace game_test;

namespace json_member_records
{
    // One field has a declared JSON name and one has none, so a single object shows both
    // behaviours. The constructor sets neither; the tests rely on New giving zeroed fields.
    class Piece : public System::Object
    {
        QUORAX_CLASS(Piece, "", "JsonMemberPiece", System::Object)

    public:
        Piece() {}
        int32_t OwnRank;
        int32_t Plain;
    };

    // Takes Piece both as its base and as its element type, so the declared name has to be
    // honoured on an inherited field and inside an array.
    class Holder final : public Piece
    {
        QUORAX_CLASS(Holder, "", "JsonMemberHolder", Piece)

    public:
        Holder() {}
        Ref<Array<Ref<Piece>>> Items;
    };
}

QUORAX_REGISTER(json_member_records::Piece, "GamePackTests.dll")
{
    // The name lives in the registration, not in the class body, so a field registered without the
    // attribute is written under its C++ name, as Plain is.
    QUORAX_FIELD(OwnRank, QUORAX_ATTRIBUTE(game::JsonMemberAttribute, "rank"));
    QUORAX_FIELD(Plain);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(json_member_records::Holder, "GamePackTests.dll")
{
    QUORAX_FIELD(Items, QUORAX_ATTRIBUTE(game::JsonMemberAttribute, "items"));
    QUORAX_CONSTRUCTOR();
}

namespace
{
    using game::PackUtil;
    using json_member_records::Holder;
    using json_member_records::Piece;

    TEST(JsonMemberTest, DeclaredNamesAreWrittenAndReadInBasesAndElements)
    {
        Ref<Holder> h = New<Holder>();
        h->OwnRank = 3;
        h->Plain = 4;
        h->Items = Array<Ref<Piece>>::New(1);
        h->Items->at(0) = New<Piece>();
        h->Items->at(0)->OwnRank = 5;
        const std::string json = Utf8(PackUtil::ToJson(h));
        // Base fields come before derived ones. The element's Plain is 0 and is therefore left
        // out, which is why it shows only its rank.
        EXPECT_EQ(json, "{\"rank\":3,\"Plain\":4,\"items\":[{\"rank\":5}]}");
        Ref<Holder> back = PackUtil::FromJson<Holder>(Ref<System::String>(QuoraxStringNew(json.c_str())));
        ASSERT_NE(back.Get(), nullptr);
        EXPECT_EQ(back->OwnRank, 3);
        EXPECT_EQ(back->Plain, 4);
        ASSERT_NE(back->Items.Get(), nullptr);
        EXPECT_EQ(back->Items->at(0)->OwnRank, 5);
    }

    TEST(JsonMemberTest, TheFieldsOwnNameIsNotAMember)
    {
        // Both names are treated as unknown members: they are skipped, not refused, so an object
        // comes back with its fields untouched.
        Ref<Holder> h = PackUtil::FromJson<Holder>(Ref<System::String>(QuoraxStringNew("{\"OwnRank\":7,\"Items\":[{}]}")));
        ASSERT_NE(h.Get(), nullptr);
        EXPECT_EQ(h->OwnRank, 0);
        EXPECT_EQ(h->Items.Get(), nullptr);
    }
}

}  // namespace json_member_tests
