/*
 * Lays out a scrolling list with a small set of template copies that move from item to item. Fill
 * numbers each request and returns a coroutine that waits for the viewport's size, turns scroll
 * position and item count into a window of slots, resizes the view list and has PlaceView position
 * and bind each view. OnScrolled reaches the same path through one deferred loop. Fills share
 * fillsStarted and rebuildPending, so a newer one ends a waiting one without losing its rebuild.
 */
#include "Game/Common/effect_param/ListViewBase.h"

#include <math.h>

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/effect_param/UiBehaviours.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

using MorvaEngine::GameObject;
using MorvaEngine::Object;
using MorvaEngine::RectTransform;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using System::String;

namespace game
{
    namespace
    {
        // Drops the fraction, so 2.5 gives 2 and -0.5 gives 0; a value outside int32_t raises
        // instead of wrapping.
        int32_t Truncate(float value) { return quorax::CheckedFloatToInt<int32_t>(value); }
        Ref<RectTransform> RectOf(const Ref<GameObject>& gameObject)
        {
            return gameObject.Get() != nullptr ? As<RectTransform>(gameObject->get_transform()) : Ref<RectTransform>();
        }
    }

    ListViewBase::ListViewBase()
        : axis(0), closing(false), perLine(0), mainStep(0.0f), crossStep(0.0f), itemWidth(0.0f), itemHeight(0.0f),
          items(New<EntryList>()), activeViews(New<ViewList>()), spareViews(New<ViewList>()), position(0.0f), firstIndex(kNoFillYet),
          firstVisibleIndex(0), refreshPending(false),
          requestCount(0), handledCount(0), requestedPosition(0.0f), marker(false), fillsStarted(0), rebuildPending(false)
    {
    }

    // The engine's own test is needed: a destroyed object still has a non-null reference, and a
    // coroutine may resume after the destruction.
    bool ListViewBase::Alive() { return Object::op_Implicit(Ref<ListViewBase>(this)); }

    void ListViewBase::Initialise()
    {
        contentRect = RectOf(content);
        viewportRect = RectOf(viewport);
        if (!Object::op_Implicit(itemTemplate) && contentRect.Get() != nullptr && contentRect->get_childCount() > 0)
            itemTemplate = contentRect->GetChild(0)->get_gameObject();
        // A list filled while its panel was hidden has views already: they stay its own, so
        // the next fill reuses them instead of leaving them drawn beside its own.
        if (activeViews.Get() == nullptr)
            activeViews = New<ViewList>();
        if (spareViews.Get() == nullptr)
            spareViews = New<ViewList>();
        // Makes the next fill ignore the position it is asked for and use the stored one, set
        // below to the start of the list.
        firstIndex = kNoFillYet;
        position = axis != 0 ? 1.0f : 0.0f;
        // requestCount counts up from 0, so -1 differs from it and a running refresh loop makes
        // one more pass.
        handledCount = -1;
        OnInitialised();
    }

    ListViewBase::Routine ListViewBase::Fill(GameObjectRef itemTemplateOrNull, int32_t rebuild, float normalizedPosition)
    {
        // The number is taken when the coroutine is made, not when it starts, so calling this
        // alone already ends a fill that still waits.
        ++fillsStarted;  // wraps; only equality is asked
        if (rebuild != 0)
            rebuildPending = true;
        return FillRoutine(itemTemplateOrNull, normalizedPosition, fillsStarted);
    }

    void ListViewBase::OnScrolled(float horizontal, float vertical)
    {
        requestCount = quorax::CheckedAdd(requestCount, 1);
        requestedPosition = axis != 0 ? vertical : horizontal;
        // While the flag is set, a new request only updates the count and position that the
        // running loop reads.
        if (!refreshPending)
        {
            refreshPending = true;
            BaseFun::StartCoroutine(DeferredRefreshRoutine());
        }
    }

