#pragma once
// [SECTION] PagedScreenBase: a screen behaviour made of page objects, one shown at a time.
//   - Each page object may carry a ScreenPage, the page's handler: it holds the page's parts
//     (the UiItems under it), answers the two event operations handled or not, shows itself
//     with an argument and initialises once its parts were registered.
//   - Subscribe (once, from Start) adds the screen's handlers to the game's event hub when
//     the installed hub is a GameEventHub: the click, select and submit handlers to its three
//     item-text events, the data and value handlers to its other two; OnDestroy removes them.
//     The handlers forward to the pages: ForwardEvent offers (data, arg) to each page's
//     one-argument operation in page order, and the first that handles it ends the search
//     with the screen's OnHandled; ForwardEvent2 does the same with the two-argument one.
//     Nothing handled answers false and OnHandled is not called.
//   - SelectPage activates page object index and deactivates every other; ShowPage does the
//     same except for the last page, which keeps its state, then shows the page's handler
//     with the argument. Both keep PreviousPage and CurrentPage.
//   - Show and Hide run OnShowChanged (true, false), then (de)activate Root; Close hides.
//   - CollectParts gives each page handler the UiItems under it (inactive ones too);
//     RegisterParts passes them to RegisterPart, then initialises each page;
//     RegisterComponentsUnder passes the active UiItems under an object and answers the last
//     registration's answer (false for none).
//   - StartKeepOnTop logs a line and then, every 0.1 s, puts the screen's rect transform last
//     among its siblings while KeepOnTopTest holds for its value (KeepOnTopValue, passed
//     through MapKeepOnTopValue when a hub is installed) and no overlay is open.
//   - InitCanvas keeps each page object's canvas (PageCanvases, page order); Refresh hands
//     every UiItem under Root (inactive ones too) to RefreshItem, in search order; a click
//     refreshes; OnPageInput forwards to the pages' two-argument operation.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections
{
    class IEnumerator;
    namespace Generic
    {
        template<class T> class List;
    }
}

namespace MorvaEngine
{
    class Canvas;
}

namespace game
{
    class ParamNode;
    class UiItem;

    // A page's handler, on the page object; screens derive their pages from it.
    class ScreenPage : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ScreenPage, "", "ScreenPage", MorvaEngine::ManagedBehaviour)

    public:
        ScreenPage() {}
        virtual bool HandleEvent(Ref<System::Object> data)
        {
            (void)data;
            return false;
        }
        virtual bool HandleEvent2(Ref<System::Object> a, Ref<System::Object> b)
        {
            (void)a, (void)b;
            return false;
        }
        virtual void ShowPage(Ref<System::Object> argument) { (void)argument; }
        virtual void Init() {}

        Ref<Array<Ref<UiItem>>> Parts;  // null until the screen collects them
    };

    class PagedScreenBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PagedScreenBase, "", "PagedScreenBase", MorvaEngine::ManagedBehaviour)

    public:
        using ObjectArray = Ref<Array<Ref<System::Object>>>;
        using PageList = System::Collections::Generic::List<Ref<MorvaEngine::GameObject>>;
        using NodeList = System::Collections::Generic::List<Ref<ParamNode>>;
        using CanvasList = System::Collections::Generic::List<Ref<MorvaEngine::Canvas>>;

        PagedScreenBase();

        void Start();
        void OnDestroy();
        void Subscribe();
        void Unsubscribe();
        static constexpr float kKeepOnTopPeriod = 0.1f;
        bool get_Flag() { return Flag; }
        void set_Flag(bool value) { Flag = value; }

        // [SECTION] Pages
        virtual void Show(ObjectArray args);
        virtual void Close() { Hide(); }
        void Hide();
        virtual void OnShowChanged(bool shown) { (void)shown; }
        virtual void SelectPage(int32_t index, ObjectArray args);
        void ShowPage(int32_t index, Ref<System::Object> argument);
        Ref<ScreenPage> PageHandler(int32_t index);  // null when the page object has none
        void CollectParts();
        virtual bool RegisterParts();
        virtual bool RegisterComponentsUnder(Ref<MorvaEngine::GameObject> gameObject);
        // One part of a page; true when the screen took it.
        virtual bool RegisterPart(Ref<UiItem> part)
        {
            (void)part;
            return true;
        }
        virtual void InitCanvas();
        virtual void Refresh();
        virtual void RefreshItem(Ref<UiItem> item) { (void)item; }
        bool IsShown();

        // [SECTION] Keeping on top
        void StartKeepOnTop();
        virtual Ref<System::Object> KeepOnTopValue() { return nullptr; }
        virtual Ref<System::Object> MapKeepOnTopValue(Ref<System::Object> value) { return value; }
        virtual bool KeepOnTopTest(Ref<System::Object> value)
        {
            (void)value;
            return false;
        }
        // Overlays open over the screens (their owners count them); while any is, no screen
        // moves itself on top.
        static inline int32_t OpenOverlays;

        // [SECTION] Events
        bool ForwardEvent(Ref<System::Object> data, Ref<System::Object> arg);
        bool ForwardEvent2(Ref<System::Object> a, Ref<System::Object> b);
        // After a page handled an event; its answer is the forward's.
        virtual bool OnHandled(Ref<System::Object> data, Ref<System::Object> arg)
        {
            (void)data, (void)arg;
            return true;
        }
        virtual void OnHubClick(Ref<UiItem> item, Ref<System::String> text);
        virtual void OnHubSelect(Ref<UiItem> item, Ref<System::String> text);
        virtual void OnHubSubmit(Ref<UiItem> item, Ref<System::String> text);
        virtual void OnHubData(Ref<UiItem> item, Ref<System::Object> data);
        virtual void OnHubValue(Ref<UiItem> item, float value);
        virtual void OnClick(Ref<UiItem> item, Ref<System::Object> argument);
        // A click reported by an object: the UiItem on it clicks without an argument; an
        // object without one refreshes the screen.
        virtual void OnObjectClick(Ref<MorvaEngine::GameObject> target);
        virtual void OnPageInput(Ref<System::Object> a, Ref<System::Object> b) { ForwardEvent2(a, b); }
        virtual void OnPanelInput(Ref<System::Object> a, Ref<System::Object> b) { (void)a, (void)b; }

        bool Subscribed;
        bool Flag;
        Ref<MorvaEngine::GameObject> Root;
        int32_t CurrentPage;
        int32_t PreviousPage;
        Ref<PageList> Pages;
        Ref<NodeList> ParamNodes;
        Ref<CanvasList> PageCanvases;

    private:
        Ref<System::Collections::IEnumerator> KeepOnTop();
    };
}
