// The picture carousel: pages and indicators built from the shared sprite list, the
// indicator row centred under the pictures, slides through the tween engine's relative move
// (read from its kept argument tables), the arrows' and Step's bounds, and clearing.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/UI/ImageCarousel.h"
#include "Game/Tests/LaunchedTweens.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace image_carousel_tests
{
using namespace game_test;
using game::ImageCarousel;

namespace
{
    // The recorder finds its queued answers by this signature, so it must match the engine call
    // character for character.
    constexpr const char* kCarouselClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";

    // Sets up a 200 by 100 carousel with two arrows and an indicator container. SetUp runs Awake
    // and Start but not OnEnable, so a test has to queue its pictures first and then build through
    // Build or OnEnable.
    class ImageCarouselTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            // Must come before the first game object is made: the root's transform is cast to a
            // RectTransform two lines below to receive its size.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            Ref<MorvaEngine::GameObject> root = Engine().CreateGameObject("Carousel");
            Cast<MorvaEngine::RectTransform>(root->get_transform())->set_sizeDelta(MorvaEngine::Vector2(200.0f, 100.0f));
            carousel = AddScriptTo<ImageCarousel>(root);
            container = Engine().CreateGameObject(ImageCarousel::kIndicatorContainerName, root);
            // The carousel finds its indicator container by name.
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Transform::Find(System.String)", container->get_transform().GetObject());
            carousel->indicatorPrefab = AddScript<MorvaEngine::UI::Button>("Indicator");
            carousel->arrows = Array<Ref<MorvaEngine::UI::Button>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
                carousel->arrows->at(i) = AddScript<MorvaEngine::UI::Button>("Arrow");
            // Run by hand in the engine's order, and only once the prefab, the arrows and the
            // answer for Find are in place.
            carousel->Awake();
            carousel->Start();
        }
        void TearDown() override
        {
            // The picture list is static and outlives the carousel, so it is emptied here to keep
            // one test's sprites out of the next.
            ImageCarousel::SetPages(nullptr);
            Engine().transformClass = nullptr;
            carousel = nullptr;
            container = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }
        // Makes n sprites named picture0 onwards and hands them to the static list. Call it before
        // building, since the build takes its indicator clones from the queue filled here.
        void Pictures(int32_t n)
        {
            Ref<Array<Ref<MorvaEngine::Sprite>>> sprites = Array<Ref<MorvaEngine::Sprite>>::New(n);
            for (int32_t i = 0; i < n; ++i)
            {
                sprites->at(i) = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), ("picture" + std::to_string(i)).c_str()));
                // One clone for each picture, so that every indicator is an object of its own with
                // its own place and click handler.
                fake_engine::Recorder().QueueObjectResult(kCarouselClone, AddScript<MorvaEngine::UI::Button>("IndicatorClone").GetObject());
            }
            ImageCarousel::SetPages(sprites);
        }
        // Reads the places relative to the container, so the container's own centring shift does
        // not show in them.
        std::vector<float> IndicatorXs()
        {
            std::vector<float> out;
            for (int32_t i = 0; i < carousel->indicators->get_Count(); ++i)
                out.push_back(carousel->indicators->get_Item(i)->get_transform()->get_localPosition().x);
            return out;
        }
        // The tween arguments are kept as boxed objects, and the unboxing expects exactly a float.
        static float Arg(const Ref<TweenCall>& call, const char* key) { return Unbox<float>(call->arguments->get_Item(Str(key))); }

        Ref<ImageCarousel> carousel;
        Ref<MorvaEngine::GameObject> container;
    };

    TEST_F(ImageCarouselTest, ThreePicturesPlaceTheirPagesAndCentreTheIndicators)
    {
        Pictures(3);
        carousel->Build();
        ASSERT_EQ(carousel->pages->get_Count(), 3);
        EXPECT_EQ(carousel->count, 3);
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<MorvaEngine::GameObject> page = carousel->pages->get_Item(i);
            EXPECT_EQ(page->get_transform()->get_localPosition().x, 200.0f * (float)i);
            EXPECT_EQ(page->get_transform()->get_parent().Get(), carousel->get_transform().Get());
            Ref<MorvaEngine::UI::Image> image = page->GetComponent<MorvaEngine::UI::Image>();
            EXPECT_EQ(Utf8(image->get_sprite()->get_name()), "picture" + std::to_string(i));
            EXPECT_EQ(image->get_rectTransform()->get_sizeDelta().x, 200.0f);
            EXPECT_EQ(image->get_rectTransform()->get_sizeDelta().y, 100.0f);
        }
        EXPECT_EQ(IndicatorXs(), (std::vector<float>{ 0.0f, 20.0f, 40.0f }));
        EXPECT_EQ(carousel->indicators->get_Item(0)->get_transform()->get_parent().Get(), container->get_transform().Get());
        // Three indicators 20 apart span 0 to 40, so moving their container by half of that, -20,
        // centres the row.
        EXPECT_EQ(container->get_transform()->get_localPosition().x, -20.0f);
        // With a centred pivot, pictures 100 high end at -50, which leaves the row 10 below them.
        EXPECT_EQ(container->get_transform()->get_localPosition().y, -60.0f);
    }

    // A single indicator spans nothing, so the centring shift is 0 while the height stays at -60.
    // With no pictures, neither arrow direction may launch a tween.
    TEST_F(ImageCarouselTest, OnePictureLeavesTheIndicatorsAtZeroAndAnEmptyListBuildsNothing)
    {
        Pictures(1);
        carousel->Build();
        EXPECT_EQ(container->get_transform()->get_localPosition().x, 0.0f);
        EXPECT_EQ(container->get_transform()->get_localPosition().y, -60.0f);
        carousel->Clear();
        // Zeroed by hand, so the empty case starts from no pictures whatever Clear leaves in the
        // count.
        carousel->count = 0;
        ImageCarousel::SetPages(nullptr);
        carousel->Build();
        EXPECT_EQ(carousel->pages->get_Count(), 0);
        carousel->Next();
        carousel->Previous();
        EXPECT_EQ(LaunchedTweens(), 0);
    }

    TEST_F(ImageCarouselTest, ASlideMovesEveryPageByTheSameOffsetOverThreeTenthsOfASecond)
    {
        Pictures(3);
        carousel->OnEnable();  // builds
        ASSERT_EQ(carousel->pages->get_Count(), 3);
        // The fake transforms keep world places apart from local ones: place them as the engine would.
        carousel->get_transform()->set_position(MorvaEngine::Vector3(50.0f, 0.0f, 0.0f));
        for (int32_t i = 0; i < 3; ++i)
            carousel->pages->get_Item(i)->get_transform()->set_position(MorvaEngine::Vector3(50.0f + 200.0f * (float)i, 0.0f, 0.0f));
        // The shift is the carousel's world x less the target page's: 50 - 450 = -400. All three
        // pages get the same one, which keeps them 200 apart.
        carousel->GoTo(2);
        ASSERT_EQ(LaunchedTweens(), 3);
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<TweenCall> call = LaunchedTween(i);
            EXPECT_EQ(Utf8(call->kind), "MoveBy");
            EXPECT_EQ(call->target.Get(), carousel->pages->get_Item(i).Get());
            EXPECT_EQ(Arg(call, game::Tween::kX), -400.0f);
            EXPECT_EQ(Arg(call, game::Tween::kTime), 0.3f);
        }
        EXPECT_EQ(carousel->current, 2);
        ForgetTweens();
        // The current page is 2, the last one, so neither Step nor Next has anywhere to go.
        carousel->Step(1);
        carousel->Next();
        EXPECT_EQ(LaunchedTweens(), 0) << "past the last picture nothing moves";
        carousel->Step(-1);
        EXPECT_EQ(LaunchedTweens(), 3);
        EXPECT_EQ(carousel->current, 1);
        // The arrows and the indicators are wired to the slides.
        ForgetTweens();
        // The first arrow goes back, from page 1 to page 0.
        carousel->arrows->at(0)->get_onClick()->Invoke();
        EXPECT_EQ(carousel->current, 0);
        carousel->indicators->get_Item(2)->get_onClick()->Invoke();
        EXPECT_EQ(carousel->current, 2);
        // Two slides, one by the arrow and one by the indicator, with one tween for each of the
        // three pages.
        EXPECT_EQ(LaunchedTweens(), 6);
    }

    TEST_F(ImageCarouselTest, DisablingClearsThePagesAndIndicators)
    {
        Pictures(2);
        carousel->OnEnable();
        ASSERT_EQ(carousel->pages->get_Count(), 2);
        carousel->OnDisable();
        EXPECT_EQ(carousel->pages->get_Count(), 0);
        EXPECT_EQ(carousel->indicators->get_Count(), 0);
        // Two pages and two indicators are destroyed; emptying the lists alone would leave their
        // objects in the scene.
        EXPECT_EQ(fake_engine::Recorder().Count("MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)"), 4u);
    }
}
}