    ListViewBase::Routine ListViewBase::DeferredRefreshRoutine()
    {
        while (handledCount != requestCount)
        {
            // Noted before the fill, so requests made during it show up as a difference: with 1
            // noted and two more arriving, the loop sees 1 against 3, notes 3 and fills once at
            // the last position.
            handledCount = requestCount;
            if (!Alive())
                co_return;
            co_yield BaseFun::RunCoroutine(Fill(nullptr, 0, requestedPosition));
            co_yield New<MorvaEngine::WaitForSeconds>(0.01f);
        }
        refreshPending = false;
    }

    float ListViewBase::GetAxisSize(Ref<RectTransform> rect)
    {
        const MorvaEngine::Rect r = rect->get_rect();
        return axis != 0 ? r.get_height() : r.get_width();
    }

    void ListViewBase::SetAxisSize(Ref<RectTransform> rect, float size)
    {
        rect->SetSizeWithCurrentAnchors(axis != 0 ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal, size);
    }

    void ListViewBase::GetItemComponent(GameObjectRef, Ref<MorvaEngine::Component>& component) { component = nullptr; }

    void ListViewBase::BindView(GameObjectRef, int32_t, int32_t, Ref<MorvaEngine::Component>) {}

    ListViewBase::Routine ListViewBase::FillRoutine(GameObjectRef itemTemplateOrNull, float requested, uint32_t number)
    {
        // Noted before p may be replaced: OnFilled gets true only when the caller asked for -1,
        // not when a first fill falls back to the stored position.
        const bool keepPosition = requested == -1.0f;
        float p = requested;
        if (closing)
            co_return;
        if (viewportRect.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(effect_param_texts::NoViewport());
            co_return;
        }
        if (!Alive())
            co_return;

        // Layout gives the viewport its size some frames after it is made.
        float size;
        do
        {
            // The wait runs at least once even when the size is known, which lets a newer fill
            // take over before anything is placed.
            size = GetAxisSize(viewportRect);
            co_yield New<MorvaEngine::WaitForSeconds>(0.01f);
            if (!Alive() || number != fillsStarted)
                co_return;
        } while (size == 0.0f);

        if (closing)
            co_return;
        if (viewportRect.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(effect_param_texts::NoViewport());
            co_return;
        }
        if (firstIndex == kNoFillYet)
            p = -1.0f;

        // Read before lastTemplate is overwritten below, or a template change would go unseen.
        const GameObjectRef previous = lastTemplate;
        const GameObjectRef current = itemTemplateOrNull.Get() != nullptr ? itemTemplateOrNull : itemTemplate;
        if (!Object::op_Implicit(current))
            co_return;
        // Measured once: while itemWidth is not 0, later templates are laid out in this same cell
        // size.
        if (itemWidth == 0.0f)
        {
            const MorvaEngine::Rect t = Cast<RectTransform>(current->get_transform())->get_rect();
            itemWidth = t.get_width();
            itemHeight = t.get_height();
        }
        const MorvaEngine::Rect view = viewportRect->get_rect();
        // A view 350 wide with items 100 wide gives 3 per line. A view narrower than one item
        // gives 0, which the floor of 1 keeps out of the divisions below.
        perLine = Truncate(axis != 0 ? view.get_width() / itemWidth : view.get_height() / itemHeight);
        if (perLine < 1)
            perLine = 1;
        if (p == -1.0f)
            p = position;
        // Stored before the flip and the clamp, so a later -1 fill starts from the same scroll
        // value. Lines count from the top, hence the flip: a vertical 1 becomes 0.
        position = p;
        if (axis == 1)
            p = 1.0f - p;
        p = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);

        const int32_t count = items->get_Count();
        const int32_t lines = quorax::CheckedAdd(count / perLine, count % perLine != 0 ? 1 : 0);
        const float cell = axis != 0 ? itemHeight : itemWidth;
        // A part line at the edge counts as visible: size 250 with cells of 100 gives 2 + 1 = 3,
        // size 300 gives 3.
        const int32_t visible = quorax::CheckedAdd(Truncate(size / cell), fmodf((float)Truncate(size), cell) != 0.0f ? 1 : 0);
        const int32_t firstLine = quorax::CheckedAdd(Truncate(p * (float)(lines - visible)), -1);
        firstIndex = firstVisibleIndex = quorax::CheckedMul(firstLine, perLine);

