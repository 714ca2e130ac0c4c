// The chooser's card image row: sixteen hidden images from the prefab under the parent,
// and a card list shown centred with the deck's sprites.
#include "Game/Tests/GameTestSupport.h"

#include <vector>

#include "Game/Games/Landlord/CardImageRow.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace card_image_row_tests
{
    using namespace game_test;
    using fake_engine::Recorder;
    using game::Card;
    using game::CardList;
    using game::landlord::CardImageRow;
    using MorvaEngine::UI::Image;

    // The full signature is the key for both queuing clones and counting calls, so it must match
    // the recorded name character for character.
    constexpr const char* kImageRowCloneAt =
        "MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(MorvaEngine.Object,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)";

    class CardImageRowTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first, before any script or game object is created.
            GameTest::SetUp();
            row = AddScript<CardImageRow>("Row");
            row->imageParent = AddScript<Image>("Parent");
            prefab = Engine().CreateGameObject("CardImage");
            for (int32_t i = 0; i < CardImageRow::kImages; ++i)
            {
                // Every position gets its own object and Image, because Shown reads the active
                // state and the sprite of each one separately.
                Ref<MorvaEngine::GameObject> clone = Engine().CreateGameObject("Clone");
                AddScriptTo<Image>(clone);
                Recorder().QueueObjectResult(kImageRowCloneAt, clone.GetObject());
            }
            // Build comes after the loop because its instantiate calls take the queued clones, one
            // for each of the kImages positions.
            row->Build(prefab);
            // Each slot holds a distinct object, so a sprite's identity gives back its index. The
            // highest index the tests expect is 28.
            sprites = Array<Ref<MorvaEngine::Sprite>>::New(54);
            for (int32_t i = 0; i < 54; ++i)
                sprites->at(i) = New<MorvaEngine::Sprite>();
        }

        // The sprite index of each shown position, -1 for a hidden one.
        std::vector<int32_t> Shown()
        {
            std::vector<int32_t> out;
            for (int32_t i = 0; i < row->images->get_Count(); ++i)
            {
                Ref<Image> image = row->images->get_Item(i);
                int32_t index = -1;
                // A hidden image stays at -1 whatever sprite it may still hold from an earlier
                // Show.
                if (image->get_gameObject()->get_activeSelf())
                    for (int32_t s = 0; s < sprites->get_Length(); ++s)
                        if (sprites->at(s).Get() == image->get_sprite().Get())
                            index = s;
                out.push_back(index);
            }
            return out;
        }

        // Ranks run 0 to 12 within a suit, and suits start at 1: card 12 is rank 12 of suit 1,
        // card 13 is rank 0 of suit 2.
        static Ref<CardList> Cards(int32_t count)
        {
            Ref<CardList> cards = New<CardList>();
            for (int32_t i = 0; i < count; ++i)
                cards->Add(New<Card>((int16_t)(i % 13), (int16_t)(1 + i / 13)));
            return cards;
        }

        Ref<CardImageRow> row;
        Ref<MorvaEngine::GameObject> prefab;
        Ref<Array<Ref<MorvaEngine::Sprite>>> sprites;
    };

    TEST_F(CardImageRowTest, BuildMakesSixteenHiddenImagesAcrossTheRow)
    {
        // These checks assert rather than expect, since the loop below reads sixteen items and
        // would be meaningless on a shorter list.
        ASSERT_EQ(Recorder().Count(kImageRowCloneAt), 16u);
        ASSERT_EQ(row->images->get_Count(), 16);
        for (int32_t i = 0; i < 16; ++i)
        {
            Ref<Image> image = row->images->get_Item(i);
            ASSERT_NE(image.Get(), nullptr);
            EXPECT_FALSE(image->get_gameObject()->get_activeSelf()) << i;
            EXPECT_EQ(image->get_transform()->get_parent().Get(), row->imageParent->get_transform().Get()) << i;
        }
    }

    TEST_F(CardImageRowTest, CardsAreCentredAndTheSurplusIsLeftOut)
    {
        // Three cards leave thirteen positions free; halved and rounded down that is 6, so
        // positions 6 to 8 are filled, with six hidden before them and seven after.
        std::vector<int32_t> three(16, -1);
        three[6] = 0 + 13;  // rank 0 of suit 1
        three[7] = 1 + 13;
        three[8] = 2 + 13;
        row->Show(Cards(3), sprites);
        EXPECT_EQ(Shown(), three);

        // The sprite index is rank + 13 * suit: cards 0 to 12 give 13 to 25, and cards 13 to 15
        // give 26 to 28.
        std::vector<int32_t> sixteen;
        for (int32_t i = 0; i < 16; ++i)
            sixteen.push_back(i % 13 + 13 * (1 + i / 13));
        row->Show(Cards(16), sprites);
        EXPECT_EQ(Shown(), sixteen);
        row->Show(Cards(17), sprites);  // starts at 0, the seventeenth card is not shown
        EXPECT_EQ(Shown(), sixteen);

        // Runs after a full row on purpose of order: an empty list has to hide all sixteen images
        // that the previous call left visible.
        row->Show(Cards(0), sprites);
        EXPECT_EQ(Shown(), std::vector<int32_t>(16, -1));
    }
}
