#pragma once
// [SECTION] PagedScreenBase: a screen behaviour with pages. First cut: the root, the pages
// and the parameter nodes, and the virtual operations with their base behaviour:
//   - SelectPage (index, args) activates page object index, deactivates the others, then
//     PreviousPage = the old CurrentPage and CurrentPage = index.
//   - Show and Close activate and deactivate Root; Refresh does nothing; IsShown is whether
//     Root is active (the input hub's registration comes with the UI framework).
//   - InitCanvas keeps each page object's canvas (PageCanvases, page order); BindPages, the
//     binding of every page's child handlers, records "PagedScreenBase.BindPages()" and
//     answers true until the UI framework's handlers land.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace MorvaEngine
{
    class Canvas;
}

namespace game
{
    class ParamNode;

    class PagedScreenBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PagedScreenBase, "", "PagedScreenBase", MorvaEngine::ManagedBehaviour)

    public:
        using ObjectArray = Ref<Array<Ref<System::Object>>>;
        using PageList = System::Collections::Generic::List<Ref<MorvaEngine::GameObject>>;
        using NodeList = System::Collections::Generic::List<Ref<ParamNode>>;
        using CanvasList = System::Collections::Generic::List<Ref<MorvaEngine::Canvas>>;

        PagedScreenBase();

        virtual void Show(ObjectArray args);
        virtual void Close();
        virtual void SelectPage(int32_t index, ObjectArray args);
        virtual void Refresh();
        virtual void InitCanvas();
        virtual bool BindPages();
        bool IsShown();

        Ref<MorvaEngine::GameObject> Root;
        int32_t CurrentPage;
        int32_t PreviousPage;
        Ref<PageList> Pages;
        Ref<NodeList> ParamNodes;
        Ref<CanvasList> PageCanvases;
    };
}
