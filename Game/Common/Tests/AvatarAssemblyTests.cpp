// The avatar assembly's pure parts: the part asset names by slot and id, and the request's
// base kind clamp.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/AvatarRequest.h"
#include "Game/Common/GameUtil.h"

using namespace game_test;
using game::GameUtil;

namespace
{
    struct NamesCase
    {
        int32_t slot, id;
        const char* mesh;      // "" : left as it was
        const char* material;
    };

    class PartAssetNamesTest : public GameTest, public ::testing::WithParamInterface<NamesCase>
    {
    };

    TEST_P(PartAssetNamesTest, NamesOfTheSlotsParts)
    {
        const NamesCase c = GetParam();
        Ref<System::String> mesh = QUORAX_STR("kept mesh"), material = QUORAX_STR("kept material");
        GameUtil::PartAssetNames(c.slot, mesh, material, c.id);
        EXPECT_EQ(*c.mesh != 0 ? c.mesh : "kept mesh", Utf8(mesh));
        EXPECT_EQ(*c.material != 0 ? c.material : "kept material", Utf8(material));
    }

    INSTANTIATE_TEST_SUITE_P(
        Slots, PartAssetNamesTest,
        ::testing::Values(NamesCase{ 1, -1, "body_8", "body_8_mat" },  // -1 is part 8
                          NamesCase{ 1, 3, "body_3", "body_3_mat" }, NamesCase{ 11, 8, "body_b9", "body_b9_mat" },  // 8 is part 9
                          NamesCase{ 11, 4, "body_b4", "body_b4_mat" }, NamesCase{ 11, -1, "body_b0", "body_b0_mat" },
                          NamesCase{ 2, 1, "hair_a", "hair_a_1" }, NamesCase{ 2, 2, "hair_a", "hair_a_2" },
                          NamesCase{ 2, -1, "hair_b", "hair_b_0" }, NamesCase{ 3, 6, "legs_6", "legs_6" },
                          NamesCase{ 12, -1, "hair_c", "hair_c_0" }, NamesCase{ 12, 5, "hair_d", "hair_d_5" },
                          NamesCase{ 13, 4, "legs_b4", "legs_b4" },
                          // unknown ids and slots leave both names
                          NamesCase{ 2, 4, "", "" }, NamesCase{ 3, 7, "", "" }, NamesCase{ 13, 5, "", "" }, NamesCase{ 4, 1, "", "" },
                          NamesCase{ 0, -1, "", "" }));

    TEST_F(GameTest, AvatarBaseKindAboveOneCountsAsZero)
    {
        Ref<game::AvatarRequest> request = New<game::AvatarRequest>();
        for (int32_t kind : { 0, 1, 2, 7 })
        {
            request->baseKind = kind;
            request->ClampBaseKind();
            EXPECT_EQ(kind > 1 ? 0 : kind, request->baseKind);
        }
    }
}
