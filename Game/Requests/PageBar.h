#pragma once
// [SECTION] PageBar: the row of page controls under the lobby's paged lists: the previous
// arrow, numbered page buttons with an ellipsis where pages are skipped, the last page and
// the next arrow, rebuilt from prefabs at every page change and centred on its container.
// A change is reported to the owner's callback; without one it is logged and the bar stays.
// Slot k sits at x = spacing * k; the page shown is the selected button. Main thread only.

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
}

namespace MorvaEngine
{
    class GameObject;
    namespace UI
    {
        class Button;
    }
}

namespace game
{
    class PageBar final : public System::Object
    {
        QUORAX_CLASS(PageBar, "", "PageBar", System::Object)

    public:
        using ButtonRef = Ref<MorvaEngine::UI::Button>;
        using GameObjectRef = Ref<MorvaEngine::GameObject>;
        using PageCallback = System::Action<int32_t>;
        static constexpr const char* kNumberChild = "Number";
        static constexpr const char* kNoCallback = "PageBar: no page callback, the page stays";

        PageBar();
        void Setup(GameObjectRef container, Ref<Array<ButtonRef>> arrows, ButtonRef pageButton, GameObjectRef ellipsis,
                   int32_t maxButtons, Ref<PageCallback> callback, float spacing);
        int32_t get_PageCount() { return pageCount; }
        void set_PageCount(int32_t value) { pageCount = value; }
        int32_t get_CurrentPage() { return currentPage; }
        GameObjectRef get_Container() { return container; }
        void set_Container(GameObjectRef value) { container = value; }
        Ref<Array<ButtonRef>> get_ArrowPrefabs() { return arrowPrefabs; }
        void set_ArrowPrefabs(Ref<Array<ButtonRef>> value) { arrowPrefabs = value; }
        ButtonRef get_PageButtonPrefab() { return pageButtonPrefab; }
        void set_PageButtonPrefab(ButtonRef value) { pageButtonPrefab = value; }
        GameObjectRef get_EllipsisPrefab() { return ellipsisPrefab; }
        void set_EllipsisPrefab(GameObjectRef value) { ellipsisPrefab = value; }

        void ShowPage(int32_t page);
        void SelectPage(int32_t page);
        void Move(int32_t offset);
        void Previous() { Move(-1); }
        void Next() { Move(1); }

        ButtonRef CreatePageButton(int32_t page, float x);
        void CreateEllipsis(float x);
        void ClearButtons();

        GameObjectRef container;
        Ref<Array<ButtonRef>> arrowPrefabs;
        ButtonRef pageButtonPrefab;
        GameObjectRef ellipsisPrefab;
        int32_t maxButtons;
        int32_t pageCount;
        float spacing;
        Ref<PageCallback> onPageChanged;
        int32_t currentPage;
        float rowY;

    private:
        ButtonRef CreateArrow(int32_t index);
        // Page buttons first..last from slot `slot` on; the page shown is selected.
        void CreatePages(int32_t first, int32_t last, int32_t slot, int32_t shown);
    };
}