        cellSize = Vector2(itemWidth, itemHeight);
        mainStep = axis != 0 ? itemHeight : itemWidth;
        crossStep = axis != 0 ? itemWidth : itemHeight;
        lastTemplate = current;
        // Must come before the loop, which reads this size back to measure from the content's
        // middle.
        SetAxisSize(contentRect, mainStep * (float)lines);
        const float offset = mainStep * (float)firstLine;
        int32_t needed = quorax::CheckedMul(perLine, quorax::CheckedAdd(visible, 2));
        // Views stop at the last item: with 10 items and firstIndex -3, 13 slots remain, fewer
        // than 3 x (3 + 2) = 15. Slots 0 to 2 are then skipped and slot 3 shows item 0.
        const int32_t remaining = quorax::CheckedAdd(count, -firstIndex);
        if (remaining < needed)
            needed = remaining;

        // With the lists emptied, each placed slot finds no view and PlaceView makes a fresh copy
        // of the current template.
        if (Object::op_Inequality(previous, current) || rebuildPending)
        {
            rebuildPending = false;
            for (int32_t i = 0; i < activeViews->get_Count(); ++i)
                Object::Destroy(activeViews->get_Item(i));
            activeViews->Clear();
            spareViews->Clear();
        }
        else
        {
            ResizeViews(needed);
        }

        const float halfCross = 0.5f * (axis != 0 ? view.get_width() : view.get_height());
        // Hidden first; PlaceView shows again what gets an item, so the views of skipped slots
        // stay out of sight.
        for (int32_t i = 0; i < spareViews->get_Count(); ++i)
            spareViews->get_Item(i)->SetActive(false);
        for (int32_t i = 0; i < activeViews->get_Count(); ++i)
            activeViews->get_Item(i)->SetActive(false);
        const int32_t active = activeViews->get_Count();

        for (int32_t slot = 0; slot < needed; ++slot)
        {
            const int32_t item = quorax::CheckedAdd(firstIndex, slot);
            if (item < 0 || item >= count)
                continue;
            const int32_t column = slot % perLine, row = slot / perLine;
            // With cells of 100 in a view 300 across, columns 0, 1 and 2 centre on -100, 0 and
            // 100.
            const float cross = crossStep * 0.5f + crossStep * (float)column - halfCross;
            // Measured from the content's middle: content 400, offset -100 and row 1 give 200 +
            // 100 - 100 - 50 = 150, the centre of the first line. Horizontal lists negate it to
            // run rightwards.
            const float main = 0.5f * GetAxisSize(contentRect) - offset - mainStep * (float)row - mainStep * 0.5f;
            const float x = axis != 0 ? cross : -main, y = axis != 0 ? main : -cross;
            const GameObjectRef slotView = slot < active ? activeViews->get_Item(slot) : GameObjectRef();
            const Ref<String> name = String::Concat(System::ToString(item), effect_param_texts::ViewNameSeparator(), System::ToString(slot));
            PlaceView(slot, item, slotView, name, x, y);
        }
        OnFilled(keepPosition);
    }

    void ListViewBase::ResizeViews(int32_t needed)
    {
        // Adds at the end or drops from the front. lastTemplate must be set by now, since
        // CreateView copies it; the number passed there as a name lasts until PlaceView renames
        // the view.
        const int32_t before = activeViews->get_Count();
        const int32_t change = quorax::CheckedAdd(needed, -before);
        for (int32_t i = 0; i < change; ++i)
        {
            if (spareViews->get_Count() == 0)
            {
                CreateView(System::ToString(quorax::CheckedAdd(before, i)));
                continue;
            }
            activeViews->Add(spareViews->get_Item(0));
            spareViews->RemoveAt(0);
        }
        for (int32_t i = change; i < 0; ++i)
        {
            const GameObjectRef first = activeViews->get_Item(0);
            if (spareViews->get_Count() + activeViews->get_Count() < needed)
                spareViews->Add(first);
            else
                Object::DestroyImmediate(first);
            activeViews->RemoveAt(0);
        }
    }

    ListViewBase::GameObjectRef ListViewBase::CreateView(Ref<String> name)
    {
        const GameObjectRef source = Object::op_Implicit(lastTemplate) ? lastTemplate : itemTemplate;
        if (!Object::op_Implicit(source))
            return nullptr;
        const GameObjectRef view = Object::Instantiate<GameObject>(source);
        view->SetActive(true);
        view->set_name(name);
        // Keeping the world position alters the local position and scale under the new parent,
        // which is why PlaceView resets both.
        view->get_transform()->SetParent(contentRect, true);
        activeViews->Add(view);
        return view;
    }

    void ListViewBase::PlaceView(int32_t slot, int32_t itemIndex, GameObjectRef view, Ref<String> name, float x, float y)
    {
        // A reused view takes the name of what it shows now: a name kept from an earlier fill
        // would depend on which fills ran before (an empty one while a reply was on its way).
        if (view.Get() == nullptr)
            view = CreateView(name);
        else
            view->set_name(name);
        Ref<MorvaEngine::Component> component;
        GetItemComponent(view, component);
        const Ref<RectTransform> rect = Cast<RectTransform>(view->get_transform());
        rect->set_localPosition(Vector3::get_zero());
        rect->set_localScale(Vector3::get_one());
        rect->set_sizeDelta(cellSize);
        // Set after the local position, which would otherwise move the view back to zero.
        rect->set_anchoredPosition(Vector2(x, y));
        BindView(view, slot, itemIndex, component);
        // Bound first, so a reused view, hidden since the fill began laying out, appears already
        // holding its new item.
        view->SetActive(true);
    }
}

