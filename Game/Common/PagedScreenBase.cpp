/*
 * Runs a screen built from a list of page objects: it switches pages, hands their items to the
 * screen and routes hub events to the page handlers. Handlers are looked up on the page object at
 * each use, so the order of Pages is both the page numbering and the order in which pages are
 * offered an event. CollectParts has to run before RegisterParts, which finds no parts otherwise.
 * Much of the behaviour sits in virtual methods that do little here, and derived screens fill them
 * in.
 */
#include "Game/Common/PagedScreenBase.h"

#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MorvaEngine::Object;

    PagedScreenBase::PagedScreenBase()
    {
        // No page is selected yet, so the first selection records -1 as the previous page.
        CurrentPage = -1;
        Pages = New<PageList>();
        ParamNodes = New<NodeList>();
        PageCanvases = New<CanvasList>();
    }

    void PagedScreenBase::Start()
    {
        LevelLog::Info(QUORAX_STR("PagedScreenBase: start"));
        Subscribe();
    }

    void PagedScreenBase::OnDestroy() { Unsubscribe(); }

    // [SECTION] The hub's events
    void PagedScreenBase::Subscribe()
    {
        // A second round of adds would make the hub call each handler twice per event.
        if (Subscribed)
            return;
        // With no hub, or one of another class, Subscribed stays false, so a later call can still
        // succeed once the right hub is installed.
        Ref<GameEventHub> hub = As<GameEventHub>(UiEventHub::Current);
        if (hub.Get() == nullptr)
            return;
        Ref<PagedScreenBase> self(this);
        hub->add_ItemClicked(GameEventHub::ClickHandler::Bind<&PagedScreenBase::OnHubClick>(self));
        hub->add_ItemSelected(GameEventHub::ClickHandler::Bind<&PagedScreenBase::OnHubSelect>(self));
        hub->add_ItemSubmitted(GameEventHub::ClickHandler::Bind<&PagedScreenBase::OnHubSubmit>(self));
        hub->add_ItemData(GameEventHub::DataHandler::Bind<&PagedScreenBase::OnHubData>(self));
        hub->add_ValueChanged(GameEventHub::ValueHandler::Bind<&PagedScreenBase::OnHubValue>(self));
        Subscribed = true;
    }

    void PagedScreenBase::Unsubscribe()
    {
        Ref<GameEventHub> hub = As<GameEventHub>(UiEventHub::Current);
        if (hub.Get() == nullptr)
            return;
        Ref<PagedScreenBase> self(this);
        // These lines have to mirror the adds in Subscribe; a handler added there but not removed
        // here would leave the hub holding a destroyed screen.
        hub->remove_ItemClicked(GameEventHub::ClickHandler::Bind<&PagedScreenBase::OnHubClick>(self));
        hub->remove_ItemSelected(GameEventHub::ClickHandler::Bind<&PagedScreenBase::OnHubSelect>(self));
        hub->remove_ItemSubmitted(GameEventHub::ClickHandler::Bind<&PagedScreenBase::OnHubSubmit>(self));
        hub->remove_ItemData(GameEventHub::DataHandler::Bind<&PagedScreenBase::OnHubData>(self));
        hub->remove_ValueChanged(GameEventHub::ValueHandler::Bind<&PagedScreenBase::OnHubValue>(self));
    }

    void PagedScreenBase::OnHubClick(Ref<UiItem> item, Ref<System::String> text) { ForwardEvent(item, text); }
    void PagedScreenBase::OnHubSelect(Ref<UiItem> item, Ref<System::String> text) { ForwardEvent(item, text); }
    void PagedScreenBase::OnHubSubmit(Ref<UiItem> item, Ref<System::String> text) { ForwardEvent(item, text); }
    void PagedScreenBase::OnHubData(Ref<UiItem> item, Ref<System::Object> data) { ForwardEvent2(item, data); }
    // The value is boxed because the pages' two-argument operation takes objects; a page has to
    // unbox it as a float.
    void PagedScreenBase::OnHubValue(Ref<UiItem> item, float value) { ForwardEvent2(item, Box(value)); }

    // The page sees only data; arg goes to OnHandled alone. With three pages of which page 1
    // handles the event, page 2 is not asked, and the result is whatever OnHandled answers, so an
    // override can turn a handled event into false.
    bool PagedScreenBase::ForwardEvent(Ref<System::Object> data, Ref<System::Object> arg)
    {
        for (int32_t i = 0; i < Pages->get_Count(); ++i)
        {
            // There is no test for the current page or for being active: a hidden page is asked
            // too and, if it comes earlier in the list, can take the event first.
            Ref<ScreenPage> page = PageHandler(i);
            if (Object::op_Implicit(page) && page->HandleEvent(data))
                return OnHandled(data, arg);
        }
        return false;
    }

    bool PagedScreenBase::ForwardEvent2(Ref<System::Object> a, Ref<System::Object> b)
    {
        for (int32_t i = 0; i < Pages->get_Count(); ++i)
        {
            Ref<ScreenPage> page = PageHandler(i);
            if (Object::op_Implicit(page) && page->HandleEvent2(a, b))
                return OnHandled(a, b);
        }
        return false;
    }

    // [SECTION] Pages
    void PagedScreenBase::Show(ObjectArray)
    {
        // The hook runs before Root changes, so an override sees the old active state, both here
        // and in Hide.
        OnShowChanged(true);
        if (Object::op_Implicit(Root))
            Root->SetActive(true);
    }

    void PagedScreenBase::Hide()
    {
        OnShowChanged(false);
        if (Object::op_Implicit(Root))
            Root->SetActive(false);
    }

    // The index is not checked against the list: -1 matches no page, so all are deactivated and -1
    // becomes the current page. Going from page 0 to 2 leaves PreviousPage 0; selecting 2 again
    // makes it 2 as well.
    void PagedScreenBase::SelectPage(int32_t index, ObjectArray)
    {
        for (int32_t i = 0; i < Pages->get_Count(); ++i)
        {
            Ref<MorvaEngine::GameObject> page = Pages->get_Item(i);
            if (Object::op_Implicit(page))
                page->SetActive(i == index);
        }
        PreviousPage = CurrentPage;
        CurrentPage = index;
    }

    void PagedScreenBase::ShowPage(int32_t index, Ref<System::Object> argument)
    {
        // The loop stops before the last page. With four pages, ShowPage(1) activates page 1,
        // deactivates 0 and 2 and leaves 3 alone, while ShowPage(3) deactivates 0 to 2 and does
        // not activate 3 itself.
        for (int32_t i = 0; i < Pages->get_Count() - 1; ++i)
        {
            Ref<MorvaEngine::GameObject> page = Pages->get_Item(i);
            if (Object::op_Implicit(page))
                page->SetActive(i == index);
        }
        // Unlike SelectPage, this needs an index inside the list, because the page is fetched by
        // it. The handler runs before the two page numbers change, so code in it that reads
        // CurrentPage still gets the page being left.
        Ref<ScreenPage> shown = PageHandler(index);
        if (Object::op_Implicit(shown))
            shown->ShowPage(argument);
        PreviousPage = CurrentPage;
        CurrentPage = index;
    }

    Ref<ScreenPage> PagedScreenBase::PageHandler(int32_t index)
    {
        Ref<MorvaEngine::GameObject> page = Pages->get_Item(index);
        return Object::op_Implicit(page) ? page->GetComponent<ScreenPage>() : Ref<ScreenPage>();
    }

    // Replaces each handler's Parts with a fresh search, so call it again when items were added
    // under a page. Pages without a handler are passed over.
    void PagedScreenBase::CollectParts()
    {
        for (int32_t i = 0; i < Pages->get_Count(); ++i)
            if (Ref<ScreenPage> page = PageHandler(i); Object::op_Implicit(page))
                page->Parts = page->GetComponentsInChildren<UiItem>(true);
    }

    // Works in two passes so that the parts of all pages are registered before any page's Init
    // runs; an Init may therefore rely on parts of other pages. The answers of RegisterPart are
    // not used, and the result is true even with no pages.
    bool PagedScreenBase::RegisterParts()
    {
        for (int32_t i = 0; i < Pages->get_Count(); ++i)
        {
            Ref<ScreenPage> page = PageHandler(i);
            // A handler whose parts were not collected is skipped in this pass only; it still gets
            // its Init below.
            if (!Object::op_Implicit(page) || page->Parts.Get() == nullptr)
                continue;
            for (int32_t j = 0; j < page->Parts->get_Length(); ++j)
                RegisterPart(page->Parts->at(j));
        }
        for (int32_t i = 0; i < Pages->get_Count(); ++i)
            if (Ref<ScreenPage> page = PageHandler(i); Object::op_Implicit(page))
                page->Init();
        return true;
    }

    bool PagedScreenBase::RegisterComponentsUnder(Ref<MorvaEngine::GameObject> gameObject)
    {
        bool taken = false;
        Ref<Array<Ref<UiItem>>> parts = gameObject->get_transform()->GetComponentsInChildren<UiItem>(false);
        // Each answer replaces the one before: items answering true, then false, give false.
        for (int32_t i = 0; i < parts->get_Length(); ++i)
            taken = RegisterPart(parts->at(i));
        return taken;
    }

    void PagedScreenBase::InitCanvas()
    {
        // Cleared first so that a repeated call does not append a second set. A page without a
        // canvas still adds its entry, which keeps canvas i matched to page i; each page object
        // itself must exist, since it is used without a test.
        PageCanvases->Clear();
        for (int32_t i = 0; i < Pages->get_Count(); ++i)
            PageCanvases->Add(Pages->get_Item(i)->GetComponent<MorvaEngine::Canvas>());
    }

    void PagedScreenBase::Refresh()
    {
        if (!Object::op_Implicit(Root))
            return;
        Ref<Array<Ref<UiItem>>> items = Root->GetComponentsInChildren<UiItem>(true);
        for (int32_t i = 0; i < items->get_Length(); ++i)
            RefreshItem(items->at(i));
    }

    void PagedScreenBase::OnClick(Ref<UiItem>, Ref<System::Object>) { Refresh(); }

    void PagedScreenBase::OnObjectClick(Ref<MorvaEngine::GameObject> target)
    {
        Ref<UiItem> item = target->GetComponent<UiItem>();
        if (Object::op_Implicit(item))
            OnClick(item, nullptr);
        else
            Refresh();
    }

    // [SECTION] Keeping on top
    void PagedScreenBase::StartKeepOnTop()
    {
        LevelLog::Info(QUORAX_STR("PagedScreenBase: keeping the screen on top"));
        // Each call starts another endless loop, so one call per screen is enough.
        StartCoroutine(KeepOnTop());
    }

    Ref<System::Collections::IEnumerator> PagedScreenBase::KeepOnTop()
    {
        for (;;)
        {
            // The wait comes first, so the earliest check is one period after the start.
            co_yield New<MorvaEngine::WaitForSeconds>(kKeepOnTopPeriod);
            Ref<System::Object> value = KeepOnTopValue();
            if (UiEventHub::Current.Get() != nullptr)
                value = MapKeepOnTopValue(value);
            // The base test answers false, so a screen stays where it is until a derived class
            // overrides KeepOnTopTest. OpenOverlays is static and thus shared by all screens; zero
            // or less counts as none open.
            if (KeepOnTopTest(value) && OpenOverlays <= 0)
            {
                Ref<MorvaEngine::Transform> own = get_transform();
                // Siblings under a canvas are drawn in order, so the last one appears over the
                // rest. A plain transform is left alone.
                if (IsExactly<MorvaEngine::RectTransform>(own))
                    own->SetAsLastSibling();
            }
        }
    }

    // Reads Root's own flag only, so it can be true while an inactive parent keeps the screen out
    // of sight.
    bool PagedScreenBase::IsShown() { return Object::op_Implicit(Root) && Root->get_activeSelf(); }
}

