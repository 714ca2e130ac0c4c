#pragma once
// [SECTION] Small UI helpers of the lobby screens:
//   - PageCarousel: a horizontally paged picture carousel. Build (at start) makes one page
//     per picture, PageWidth apart, and one indicator dot per page, 25 units apart under the
//     object tagged kDotParentTag; a dot's click calls GoTo with its page. Move shifts every
//     page by a page width, GoTo brings a page to the carousel's position (tweens of
//     MoveTime).
//   - UiTimers: coroutines the caller starts on its own behaviour (fades of a canvas group,
//     a delayed call), date helpers and an in-place selection sort.
//   - TextWrapper: sets its text with line breaks by a width budget (wide characters count
//     twice).
//   - ShowHideNotifier: raises Changed as it is enabled and disabled.
//   - AppExit.Quit ends the application through the lobby's main instance; ErrorNote logs.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
        namespace Generic
        {
            template<class T> class List;
        }
    }
}

namespace MorvaEngine
{
    class CanvasGroup;
    class Sprite;
    namespace UI
    {
        class Text;
    }
}

namespace game
{
    class PageCarousel final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PageCarousel, "", "PageCarousel", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kDotSpacing = 25;

        PageCarousel() {}
        void Build();
        // Dot i of count under a carousel at (x, y) of page height h: 25 apart, centred on x
        // (the half width an integer division), 15 above the bottom edge.
        static MorvaEngine::Vector3 DotPosition(float x, float y, float height, int32_t count, int32_t i);
        void Move(int32_t direction);
        void GoTo(int32_t index);

        Ref<System::Collections::Generic::List<Ref<MorvaEngine::Sprite>>> Pictures;
        Ref<System::Collections::Generic::List<Ref<MorvaEngine::GameObject>>> Pages;
        Ref<MorvaEngine::GameObject> PageTemplate;
        Ref<MorvaEngine::GameObject> DotTemplate;
        float MoveTime;
        float PageWidth;
        float PageHeight;
        int32_t PageCount;

    private:
        void MoveAllBy(float amount);
    };

    // One dot's click: the carousel's GoTo with the dot's page.
    class PageDotClick final : public System::Object
    {
        QUORAX_CLASS(PageDotClick, "", "PageDotClick", System::Object)

    public:
        PageDotClick(Ref<PageCarousel> owner, int32_t page)
        {
            carousel = owner;
            index = page;
        }
        void Click() { carousel->GoTo(index); }

        Ref<PageCarousel> carousel;
        int32_t index;
    };

    class UiTimers final : public System::Object
    {
        QUORAX_CLASS(UiTimers, "", "UiTimers", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using Routine = Ref<System::Collections::IEnumerator>;

        // Hold 1.5 s, then steps of 0.01 alpha, duration / 100 apart, until it is 0; logs when
        // the object has no canvas group. A step that leaves less than half a step makes it 0
        // (float steps of 0.01 would leave a sliver above 0 and take a 101st step).
        static Routine FadeOutAfterHold(Ref<MorvaEngine::GameObject> target, float duration);
        // Hold 2 s, then 0.01 alpha every 0.01 s until it is 0 (100 steps from 1).
        static Routine FadeOut(Ref<MorvaEngine::CanvasGroup> group);
        static Routine DelayedCall(Ref<System::Action<>> action, float seconds);
        // kind 0 sets the full date-time pattern, 1 the short date, 2 the short time; general
        // parsing with white space allowed; null gives DateTime.MinValue.
        static System::DateTime ParseDateTime(Ref<System::String> text, Ref<System::String> pattern, int32_t kind);
        // Mode 1 adds the time of day the minutes denote (whole days dropped); others: d.
        static System::DateTime AddTimeOfDay(System::DateTime d, int32_t minutes, int32_t mode);
        static void SortAscending(Ref<Array<int32_t>> values);
    };

    class TextWrapper final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TextWrapper, "", "TextWrapper", MorvaEngine::ManagedBehaviour)

    public:
        TextWrapper() {}
        void SetWrapped(Ref<System::String> text);

        Ref<MorvaEngine::UI::Text> Label;
    };

    // (shown, notifier id, name) -> nothing.
    class ShowHideChanged final : public System::MulticastDelegate,
                                  public quorax::DelegateType<ShowHideChanged, void(bool, int32_t, Ref<System::String>)>
    {
        QUORAX_CLASS(ShowHideChanged, "", "ShowHideChanged", System::MulticastDelegate)
    };

    class ShowHideNotifier final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ShowHideNotifier, "", "ShowHideNotifier", MorvaEngine::ManagedBehaviour)

    public:
        ShowHideNotifier() {}
        void OnEnable();
        void OnDisable();
        // The name of the object Target belongs to; empty without a live target.
        Ref<System::String> GetName();

        static void add_Changed(Ref<ShowHideChanged> handler) { Changed.Add(handler); }
        static void remove_Changed(Ref<ShowHideChanged> handler) { Changed.Remove(handler); }

        Ref<MorvaEngine::Component> Target;
        int32_t NotifierId;
        static inline quorax::Event<ShowHideChanged> Changed;
    };

    class AppExit final : public System::Object
    {
        QUORAX_CLASS(AppExit, "", "AppExit", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void Quit();
    };

    class ErrorNote final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ErrorNote, "", "ErrorNote", MorvaEngine::ManagedBehaviour)

    public:
        ErrorNote() {}
        void Log();
    };
}
