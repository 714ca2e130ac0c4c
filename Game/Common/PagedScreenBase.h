#pragma once
// [SECTION] PagedScreenBase: a screen behaviour with pages. First cut: the root, the pages
// and the parameter nodes, and the virtual operations with their base behaviour:
//   - SelectPage (index, args) activates page object index, deactivates the others, then
//     PreviousPage = the old CurrentPage and CurrentPage = index.
//   - Show and Close activate and deactivate Root; Refresh does nothing; IsShown is whether
//     Root is active (the input hub's registration comes with the UI framework).
//   - InitCanvas keeps each page object's canvas (PageCanvases, page order); BindPages, the
//     binding of every page's child handlers, records "PagedScreenBase.BindPages()" and
//     answers true until the UI framework's handlers land; BindChildren (object) records
//     "PagedScreenBase.BindChildren(<name>)" the same way.
//   - Start writes one log line. Refresh hands every UiItem under Root (inactive ones too)
//     to RefreshItem, in search order. The click and the two input hooks pass nothing to the
//     pages yet (no page takes input until the page handlers land); the click then refreshes.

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
    class UiItem;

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
        virtual void Show(ObjectArray args);
        virtual void Close();
        virtual void SelectPage(int32_t index, ObjectArray args);
        virtual void Refresh();
        virtual void InitCanvas();
        virtual bool BindPages();
        virtual void BindChildren(Ref<MorvaEngine::GameObject> gameObject);
        virtual void RefreshItem(Ref<UiItem> item) { (void)item; }
        virtual void OnClick(Ref<UiItem> item, Ref<System::Object> argument);
        // A click reported by an object: the UiItem on it clicks without an argument; an
        // object without one refreshes the screen.
        virtual void OnObjectClick(Ref<MorvaEngine::GameObject> target);
        virtual void OnPageInput(Ref<System::Object> a, Ref<System::Object> b) { (void)a, (void)b; }
        virtual void OnPanelInput(Ref<System::Object> a, Ref<System::Object> b) { (void)a, (void)b; }
        bool IsShown();

        Ref<MorvaEngine::GameObject> Root;
        int32_t CurrentPage;
        int32_t PreviousPage;
        Ref<PageList> Pages;
        Ref<NodeList> ParamNodes;
        Ref<CanvasList> PageCanvases;
    };
}
