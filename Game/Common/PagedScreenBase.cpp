#include "Game/Common/PagedScreenBase.h"

#include "Game/Common/ListView.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    PagedScreenBase::PagedScreenBase()
    {
        CurrentPage = -1;
        Pages = New<PageList>();
        ParamNodes = New<NodeList>();
    }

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

    void PagedScreenBase::Refresh() {}

    bool PagedScreenBase::IsShown() { return MorvaEngine::Object::op_Implicit(Root) && Root->get_activeSelf(); }
}

QUORAX_REGISTER(game::PagedScreenBase, game::kGameImage)
{
    QUORAX_FIELD(Root);
    QUORAX_FIELD(CurrentPage);
    QUORAX_FIELD(PreviousPage);
    QUORAX_FIELD(Pages);
    QUORAX_FIELD(ParamNodes);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Close);
    QUORAX_METHOD(SelectPage);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(IsShown);
}
