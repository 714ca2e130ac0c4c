#pragma once
// [SECTION] ListViewBase: the virtualised list base. A fill measures the viewport, works out
// how many items fit across (perLine) and how many lines are visible, keeps exactly
// perLine x (visible lines + 2) views (one line before and after the visible window) and
// places each at its item's position; views are reused across fills and re-created only
// when the template changes or a rebuild is asked for.
//   - Fill (template or null, rebuild, position or -1 to keep the stored one) gives the fill
//     coroutine; the caller starts it (BaseFun.StartCoroutine). A fill waits in 0.01 s
//     steps while the viewport has no size, and stops once MarkClosing was called.
//   - OnScrolled is a refresh request; requests are coalesced: those that arrive during a
//     fill cause exactly one more fill, at the latest position.
//   - A fill may come before the list's start (its panel hidden, the rects set by the
//     scene): the start keeps the views it made, so later fills reuse them.
//   - A fill started while an earlier one still waits takes over: the earlier one ends at its
//     next step without placing anything, so the views are laid out by the latest fill alone
//     (a second layout would hand a row's view to another row under a pressed finger); a
//     rebuild the earlier one asked for is done by the one that lays out.
//   - Every placed view is named by its item index and slot ("2_3"), a reused one too, so a
//     row's name says what it shows whatever fills came before.
//   - The layout arithmetic is checked: an overflow raises OverflowException and ends the
//     fill.
// Positions: a vertical list's scroll position runs from 1 at the top to 0 at the bottom.

#include "Game/Common/effect_param/EffectParam.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections
{
    class IEnumerator;
    namespace Generic
    {
        template<class T> class List;
    }
}

namespace game
{
    class ListEntryBase;

    class ListViewBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ListViewBase, "", "ListViewBase", MorvaEngine::ManagedBehaviour)

    public:
        using GameObjectRef = Ref<MorvaEngine::GameObject>;
        using ViewList = System::Collections::Generic::List<GameObjectRef>;
        using EntryList = System::Collections::Generic::List<Ref<ListEntryBase>>;
        using Routine = Ref<System::Collections::IEnumerator>;
        static constexpr int32_t kNoFillYet = -9999;

        ListViewBase();

        void Start() { Initialise(); }
        void Initialise();
        Routine Fill(GameObjectRef itemTemplateOrNull, int32_t rebuild, float normalizedPosition);
        virtual void OnScrolled(float horizontal, float vertical);
        void MarkClosing() { closing = true; }
        float GetAxisSize(Ref<MorvaEngine::RectTransform> rect);
        void SetAxisSize(Ref<MorvaEngine::RectTransform> rect, float size);
        GameObjectRef CreateView(Ref<System::String> name);
        void PlaceView(int32_t slot, int32_t itemIndex, GameObjectRef view, Ref<System::String> name, float x, float y);

        // [SECTION] Overridable hooks
        virtual void OnInitialised() {}
        virtual void GetItemComponent(GameObjectRef view, Ref<MorvaEngine::Component>& component);
        virtual void OnFilled(bool keepPosition) { (void)keepPosition; }
        virtual void BindView(GameObjectRef view, int32_t slot, int32_t itemIndex, Ref<MorvaEngine::Component> component);
        // Take part in no list operation.
        virtual void SetMarker() { marker = true; }
        virtual bool AnswersFalse() { return false; }

        GameObjectRef content;
        GameObjectRef viewport;
        int32_t axis;  // 0 horizontal, 1 vertical
        GameObjectRef itemTemplate;
        bool closing;
        int32_t perLine;
        MorvaEngine::Vector2 cellSize;
        float mainStep;
        float crossStep;
        float itemWidth;
        float itemHeight;
        Ref<EntryList> items;
        Ref<MorvaEngine::RectTransform> contentRect;
        Ref<MorvaEngine::RectTransform> viewportRect;
        Ref<ViewList> activeViews;
        Ref<ViewList> spareViews;
        float position;
        GameObjectRef lastTemplate;
        int32_t firstIndex;
        int32_t firstVisibleIndex;
        bool refreshPending;
        int32_t requestCount;
        int32_t handledCount;
        float requestedPosition;
        Ref<System::String> itemComponentType;  // read by ListView only
        bool marker;
        uint32_t fillsStarted;  // the latest fill's number; an older one ends
        bool rebuildPending;    // a fill asked to rebuild: the one that lays out does

        static inline bool traceEnabled = false;

    private:
        Routine FillRoutine(GameObjectRef itemTemplateOrNull, float requested, uint32_t number);
        Routine DeferredRefreshRoutine();
        bool Alive();
        void ResizeViews(int32_t needed);
    };
}
