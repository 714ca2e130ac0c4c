/*
 * Runs a paged scroll view and the dots that mirror it. Update drives everything: it recounts the
 * pages, eases toward TargetPosition while State is kMoving, then counts idle time until
 * AutoAdvance takes over. Drags, GoTo and a changed page count set State and the target, and the
 * next Update does the moving. Page changes travel through PageChanged to PageIndicator, whose
 * buttons lead back to GoTo through CarouselPageClick.
 */
#include "Game/Common/Carousel.h"

#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/ScrollRect.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MorvaEngine::Mathf;
    using MorvaEngine::Object;
    using MorvaEngine::Time;

    // [SECTION] Carousel
    Carousel::Carousel()
    {
        Pages = New<System::Collections::Generic::List<float>>();
        // No page has index -1, so the first snap with pages present counts as a change and is
        // reported.
        CurrentPage = -1;
        LerpSpeed = 4.0f;
        State = kIdle;
        Direction = 1;
        StartDelay = 0.1f;
    }

    void Carousel::Start()
    {
        Scroll = GetComponent<MorvaEngine::UI::ScrollRect>();
        StartTime = Time::get_time();
    }

    float Carousel::Position() { return Scroll->get_horizontalNormalizedPosition(); }

    // Covers a share of the remaining distance per call. With deltaTime 0.02 and LerpSpeed 4 the
    // share is 0.08, so from 0 toward 1 the position goes to 0.08, then 0.1536. Steps shrink near
    // the target, which is why callers test for arrival with kArrived and not for equality.
    void Carousel::MoveToward(float target)
    {
        Scroll->set_horizontalNormalizedPosition(Mathf::Lerp(Position(), target, Time::get_deltaTime() * LerpSpeed));
    }

    void Carousel::RaisePageChanged(int32_t page)
    {
        if (PageChanged.Get() != nullptr)
            PageChanged->Invoke(Pages->get_Count(), page);
    }

    // Pages are recounted before any movement, so the target used below belongs to the present
    // spacing.
    void Carousel::Update()
    {
        if (Time::get_time() < StartTime + StartDelay)
            return;
        RefreshPages();
        if (State == kMoving && Pages->get_Count() > 0)
        {
            MoveToward(TargetPosition);
            if (Mathf::Abs(Position() - TargetPosition) <= kArrived)
            {
                // Idle time starts at zero on arrival, so the full wait follows each finished
                // move.
                State = kIdle;
                IdleTime = 0.0f;
            }
        }
        // A drag or an unfinished move stops here and adds no idle time.
        if (State != kIdle)
            return;
        IdleTime += Time::get_deltaTime();
        // One page has nowhere to go (it would step to a page that does not exist).
        if (IdleTime > kIdleSeconds && Pages->get_Count() >= 2)
            AutoAdvance();
    }

    // Counts active children only and compares just the number: swapping one active page for
    // another keeps the spacing and does not snap.
    void Carousel::RefreshPages()
    {
        Ref<MorvaEngine::Transform> content = Scroll->get_content();
        int32_t count = 0;
        for (int32_t i = 0; i < content->get_childCount(); ++i)
            if (content->GetChild(i)->get_gameObject()->get_activeSelf())
                ++count;
        if (count == Pages->get_Count())
            return;
        if (count > 0)
        {
            Pages->Clear();
            // Five pages lie at 0, 0.25, 0.5, 0.75 and 1. A single page is handled apart because
            // count - 1 would be a division by zero.
            for (int32_t j = 0; j < count; ++j)
                Pages->Add(count == 1 ? 0.0f : (float)j / (float)(count - 1));
        }
        // The old target may lie between the new pages, so a fresh one is picked from the current
        // position.
        SnapToNearest();
    }

    // Each frame from the fifth idle second on: toward the next page of the ping-pong, reported
    // every frame until it is reached.
    void Carousel::AutoAdvance()
    {
        const float position = Position();
        const int32_t last = Pages->get_Count() - 1;
        // Between two pages nothing matches and AutoIndex keeps the page that was left, so the
        // same next page is chosen each frame until arrival.
        for (int32_t i = 0; i <= last; ++i)
            if (Mathf::Abs(Pages->get_Item(i) - position) <= kArrived)
                AutoIndex = i;
        // With three pages, arriving at index 2 turns Direction to -1 and next becomes 1; at index
        // 0 it turns back to 1. This keeps next inside the list, given at least two pages.
        if (AutoIndex == last)
            Direction = -1;
        if (AutoIndex == 0)
            Direction = 1;
        const int32_t next = AutoIndex + Direction;
        MoveToward(Pages->get_Item(next));
        RaisePageChanged(next);
        // State stays kIdle throughout the step, so the wait is restarted here and not by the
        // arrival test in Update.
        if (Mathf::Abs(Position() - Pages->get_Item(next)) <= kArrived)
            IdleTime = 0.0f;
    }

    // While dragging, Update neither eases the position nor counts idle time, leaving the scroll
    // view to the pointer.
    void Carousel::OnBeginDrag(Ref<MorvaEngine::EventSystems::PointerEventData>) { State = kDragging; }

    void Carousel::OnEndDrag(Ref<MorvaEngine::EventSystems::PointerEventData>) { SnapToNearest(); }

    void Carousel::SnapToNearest()
    {
        State = kMoving;
        // Without pages there is nothing to snap to (the content has no active child yet).
        if (Pages->get_Count() == 0)
            return;
        const float position = Position();
        int32_t nearest = 0;
        // The strict comparison leaves a tie with the lower page: at 0.25 between pages at 0 and
        // 0.5, page 0 wins.
        for (int32_t i = 1; i < Pages->get_Count(); ++i)
            if (Mathf::Abs(Pages->get_Item(i) - position) < Mathf::Abs(Pages->get_Item(nearest) - position))
                nearest = i;
        // Snapping back to the same page is not reported, but the target is still set so that the
        // view returns to it.
        if (nearest != CurrentPage)
        {
            CurrentPage = nearest;
            RaisePageChanged(nearest);
        }
        TargetPosition = Pages->get_Item(nearest);
    }

    // The page must be an index into Pages, as its position is read before the change is reported.
    // The movement itself is left to the following Update calls.
    void Carousel::GoTo(int32_t page)
    {
        State = kMoving;
        TargetPosition = Pages->get_Item(page);
        if (page != CurrentPage)
        {
            CurrentPage = page;
            RaisePageChanged(page);
        }
    }

    // [SECTION] PageIndicator
    namespace
    {
        // The clone is switched on explicitly, so the template itself may stay inactive in the
        // scene.
        template<class T>
        Ref<T> CarouselCloneUnder(Ref<T> original, Ref<MorvaEngine::Transform> parent)
        {
            Ref<T> clone = Object::Instantiate<T>(original);
            clone->get_gameObject()->SetActive(true);
            Ref<MorvaEngine::Transform> t = clone->get_transform();
            // The parent comes first because the local scale and position set next are relative to
            // it.
            t->SetParent(parent);
            t->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
            t->set_localPosition(MorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
            return clone;
        }
    }

    PageIndicator::PageIndicator()
    {
        Dots = New<System::Collections::Generic::List<Ref<MorvaEngine::UI::Toggle>>>();
        Buttons = New<System::Collections::Generic::List<Ref<MorvaEngine::UI::Button>>>();
    }

    // This assignment replaces any handler set before. Carousel's Update reports nothing until
    // StartDelay has passed.
    void PageIndicator::Start() { Carousel->PageChanged = System::Action<int32_t, int32_t>::Bind<&PageIndicator::OnPageChanged>(Ref<PageIndicator>(this)); }

    void PageIndicator::OnPageChanged(int32_t count, int32_t page)
    {
        // Dots and Buttons grow and shrink together, so index k names the same page in both. Going
        // from 3 to 5 pages adds k = 3 and k = 4, and each click object keeps its own k.
        while (Dots->get_Count() < count)
        {
            const int32_t k = Dots->get_Count();
            Dots->Add(CarouselCloneUnder(DotTemplate, DotParent));
            Ref<MorvaEngine::UI::Button> button = CarouselCloneUnder(ButtonTemplate, ButtonParent->get_transform());
            Ref<CarouselPageClick> click = New<CarouselPageClick>(Carousel, k);
            button->get_onClick()->AddListener(MorvaEngine::Events::MorvaAction<>::Bind<&CarouselPageClick::Click>(click));
            Buttons->Add(button);
        }
        // Removal runs from the end, so the page numbers held by the remaining buttons stay right.
        while (Dots->get_Count() > count)
        {
            const int32_t last = Dots->get_Count() - 1;
            Object::DestroyImmediate(Dots->get_Item(last)->get_gameObject());
            Dots->RemoveAt(last);
            // The button goes with its dot: kept, it would still go to a page that is gone.
            Object::DestroyImmediate(Buttons->get_Item(last)->get_gameObject());
            Buttons->RemoveAt(last);
        }
        if (page >= 0)
            Dots->get_Item(page)->set_isOn(true);
    }
}

