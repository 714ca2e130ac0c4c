/*
 * Lays sprites out as a horizontal strip of pages and slides the whole strip to bring one into
 * place, with a centred row of indicator buttons. Build fills two parallel lists in which index i
 * means the same page, and GoTo relies on that. MeasureSize has to run before Build, which takes
 * page size and spacing from the measured width and height. Arrow clicks go through Previous and
 * Next, which check the range before they call GoTo.
 */
#include "Game/UI/ImageCarousel.h"

#include "Game/Common/GameText.h"
#include "Game/Common/Tween.h"
#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;
    using CarouselAction = MorvaEngine::Events::MorvaAction<>;

    // Both lists exist from the start, so Build and Clear need no null test. The defaults space
    // the indicators 20 apart: size 10 plus gap 10.
    ImageCarousel::ImageCarousel()
        : pages(New<System::Collections::Generic::List<Ref<MorvaEngine::GameObject>>>()),
          indicators(New<System::Collections::Generic::List<Ref<MorvaEngine::UI::Button>>>()), slideTime(0.3f), indicatorSize(10),
          indicatorGap(10)
    {
    }

    // Takes a snapshot: pages already built keep their old size and spacing when the carousel is
    // resized later.
    void ImageCarousel::MeasureSize()
    {
        const MorvaEngine::Rect own = Cast<MorvaEngine::RectTransform>(get_transform())->get_rect();
        width = own.get_width();
        height = own.get_height();
    }

    // Needs two arrows, back at 0 and forward at 1. Each call adds listeners and nothing here
    // removes them, so bind a pair of arrows once.
    void ImageCarousel::BindArrows()
    {
        Ref<ImageCarousel> self(this);
        arrows->at(0)->get_onClick()->AddListener(CarouselAction::Bind<&ImageCarousel::Previous>(self));
        arrows->at(1)->get_onClick()->AddListener(CarouselAction::Bind<&ImageCarousel::Next>(self));
    }

    // Appends to the lists, so a rebuild needs Clear first; otherwise the old pages keep the low
    // indices and GoTo would aim at them.
    void ImageCarousel::Build()
    {
        if (!Object::op_Implicit(indicatorContainer))
            indicatorContainer = get_transform()->Find(game::Text(kIndicatorContainerName));
        if (pageSprites.Get() == nullptr)
            return;
        count = pageSprites->get_Length();
        const float step = (float)(indicatorSize + indicatorGap);
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<MorvaEngine::GameObject> page = New<MorvaEngine::GameObject>(game::Text(kPageName));
            // With a width of 600, page 2 starts at x 1200.
            page->get_transform()->set_localPosition(Vector3(width * (float)i, 0.0f, 0.0f));
            Ref<MorvaEngine::UI::Image> image = page->AddComponent<MorvaEngine::UI::Image>();
            image->get_rectTransform()->set_sizeDelta(Vector2(width, height));
            page->get_transform()->SetParent(get_transform(), false);
            pages->Add(page);
            image->set_sprite(pageSprites->at(i));

            Ref<MorvaEngine::UI::Button> indicator = Cast<MorvaEngine::UI::Button>(Object::Instantiate(indicatorPrefab));
            Ref<MorvaEngine::Transform> at = indicator->get_transform();
            at->set_localPosition(Vector3((float)i * step, 0.0f, 0.0f));
            at->SetParent(indicatorContainer, false);
            Cast<MorvaEngine::RectTransform>(at)->set_sizeDelta(Vector2((float)indicatorSize, (float)indicatorSize));
            // Each button gets its own click object holding its index; a shared one could not tell
            // the buttons apart.
            indicator->get_onClick()->AddListener(CarouselAction::Bind<&CarouselIndicatorClick::Click>(New<CarouselIndicatorClick>(Ref<ImageCarousel>(this), i)));
            indicators->Add(indicator);
        }
        // The pages have just become children of the carousel too. Moving the container last in
        // sibling order draws the indicators over them.
        indicatorContainer->SetAsLastSibling();
        // Shifts the row left by half its span. Five indicators with the defaults give half = 2
        // and x = -(20 + 20) = -40, so the middle one, at 40 inside the container, lands on the
        // centre.
        const float half = (float)(count - 1) * 0.5f;
        indicatorContainer->set_localPosition(Vector3(-(half * (float)indicatorSize + half * (float)indicatorGap), kIndicatorRowY, 0.0f));
    }

    // The indicator list holds button components, so their game objects are what must be
    // destroyed. The fields count and current keep their values.
    void ImageCarousel::Clear()
    {
        for (int32_t i = 0; i < pages->get_Count(); ++i)
            Object::Destroy(pages->get_Item(i));
        for (int32_t i = 0; i < indicators->get_Count(); ++i)
            Object::Destroy(indicators->get_Item(i)->get_gameObject());
        pages->Clear();
        indicators->Clear();
    }

    // Does not check the index, so the caller must pass one that is in both lists.
    void ImageCarousel::GoTo(int32_t index)
    {
        // The distance from the target page to the carousel's own position. Adding the same d to
        // each page keeps the spacing: with the carousel at 0 and pages at 0, 600 and 1200, going
        // to page 2 gives d = -1200 and ends at -1200, -600 and 0.
        const float d = get_transform()->get_position().x - pages->get_Item(index)->get_transform()->get_position().x;
        for (int32_t i = 0; i < pages->get_Count(); ++i)
        {
            // Tween::Hash takes a flat array in which each name is followed by its boxed value.
            Ref<Array<Ref<System::Object>>> pairs = Array<Ref<System::Object>>::New(4);
            pairs->at(0) = game::Text(Tween::kX);
            pairs->at(1) = Box(d);
            pairs->at(2) = game::Text(Tween::kTime);
            pairs->at(3) = Box(slideTime);
            Tween::MoveBy(pages->get_Item(i), Tween::Hash(pairs));
        }
        // Set at once, not when the slide ends, so an arrow click during the slide counts on from
        // the new page.
        current = index;
        indicators->get_Item(index)->Select();
    }

    // Stops at both ends without wrapping: with five pages, a step of 1 from page 4 gives 5 and is
    // ignored.
    void ImageCarousel::Step(int32_t delta)
    {
        const int32_t next = current + delta;
        if (next >= 0 && next < count)
            GoTo(next);
    }

    // The page test matters after Clear, when count still holds its earlier value and the range
    // check alone would let GoTo read an empty list.
    void ImageCarousel::Previous()
    {
        if (pages->get_Count() > 0 && current - 1 >= 0 && current - 1 < count)
            GoTo(current - 1);
    }

    void ImageCarousel::Next()
    {
        if (pages->get_Count() > 0 && current + 1 >= 0 && current + 1 < count)
            GoTo(current + 1);
    }
}

QUORAX_REGISTER(game::ImageCarousel, game::kGameImage)
{
    QUORAX_FIELD(pages);
    QUORAX_FIELD(indicators);
    QUORAX_FIELD(indicatorPrefab);
    QUORAX_FIELD(slideTime);
    QUORAX_FIELD(arrows);
    QUORAX_FIELD(width);
    QUORAX_FIELD(height);
    QUORAX_FIELD(count);
    QUORAX_FIELD(current);
    QUORAX_FIELD(indicatorContainer);
    QUORAX_FIELD(indicatorSize);
    QUORAX_FIELD(indicatorGap);
    QUORAX_FIELD(pageSprites);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetPages);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(OnDisable);
    QUORAX_METHOD(MeasureSize);
    QUORAX_METHOD(BindArrows);
    QUORAX_METHOD(Build);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(GoTo);
    QUORAX_METHOD(Step);
    QUORAX_METHOD(Previous);
    QUORAX_METHOD(Next);
}

QUORAX_REGISTER(game::CarouselIndicatorClick, game::kGameImage)
{
    QUORAX_FIELD(carousel);
    QUORAX_FIELD(index);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Click);
}
