// The bull table's dice: each face's rotation (the table the rules turn the dice by, written
// out here) shows that face on the die's one quad.
#include "Game/Games/CardGame3/Tests/CardGame3Rig.h"

#include "Game/Games/CardGame3/TableDie.h"
#include "Managed/Api/Math/Geometry.h"

namespace card_game3_dice_tests
{
    // The engine's rotations come through the fake engine, which the rules' fixture installs.
    class CardGame3DiceTest : public card_game3_rig::CardGame3RulesTest
    {
    };

    TEST_F(CardGame3DiceTest, EveryFacesRotationShowsThatFace)
    {
        struct Case
        {
            int32_t face;
            float first[3], second[3];
        };
        const Case cases[] = {
            { 1, { 0, 0, 0 }, { 0, 0, 0 } },      { 2, { 90, 0, 0 }, { 90, 0, 0 } },   { 3, { 270, 0, 0 }, { 270, 0, 0 } },
            { 4, { 0, 0, 90 }, { 0, 0, 90 } },    { 5, { 180, 0, 0 }, { 180, 0, 0 } }, { 6, { 0, 90, -90 }, { 0, 0, -90 } },
        };
        for (const Case& c : cases)
        {
            const MorvaEngine::Quaternion first = MorvaEngine::Quaternion::Euler(c.first[0], c.first[1], c.first[2]);
            const MorvaEngine::Quaternion second = MorvaEngine::Quaternion::Euler(c.second[0], c.second[1], c.second[2]);
            EXPECT_EQ(game::cardgame3::TableDie::FaceOf(first), c.face) << "first die";
            EXPECT_EQ(game::cardgame3::TableDie::FaceOf(second), c.face) << "second die";
        }
    }
}
