#include "Game/Common/PagedScreenBase.h"

#include "Game/Common/CallRecord.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    PagedScreenBase::PagedScreenBase()
    {
        CurrentPage = -1;
        Pages = New<PageList>();
        ParamNodes = New<NodeList>();
        PageCanvases = New<CanvasList>();
    }

    void PagedScreenBase::Start() { LevelLog::Info(QUORAX_STR("PagedScreenBase: start")); }

    void PagedScreenBase::Show(ObjectArray)
    {
        if (MorvaEngine::Object::op_Implicit(Root))
            Root->SetActive(true);
    }

    void PagedScreenBase::Close()
    {
        if (MorvaEngine::Object::op_Implicit(Root))
            Root->SetActive(false);
    }

    void PagedScreenBase::SelectPage(int32_t index, ObjectArray)
    {
        for (int32_t i = 0; i < Pages->get_Count(); ++i)
        {
            Ref<MorvaEngine::GameObject> page = Pages->get_Item(i);
            if (MorvaEngine::Object::op_Implicit(page))
                page->SetActive(i == index);
        }
        PreviousPage = CurrentPage;
        CurrentPage = index;
    }

    void PagedScreenBase::Refresh()
    {
        if (!MorvaEngine::Object::op_Implicit(Root))
            return;
        Ref<Array<Ref<UiItem>>> items = Root->GetComponentsInChildren<UiItem>(true);
        for (int32_t i = 0; i < items->get_Length(); ++i)
            RefreshItem(items->at(i));
    }

    void PagedScreenBase::OnClick(Ref<UiItem>, Ref<System::Object>) { Refresh(); }

    void PagedScreenBase::OnObjectClick(Ref<MorvaEngine::GameObject> target)
    {
        Ref<UiItem> item = target->GetComponent<UiItem>();
        if (MorvaEngine::Object::op_Implicit(item))
            OnClick(item, nullptr);
        else
            Refresh();
    }

    void PagedScreenBase::InitCanvas()
    {
        PageCanvases->Clear();
        for (int32_t i = 0; i < Pages->get_Count(); ++i)
            PageCanvases->Add(Pages->get_Item(i)->GetComponent<MorvaEngine::Canvas>());
    }

    bool PagedScreenBase::BindPages()
    {
        CallRecord::Add(QUORAX_STR("PagedScreenBase.BindPages()"));
        return true;
    }

    void PagedScreenBase::BindChildren(Ref<MorvaEngine::GameObject> gameObject)
    {
        CallRecord::Add(System::String::Concat(QUORAX_STR("PagedScreenBase.BindChildren("), gameObject->get_name(), QUORAX_STR(")")));
    }

    bool PagedScreenBase::IsShown() { return MorvaEngine::Object::op_Implicit(Root) && Root->get_activeSelf(); }
}

QUORAX_REGISTER(game::PagedScreenBase, game::kGameImage)
{
    QUORAX_FIELD(Root);
    QUORAX_FIELD(CurrentPage);
    QUORAX_FIELD(PreviousPage);
    QUORAX_FIELD(Pages);
    QUORAX_FIELD(ParamNodes);
    QUORAX_FIELD(PageCanvases);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PROTECTED);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Close);
    QUORAX_METHOD(SelectPage);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(InitCanvas);
    QUORAX_METHOD(BindPages);
    QUORAX_METHOD(BindChildren);
    QUORAX_METHOD(RefreshItem);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnObjectClick);
    QUORAX_METHOD(OnPageInput);
    QUORAX_METHOD(OnPanelInput);
    QUORAX_METHOD(IsShown);
}
