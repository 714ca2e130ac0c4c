/*
 * Lays out a centred row of numbered page buttons between two arrows and rebuilds the whole row on
 * each page change. Setup has to run first, as it supplies the prefabs and the row's height, but
 * it draws nothing; ShowPage does. A click on a number goes to SelectPage, and Move hands it a
 * target within range; SelectPage tells the callback and then calls ShowPage. Button positions are
 * multiples of the spacing inside the container, which is itself shifted to centre the row.
 */
#include "Game/Requests/PageBar.h"

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Vector3;
    using MorvaEngine::UI::Button;
    using ClickAction = MorvaEngine::Events::MorvaAction<>;

    namespace
    {
        // A clone of the prefab at (x, 0, 0) under the container, its local position that too.
        Ref<MorvaEngine::Object> CloneUnder(Ref<MorvaEngine::Object> prefab, Ref<MorvaEngine::Transform> prefabTransform,
                                            Ref<MorvaEngine::GameObject> container, float x)
        {
            const Vector3 at{ x, 0.0f, 0.0f };
            Ref<MorvaEngine::Object> clone = MorvaEngine::Object::Instantiate(prefab, at, prefabTransform->get_rotation());
            // The clone has the prefab's own type: a Button prefab gives a component, an ellipsis
            // a game object, and each reaches its transform differently.
            Ref<MorvaEngine::Transform> t = As<MorvaEngine::GameObject>(clone).Get() != nullptr
                                                ? Cast<MorvaEngine::GameObject>(clone)->get_transform()
                                                : Cast<MorvaEngine::Component>(clone)->get_transform();
            t->SetParent(container->get_transform(), false);
            // Set after the parenting, so that x counts from the container and not from the
            // scene's origin.
            t->set_localPosition(at);
            return clone;
        }
    }

    PageBar::PageBar() : maxButtons(0), pageCount(0), spacing(0.0f), currentPage(0), rowY(0.0f) {}

    void PageBar::Setup(GameObjectRef containerObject, Ref<Array<ButtonRef>> arrows, ButtonRef pageButton, GameObjectRef ellipsis,
                        int32_t budget, Ref<PageCallback> callback, float slotSpacing)
    {
        container = containerObject;
        arrowPrefabs = arrows;
        pageButtonPrefab = pageButton;
        ellipsisPrefab = ellipsis;
        maxButtons = budget;
        onPageChanged = callback;
        spacing = slotSpacing;
        // ShowPage overwrites the container's local position each time, so the original height is
        // kept here to put back.
        rowY = container->get_transform()->get_localPosition().y;
        pageCount = 1;
    }

    PageBar::ButtonRef PageBar::CreatePageButton(int32_t page, float x)
    {
        ButtonRef button = Cast<Button>(CloneUnder(pageButtonPrefab, pageButtonPrefab->get_transform(), container, x));
        // The page button prefab needs a child of this name that carries a Text.
        Ref<MorvaEngine::Transform> number = button->get_transform()->Find(Ref<System::String>(QuoraxStringNew(kNumberChild)));
        number->GetComponent<MorvaEngine::UI::Text>()->set_text(System::ToString(page));
        Ref<PageBar> self(this);
        // The page is captured by value, so each button keeps its own number after the loop in
        // CreatePages has moved on.
        button->get_onClick()->AddListener(ClickAction::Create([self, page] { self->SelectPage(page); }));
        return button;
    }

    void PageBar::CreateEllipsis(float x) { CloneUnder(ellipsisPrefab, ellipsisPrefab->get_transform(), container, x); }

    void PageBar::ClearButtons()
    {
        Ref<MorvaEngine::Transform> parent = container->get_transform();
        // Destroys whatever lies under the container, not just buttons. The rising index needs
        // Destroy to leave the child count alone during the loop; if children were detached at
        // once, every second one would be skipped.
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
            MorvaEngine::Object::Destroy(parent->GetChild(i)->get_gameObject());
    }

    PageBar::ButtonRef PageBar::CreateArrow(int32_t index)
    {
        ButtonRef prefab = arrowPrefabs->at(index);
        // Made at x 0 for now; ShowPage places the arrows once it knows how many slots the row
        // takes.
        ButtonRef arrow = Cast<Button>(CloneUnder(prefab, prefab->get_transform(), container, 0.0f));
        Ref<PageBar> self(this);
        if (index == 0)
            arrow->get_onClick()->AddListener(ClickAction::Bind<&PageBar::Previous>(self));
        else
            arrow->get_onClick()->AddListener(ClickAction::Bind<&PageBar::Next>(self));
        return arrow;
    }

    void PageBar::CreatePages(int32_t first, int32_t last, int32_t slot, int32_t shown)
    {
        // Pages and slots advance together: first 15, last 20, slot 2 puts page 15 at twice the
        // spacing and page 20 at seven times.
        for (int32_t page = first; page <= last; ++page, ++slot)
        {
            ButtonRef button = CreatePageButton(page, spacing * (float)slot);
            if (page == shown)
                button->Select();
        }
    }

    void PageBar::ShowPage(int32_t c)
    {
        // Has to come before any creation, since it would destroy the new arrows and buttons too.
        ClearButtons();
        ButtonRef previous = CreateArrow(0);
        ButtonRef next = CreateArrow(1);
        if (pageCount == 0)
            pageCount = 1;
        const int32_t n = pageCount, m = maxButtons;
        const float s = spacing;
        int32_t nextSlot;
        float offset;
        if (m >= n)
        {
            // Every page fits, so there is no ellipsis. With 5 pages and spacing 40 the buttons
            // stand at 0 to 160 and the offset of -80 centres them.
            CreatePages(1, n, 0, c);
            nextSlot = n;
            offset = -s * (float)(n - 1) / 2.0f;
        }
        else if (c <= 3)
        {
            // Near the start: with 20 pages and a budget of 7 this gives 1 to 6, an ellipsis in
            // slot 6 and page 20 in slot 7. The ellipsis takes a slot but does not count against
            // the budget.
            CreatePages(1, m - 1, 0, c);
            CreateEllipsis(s * (float)(m - 1));
            CreatePages(n, n, m, c);
            nextSlot = m + 1;
            offset = -s * (float)m / 2.0f;
        }
        else if (n - c < 3)
        {
            // Near the end, the mirror image: with the same numbers and page 18 it gives 1, an
            // ellipsis, then 15 to 20 in slots 2 to 7.
            CreatePages(1, 1, 0, c);
            CreateEllipsis(s);
            CreatePages(n - m + 2, n, 2, c);
            nextSlot = m + 1;
            offset = -s * (float)m / 2.0f;
        }
        else
        {
            CreatePages(1, 1, 0, c);
            CreateEllipsis(s);
            // In the middle the current page sits inside a window of m - 2 pages: for page 10 of
            // 20 and a budget of 7 it starts at 8 and ends at 12, with an ellipsis on either side
            // and page 20 in slot 8.
            const int32_t from = c - (m - 3) / 2;
            CreatePages(from, from + m - 3, 2, c);
            CreateEllipsis(s * (float)m);
            CreatePages(n, n, m + 1, c);
            nextSlot = m + 2;
            offset = -s * (float)(m + 1) / 2.0f;
        }
        next->get_transform()->set_localPosition(Vector3{ s * (float)nextSlot, 0.0f, 0.0f });
        container->get_transform()->set_localPosition(Vector3{ offset, rowY, 0.0f });
        previous->get_transform()->set_localPosition(Vector3{ -s, 0.0f, 0.0f });
        currentPage = c;
    }

    void PageBar::SelectPage(int32_t page)
    {
        // A click on the page already shown neither calls the callback nor rebuilds the row.
        if (page == currentPage)
            return;
        if (onPageChanged.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(Ref<System::String>(QuoraxStringNew(kNoCallback)));
            return;
        }
        // Runs before the redraw, so the callback still sees the old current page, and a page
        // count it changes is used for the new row.
        onPageChanged->Invoke(page);
        ShowPage(page);
    }

    void PageBar::Move(int32_t offset)
    {
        const int32_t target = currentPage + offset;
        // At either end the step is dropped without a callback: from page 5 of 5, an offset of 1
        // gives 6 and nothing happens.
        if (target > 0 && target <= pageCount)
            SelectPage(target);
    }
}