QUORAX_REGISTER(game::ScreenPage, game::kGameImage)
{
    QUORAX_FIELD(Parts);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(HandleEvent);
    QUORAX_METHOD(HandleEvent2);
    QUORAX_METHOD(ShowPage);
    QUORAX_METHOD(Init);
}

QUORAX_REGISTER(game::PagedScreenBase, game::kGameImage)
{
    QUORAX_FIELD(Subscribed);
    QUORAX_FIELD(Flag);
    QUORAX_FIELD(Root);
    QUORAX_FIELD(CurrentPage);
    QUORAX_FIELD(PreviousPage);
    QUORAX_FIELD(Pages);
    QUORAX_FIELD(ParamNodes);
    QUORAX_FIELD(PageCanvases);
    QUORAX_CONSTRUCTOR();
    // Registered as protected although the header declares both public, so the access recorded in
    // the metadata differs from what C++ callers see.
    QUORAX_METHOD(Start, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDestroy, QUORAX_PROTECTED);
    QUORAX_METHOD(Subscribe);
    QUORAX_METHOD(Unsubscribe);
    QUORAX_METHOD(get_Flag);
    QUORAX_METHOD(set_Flag);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Close);
    QUORAX_METHOD(Hide);
    QUORAX_METHOD(OnShowChanged);
    QUORAX_METHOD(SelectPage);
    QUORAX_METHOD(ShowPage);
    QUORAX_METHOD(PageHandler);
    QUORAX_METHOD(CollectParts);
    QUORAX_METHOD(RegisterParts);
    QUORAX_METHOD(RegisterComponentsUnder);
    QUORAX_METHOD(RegisterPart);
    QUORAX_METHOD(InitCanvas);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(RefreshItem);
    QUORAX_METHOD(IsShown);
    QUORAX_FIELD(OpenOverlays);
    QUORAX_METHOD(StartKeepOnTop);
    QUORAX_METHOD(KeepOnTopValue);
    QUORAX_METHOD(MapKeepOnTopValue);
    QUORAX_METHOD(KeepOnTopTest);
    QUORAX_METHOD(ForwardEvent);
    QUORAX_METHOD(ForwardEvent2);
    QUORAX_METHOD(OnHandled);
    QUORAX_METHOD(OnHubClick);
    QUORAX_METHOD(OnHubSelect);
    QUORAX_METHOD(OnHubSubmit);
    QUORAX_METHOD(OnHubData);
    QUORAX_METHOD(OnHubValue);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnObjectClick);
    QUORAX_METHOD(OnPageInput);
    QUORAX_METHOD(OnPanelInput);
}
