#pragma once
// [SECTION] Carousel and PageIndicator: a horizontal scroll view of equally spaced pages.
//   - Carousel: the pages are the scroll content's active children, at j / (count - 1) of the
//     horizontal normalized position (a single page at 0), re-spaced and snapped whenever the
//     count changes. A drag end snaps to the nearest page; GoTo moves to a page; both ease the
//     position toward the target (Lerp by deltaTime × LerpSpeed). After 5 idle seconds it
//     steps on by itself, ping-ponging between the first and the last page; below two pages
//     it stays put. Nothing moves in the first StartDelay seconds after Start.
//   - PageIndicator: one dot (toggle) and one invisible button per page, made from templates
//     as the page count grows and destroyed as it shrinks; the current page's dot is on and a
//     button's click goes to its page. It takes the carousel's PageChanged for itself.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/UI/EventSystems/EventInterfaces.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace MorvaEngine::UI
{
    class Button;
    class ScrollRect;
    class Toggle;
}

namespace game
{
    class Carousel final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Carousel, "", "Carousel", MorvaEngine::ManagedBehaviour, MorvaEngine::EventSystems::IBeginDragHandler,
                     MorvaEngine::EventSystems::IEndDragHandler)

    public:
        enum CarouselState : int32_t { kMoving = 0, kDragging = 1, kIdle = 2 };
        static constexpr float kIdleSeconds = 5.0f;
        static constexpr float kArrived = 0.001f;  // a position this close to a page is on it

        Carousel();
        void Start();
        void Update();
        void OnBeginDrag(Ref<MorvaEngine::EventSystems::PointerEventData> eventData);
        void OnEndDrag(Ref<MorvaEngine::EventSystems::PointerEventData> eventData);
        void SnapToNearest();
        void GoTo(int32_t page);

        Ref<MorvaEngine::UI::ScrollRect> Scroll;
        Ref<System::Collections::Generic::List<float>> Pages;
        int32_t CurrentPage;
        float LerpSpeed;
        float TargetPosition;
        int32_t State;
        int32_t AutoIndex;
        int32_t Direction;
        float IdleTime;
        Ref<System::Action<int32_t, int32_t>> PageChanged;  // (page count, page)
        float StartTime;
        float StartDelay;

    private:
        void RefreshPages();
        void MoveToward(float target);
        void AutoAdvance();
        void RaisePageChanged(int32_t page);
        float Position();
    };

    class PageIndicator final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PageIndicator, "", "PageIndicator", MorvaEngine::ManagedBehaviour)

    public:
        PageIndicator();
        void Start();
        void OnPageChanged(int32_t count, int32_t page);

        Ref<game::Carousel> Carousel;
        Ref<MorvaEngine::Transform> DotParent;
        Ref<MorvaEngine::UI::Toggle> DotTemplate;
        Ref<MorvaEngine::GameObject> ButtonParent;
        Ref<MorvaEngine::UI::Button> ButtonTemplate;
        Ref<System::Collections::Generic::List<Ref<MorvaEngine::UI::Toggle>>> Dots;
        Ref<System::Collections::Generic::List<Ref<MorvaEngine::UI::Button>>> Buttons;
    };

    // One indicator button's click: the carousel's GoTo with the button's page.
    class CarouselPageClick final : public System::Object
    {
        QUORAX_CLASS(CarouselPageClick, "", "CarouselPageClick", System::Object)

    public:
        CarouselPageClick() {}
        CarouselPageClick(Ref<game::Carousel> owner, int32_t target)
        {
            carousel = owner;
            page = target;
        }
        void Click() { carousel->GoTo(page); }

        Ref<game::Carousel> carousel;
        int32_t page;
    };
}
