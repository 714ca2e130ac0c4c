// The path key record: a used key with a zero extra vector, whichever constructor made it.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/PathKey.h"

namespace path_key_tests
{

using namespace game_test;
using MorvaEngine::Vector3;

    TEST(PathKeyTest, EveryKeyIsUsedWithAZeroExtraVector)
    {
        Ref<game::PathKey> plain = New<game::PathKey>();
        Ref<game::PathKey> placed = New<game::PathKey>(2, Vector3(0.0f, 14.5f, 0.0f));
        EXPECT_EQ(plain->kind, 0);
        EXPECT_TRUE(plain->position == Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(placed->kind, 2);
        EXPECT_TRUE(placed->position == Vector3(0.0f, 14.5f, 0.0f));
        for (const Ref<game::PathKey>& key : { plain, placed })
        {
            EXPECT_TRUE(key->extra == Vector3(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(key->flag, game::PathKey::kUsed);
        }
    }
}
