// The text label drawn with character sprites: cells, widths, alignment, the image pool and
// SetText's redraw rule, on the fake engine's rect transforms.
#include "Game/Common/TextLabel.h"
#include "Game/Tests/GameTestSupport.h"

#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace text_label_tests
{
    using namespace game_test;
    using game::TextLabel;
    using MorvaEngine::Rect;
    using MorvaEngine::Sprite;
    using MorvaEngine::Vector2;

    // Name under which the recorder is given a canned result for the sprite's rect getter. It has
    // to match the engine call's signature exactly.
    constexpr const char* kSpriteRect = "MorvaEngine.Sprite::INTERNAL_get_rect(MorvaEngine.Rect&)";

    Ref<System::String> S(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }

    class TextLabelTest : public GameTest
    {
    protected:
        // The transform class is set before the first AddScript, because the label's transform is
        // cast to a RectTransform a few lines further on and the tests read sizes and positions
        // through it.
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            // Each sprite reports 30 x 60. In a label 40 high that scales to 30 x 40 / 60 = 20
            // wide, the character width that the expected positions below are built on.
            fake_engine::Recorder().SetResult(kSpriteRect, Rect(0.0f, 0.0f, 30.0f, 60.0f));
            label = AddScript<TextLabel>("Label");
            // With a width of 100 the label's edges lie at -50 and 50, which the left and right
            // alignment cases use.
            Cast<MorvaEngine::RectTransform>(label->get_transform())->set_sizeDelta(Vector2(100.0f, 40.0f));
            sprites = AddScript<game::TextLabelSprites>("Sprites");
            sprites->sprites = Array<Ref<Sprite>>::New(TextLabel::kCellCount);
            // Every cell gets a sprite object of its own, since Cells tells the cells apart by
            // object identity. One shared sprite would make all images look alike.
            for (int32_t i = 0; i < TextLabel::kCellCount; ++i)
                sprites->sprites->at(i) = Ref<Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<Sprite>(), ("cell" + std::to_string(i)).c_str()));
            label->spriteSet = sprites;
        }
        // The two references are static and outlive the fixture object, so they are dropped before
        // the base class takes its environment down. The transform class is cleared too, or it
        // would carry over into later tests.
        void TearDown() override
        {
            label = nullptr;
            sprites = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }

        // Which cell each image shows (-1: none), for the first count images.
        std::vector<int> Cells(int count)
        {
            // A disabled image counts as -1 whatever sprite it still holds, so a leftover sprite
            // from a longer text does not show up as a cell. GetImage's result is used without a
            // null check, so count must stay within the label's pool.
            std::vector<int> out;
            for (int i = 0; i < count; ++i)
            {
                Ref<MorvaEngine::UI::Image> image = label->GetImage(i);
                int cell = -1;
                for (int32_t c = 0; c < TextLabel::kCellCount; ++c)
                    if (image->get_sprite().Get() == sprites->sprites->at(c).Get())
                        cell = c;
                out.push_back(image->get_enabled() ? cell : -1);
            }
            return out;
        }
        // The x of the container, not of the images: alignment moves the row as a whole through
        // it.
        float ContainerX() { return label->get_Container()->get_localPosition().x; }

        static inline Ref<TextLabel> label;
        static inline Ref<game::TextLabelSprites> sprites;
    };

    TEST_F(TextLabelTest, EveryCharacterHasItsCellAndOthersNone)
    {
        struct Case
        {
            char16_t c;
            int32_t cell;
        };
        // Several characters share a cell: '*', 'X' and 'x' give 12, and the full-width yen sign
        // and comma go with '$' and ','. The full-width plus U+FF0B has no cell although '+' has
        // one, so full-width forms are not mapped in general.
        const Case cases[] = {
            { u'0', 0 },  { u'9', 9 },      { u'+', 10 }, { u'-', 11 },      { u'*', 12 },      { u'X', 12 },      { u'x', 12 },
            { u'$', 13 }, { u'\uFFE5', 13 }, { u',', 14 }, { u'\uFF0C', 14 }, { u'.', 15 },      { u'/', 16 },      { u'=', 17 },
            { u'>', 18 }, { u'<', 19 },      { u'%', 20 }, { u'J', 21 },      { u'j', 21 },      { u'P', 22 },      { u'p', 22 },
            { u'K', 23 }, { u'k', 23 },      { u'A', 24 }, { u'a', 24 },      { u'\u5927', 25 }, { u'\u5C0F', 26 }, { u'b', -1 },
            { u' ', -1 }, { u'\uFF0B', -1 },
        };
        // The character is printed as a number on failure, which stays readable for those outside
        // ASCII.
        for (const Case& c : cases)
            EXPECT_EQ(TextLabel::CharToSprite(c.c), c.cell) << (int)c.c;
        // 26 is the highest cell in the table above. The indexes just outside the range, 27 and
        // -1, must give null and not an index error, as -1 is what CharToSprite returns for an
        // unknown character.
        EXPECT_EQ(label->GetSprite(26).Get(), sprites->sprites->at(26).Get());
        EXPECT_EQ(label->GetSprite(27).Get(), nullptr);
        EXPECT_EQ(label->GetSprite(-1).Get(), nullptr);
    }

    TEST_F(TextLabelTest, ACentredCharacterIsScaledToTheHeightAndTheRowCentred)
    {
        label->alignment = TextLabel::kAlignCentre;
        label->spacing = 4;
        label->Draw(S("8"));
        Ref<MorvaEngine::RectTransform> image = label->GetImage(0)->get_rectTransform();
        EXPECT_FLOAT_EQ(image->get_sizeDelta().x, 20.0f);  // 40 x 30 / 60
        EXPECT_FLOAT_EQ(image->get_sizeDelta().y, 40.0f);
        // The first image starts at 0 and is placed by its centre, hence half of its width of 20.
        EXPECT_FLOAT_EQ(image->get_localPosition().x, 10.0f);
        EXPECT_FLOAT_EQ(label->pen, 24.0f);  // 20 + spacing
        // The row is measured without the spacing after its last character: 24 - 4 = 20, and half
        // of that to the left is -10. Including the spacing would give -12.
        EXPECT_FLOAT_EQ(ContainerX(), -10.0f);
        EXPECT_EQ(label->get_Shown(), 1);
    }

    TEST_F(TextLabelTest, EachAlignmentMovesTheContainerAndAnotherLeavesIt)
    {
        struct Case
        {
            int32_t alignment;
            float x;
        };
        // "12": two characters of 20, spacing 2: the row is 42 wide; the label 100.
        const Case cases[] = { { TextLabel::kAlignLeft, -50.0f }, { TextLabel::kAlignRight, 50.0f - 42.0f }, { TextLabel::kAlignCentre, -21.0f } };
        // Left puts the row's start at the label's edge, -100 / 2 = -50. Right ends it at the
        // other edge, 50 - 42 = 8. Centre moves it by half its own width, -42 / 2 = -21.
        for (const Case& c : cases)
        {
            label->alignment = c.alignment;
            label->spacing = 2;
            label->Draw(S("12"));
            EXPECT_FLOAT_EQ(ContainerX(), c.x) << c.alignment;
            // Inside the container the second image does not depend on the alignment: it starts at
            // 20 + 2 = 22 and its centre lies 10 further.
            EXPECT_FLOAT_EQ(label->GetImage(1)->get_rectTransform()->get_localPosition().x, 22.0f + 10.0f) << c.alignment;
        }
        label->get_Container()->set_localPosition(MorvaEngine::Vector3(7.0f, 0.0f, 0.0f));
        // 5 is none of the three alignments. The container was put at 7 by hand, a place no
        // alignment gives for this text, so finding it there proves that Draw left it alone.
        label->alignment = 5;
        label->Draw(S("1"));
        EXPECT_FLOAT_EQ(ContainerX(), 7.0f);
    }

    TEST_F(TextLabelTest, AShorterTextDisablesTheImagesPastIt)
    {
        label->Draw(S("1234"));
        EXPECT_EQ(Cells(5), (std::vector<int>{ 1, 2, 3, 4, -1 }));
        // The third and fourth image stay in the pool and are only switched off, ready for the
        // next longer text.
        label->Draw(S("12"));
        EXPECT_EQ(Cells(5), (std::vector<int>{ 1, 2, -1, -1, -1 }));
        EXPECT_EQ(label->get_Shown(), 2);
    }

    TEST_F(TextLabelTest, CharactersWithoutACellTakeNoRoom)
    {
        label->Draw(S("1b2"));
        // Images go by the character's index in the text, not by the number drawn: 'b' keeps image
        // 1, disabled, and '2' lands on image 2.
        EXPECT_EQ(Cells(3), (std::vector<int>{ 1, -1, 2 }));
        // The third character follows the first directly: 20 wide each, no spacing.
        EXPECT_FLOAT_EQ(label->GetImage(2)->get_rectTransform()->get_localPosition().x, 30.0f);
        // Two drawn characters of 20 each; the skipped one does not move the pen.
        EXPECT_FLOAT_EQ(label->pen, 40.0f);
    }

    TEST_F(TextLabelTest, TheCapacityBoundsTheCharactersDrawn)
    {
        // Sixteen characters against a capacity the test leaves at its default, which the pool's
        // count of 15 shows. The last character is dropped without an error.
        label->Draw(S("1234567890123456"));
        EXPECT_EQ(label->images->get_Count(), 15);
        EXPECT_EQ(label->get_Shown(), 15);
        EXPECT_EQ(Cells(15).back(), 5);  // the fifteenth character
        // A label of capacity 0 logs and draws nothing.
        Ref<TextLabel> empty = AddScript<TextLabel>("Empty");
        // Set before the first Draw, because that call makes the pool from the capacity.
        empty->capacity = 0;
        empty->spriteSet = sprites;
        GameLogCapture log;
        empty->Draw(S("1"));
        EXPECT_TRUE(log.Contains(TextLabel::kNoCapacityLog));
        EXPECT_EQ(empty->get_Shown(), 0);
    }

    TEST_F(TextLabelTest, WithoutSpritesNothingIsDrawn)
    {
        label->spriteSet = nullptr;
        // The capture must exist before the Draw whose log line it is asked for.
        GameLogCapture log;
        label->Draw(S("12"));
        EXPECT_TRUE(log.Contains(TextLabel::kNoSpritesLog));
        EXPECT_EQ(label->get_Shown(), 0);
        EXPECT_TRUE(label->initialised);  // the pool is made all the same
    }

    TEST_F(TextLabelTest, SetTextDrawsOnlyAChangedText)
    {
        label->SetText(S("12"));
        EXPECT_EQ(Utf8(label->get_Tag()), "12");
        EXPECT_EQ(Cells(2), (std::vector<int>{ 1, 2 }));
        // Drawn over by hand, then the same text again: nothing is drawn.
        label->Draw(S("9"));
        // SetText compares with the tag, not with what the images show. Draw leaves the tag at
        // "12", so this call returns early and the 9 stays visible.
        label->SetText(S("12"));
        EXPECT_EQ(Cells(2), (std::vector<int>{ 9, -1 }));
        label->SetText(S("3"));
        EXPECT_EQ(Cells(2), (std::vector<int>{ 3, -1 }));
    }

    TEST_F(TextLabelTest, StartDrawsTheConfiguredTextUnlessATagIsSet)
    {
        label->text = S("45");
        label->Start();
        EXPECT_EQ(Cells(2), (std::vector<int>{ 4, 5 }));
        Ref<TextLabel> tagged = AddScript<TextLabel>("Tagged");
        tagged->spriteSet = sprites;
        tagged->text = S("45");
        // The tag alone decides here: Start neither draws the tag nor the configured text. Draw
        // would have made the pool, so an unset initialised flag shows that it never ran.
        tagged->tag = S("7");
        tagged->Start();
        EXPECT_FALSE(tagged->initialised);
    }

    TEST_F(TextLabelTest, InitReplacesTheContainerAndItsImages)
    {
        label->Init();
        // Both first objects are held by reference, so the second Init's objects cannot be
        // mistaken for them.
        Ref<MorvaEngine::RectTransform> first = label->get_Container();
        Ref<MorvaEngine::UI::Image> image = label->GetImage(0);
        EXPECT_FALSE(image->get_raycastTarget());
        EXPECT_FALSE(image->get_enabled());
        EXPECT_EQ(image->get_transform()->get_parent().Get(), first.Get());
        EXPECT_EQ(first->get_parent().Get(), label->get_transform().Get());
        label->Init();
        EXPECT_NE(label->get_Container().Get(), first.Get());
        // Still 15 and not 30: the second Init starts a new list and does not append to the old
        // one.
        EXPECT_EQ(label->images->get_Count(), 15);
        EXPECT_NE(label->GetImage(0).Get(), image.Get());
    }
}