QUORAX_REGISTER(game::Carousel, game::kGameImage)
{
    QUORAX_FIELD(Scroll);
    QUORAX_FIELD(Pages);
    QUORAX_FIELD(CurrentPage);
    QUORAX_FIELD(LerpSpeed);
    QUORAX_FIELD(TargetPosition);
    QUORAX_FIELD(State);
    QUORAX_FIELD(AutoIndex);
    QUORAX_FIELD(Direction);
    QUORAX_FIELD(IdleTime);
    QUORAX_FIELD(PageChanged);
    QUORAX_FIELD(StartTime);
    QUORAX_FIELD(StartDelay);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(OnBeginDrag);
    QUORAX_METHOD(OnEndDrag);
    QUORAX_METHOD(SnapToNearest);
    QUORAX_METHOD(GoTo);
}
QUORAX_REGISTER(game::PageIndicator, game::kGameImage)
{
    QUORAX_FIELD(Carousel);
    QUORAX_FIELD(DotParent);
    QUORAX_FIELD(DotTemplate);
    QUORAX_FIELD(ButtonParent);
    QUORAX_FIELD(ButtonTemplate);
    QUORAX_FIELD(Dots);
    QUORAX_FIELD(Buttons);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(OnPageChanged);
}
QUORAX_REGISTER(game::CarouselPageClick, game::kGameImage)
{
    QUORAX_FIELD(carousel);
    QUORAX_FIELD(page);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::Carousel>, int32_t);
    QUORAX_METHOD(Click);
}