QUORAX_REGISTER(game::ListViewBase, game::kEffectParamImage)
{
    QUORAX_FIELD(content);
    QUORAX_FIELD(viewport);
    QUORAX_FIELD(axis);
    QUORAX_FIELD(itemTemplate);
    QUORAX_FIELD(closing);
    QUORAX_FIELD(perLine);
    QUORAX_FIELD(cellSize);
    QUORAX_FIELD(mainStep);
    QUORAX_FIELD(crossStep);
    QUORAX_FIELD(itemWidth);
    QUORAX_FIELD(itemHeight);
    QUORAX_FIELD(items);
    QUORAX_FIELD(contentRect);
    QUORAX_FIELD(viewportRect);
    QUORAX_FIELD(activeViews);
    QUORAX_FIELD(spareViews);
    QUORAX_FIELD(position);
    QUORAX_FIELD(lastTemplate);
    QUORAX_FIELD(firstIndex);
    QUORAX_FIELD(firstVisibleIndex);
    QUORAX_FIELD(refreshPending);
    QUORAX_FIELD(requestCount);
    QUORAX_FIELD(handledCount);
    QUORAX_FIELD(requestedPosition);
    QUORAX_FIELD(itemComponentType);
    QUORAX_FIELD(marker);
    QUORAX_FIELD(fillsStarted);
    QUORAX_FIELD(rebuildPending);
    QUORAX_FIELD(traceEnabled);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Initialise);
    QUORAX_METHOD(Fill);
    QUORAX_METHOD(OnScrolled);
    QUORAX_METHOD(MarkClosing);
    QUORAX_METHOD(GetAxisSize);
    QUORAX_METHOD(SetAxisSize);
    QUORAX_METHOD(CreateView);
    QUORAX_METHOD(PlaceView);
    QUORAX_METHOD(OnInitialised, QUORAX_PROTECTED);
    QUORAX_METHOD(OnFilled, QUORAX_PROTECTED);
    QUORAX_METHOD(BindView, QUORAX_PROTECTED);
    QUORAX_METHOD(SetMarker);
    QUORAX_METHOD(AnswersFalse);
}