QUORAX_REGISTER(game::PageBar, game::kGameImage)
{
    QUORAX_FIELD(container);
    QUORAX_FIELD(arrowPrefabs);
    QUORAX_FIELD(pageButtonPrefab);
    QUORAX_FIELD(ellipsisPrefab);
    QUORAX_FIELD(maxButtons);
    QUORAX_FIELD(pageCount);
    QUORAX_FIELD(spacing);
    QUORAX_FIELD(onPageChanged);
    QUORAX_FIELD(currentPage);
    QUORAX_FIELD(rowY);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Setup);
    QUORAX_METHOD(get_PageCount);
    QUORAX_METHOD(set_PageCount);
    QUORAX_METHOD(get_CurrentPage);
    QUORAX_METHOD(get_Container);
    QUORAX_METHOD(set_Container);
    QUORAX_METHOD(get_ArrowPrefabs);
    QUORAX_METHOD(set_ArrowPrefabs);
    QUORAX_METHOD(get_PageButtonPrefab);
    QUORAX_METHOD(set_PageButtonPrefab);
    QUORAX_METHOD(get_EllipsisPrefab);
    QUORAX_METHOD(set_EllipsisPrefab);
    QUORAX_METHOD(ShowPage);
    QUORAX_METHOD(SelectPage);
    QUORAX_METHOD(Move);
    QUORAX_METHOD(Previous);
    QUORAX_METHOD(Next);
    QUORAX_METHOD(CreatePageButton);
    QUORAX_METHOD(CreateEllipsis);
    QUORAX_METHOD(ClearButtons);
    QUORAX_METHOD(CreateArrow, QUORAX_PRIVATE);
    QUORAX_METHOD(CreatePages, QUORAX_PRIVATE);
}
