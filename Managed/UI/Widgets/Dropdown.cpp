/*
 * Opens, fills, positions and closes the pop-up list of a dropdown control and keeps its caption
 * in step with the chosen option. Show prepares the template on first use, copies it, adds an
 * entry per option, lays the entries out and puts a blocker behind the list. A toggle change on an
 * entry leads through OnSelectItem to set_value and then Hide, which fades the list out and leaves
 * its destruction to a coroutine. m_Dropdown ties these steps together: while it refers to a live
 * list, Show does nothing, and the coroutine sets it to null at the end. The registration blocks
 * at the end describe the types, fields and methods to the runtime.
 */
#include "Managed/UI/Widgets/Dropdown.h"

#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/Animation/CoroutineTween.h"
#include "Managed/UI/Core/GraphicRaycaster.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/UITexts.h"
#include "Managed/UI/Utility/ObjectPool.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace MorvaEngine::UI
{
    namespace
    {
        Ref<System::String> DropdownText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

        float OnDropdownAxis(Vector3 v, int32_t axis) { return axis == 0 ? v.x : v.y; }
        float OnDropdownAxis(Vector2 v, int32_t axis) { return axis == 0 ? v.x : v.y; }
    }

    // This shared placeholder has a null text and no image, so RefreshShownValue can blank the
    // caption through the same path it uses for a real option.
    void Dropdown::StaticConstructor() { s_NoOptionData = New<OptionData>(); }

    // Starting with an empty list means get_options on a new Dropdown gives something to count and
    // add to, not null.
    Dropdown::OptionDataList::OptionDataList() { m_Options = New<OptionList>(); }

    void Dropdown::DropdownItem::OnPointerEnter(Ref<EventSystems::PointerEventData> eventData)
    {
        (void)eventData;
        Ref<EventSystems::EventSystem> system = EventSystems::EventSystem::get_current();
        // Without a current event system, hovering leaves the selection as it was.
        if (Object::op_Implicit(system))
            system->SetSelectedGameObject(get_gameObject());
    }

    void Dropdown::DropdownItem::OnCancel(Ref<EventSystems::BaseEventData> eventData)
    {
        (void)eventData;
        // Show parents the list beside the template, so this upward search reaches the Dropdown
        // when the template sits somewhere below it. If none is found, the cancel has no effect.
        Ref<Dropdown> dropdown = GetComponentInParent<Dropdown>();
        if (Object::op_Implicit(dropdown))
            dropdown->Hide();
    }

    Dropdown::Dropdown()
    {
        // Comes before the instance is set up because RefreshShownValue reads s_NoOptionData,
        // which StaticConstructor fills.
        TypeInit<Dropdown>();
        m_Options = New<OptionDataList>();
        m_OnValueChanged = New<DropdownEvent>();
        m_Items = New<ItemList>();
    }

    void Dropdown::set_template(Ref<RectTransform> value)
    {
        m_Template = value;
        RefreshShownValue();
    }

    // The refresh fills the newly assigned text at once; the text assigned before is no longer
    // updated and keeps what it last showed.
    void Dropdown::set_captionText(Ref<Text> value)
    {
        m_CaptionText = value;
        RefreshShownValue();
    }

    void Dropdown::set_captionImage(Ref<Image> value)
    {
        m_CaptionImage = value;
        RefreshShownValue();
    }

    void Dropdown::set_itemText(Ref<Text> value)
    {
        m_ItemText = value;
        RefreshShownValue();
    }

    void Dropdown::set_itemImage(Ref<Image> value)
    {
        m_ItemImage = value;
        RefreshShownValue();
    }

    // The list is stored by reference, not copied. If the caller edits it later, the caption
    // follows only after RefreshShownValue, while the next Show reads the edited entries directly.
    void Dropdown::set_options(Ref<OptionList> value)
    {
        m_Options->set_options(value);
        RefreshShownValue();
    }

    void Dropdown::set_value(int32_t value)
    {
        // Both early exits apply only while playing. The empty-list test then keeps the clamp
        // below from getting -1 as its upper bound.
        if (Application::get_isPlaying() && (value == m_Value || get_options()->get_Count() == 0))
            return;
        // With three options, 7 becomes 2 and -4 becomes 0. The value is stored and the caption
        // refreshed before the event fires, so listeners already see the new state.
        m_Value = Mathf::Clamp(value, 0, get_options()->get_Count() - 1);
        RefreshShownValue();
        m_OnValueChanged->Invoke(m_Value);
    }

    // Appends the caller's own OptionData objects, so a later change to one of them also changes
    // the entry here. The value is untouched, but a caption that was blank for lack of options now
    // shows one.
    void Dropdown::AddOptions(Ref<OptionList> options)
    {
        get_options()->AddRange(options);
        RefreshShownValue();
    }

    // Wraps each string in a new OptionData without an image. A null string is kept as a null
    // text, which the caption shows as empty and AddItem leaves out of the entry's name.
    void Dropdown::AddOptions(Ref<StringList> options)
    {
        const int32_t count = options->get_Count();
        for (int32_t i = 0; i < count; ++i)
            get_options()->Add(New<OptionData>(options->get_Item(i)));
        RefreshShownValue();
    }

    // Wraps each sprite in a new OptionData without text, so a caption text goes empty when such
    // an option is shown.
    void Dropdown::AddOptions(Ref<SpriteList> options)
    {
        const int32_t count = options->get_Count();
        for (int32_t i = 0; i < count; ++i)
            get_options()->Add(New<OptionData>(options->get_Item(i)));
        RefreshShownValue();
    }

    // Empties the current list object in place, so whoever handed that list to set_options sees it
    // emptied too.
    void Dropdown::ClearOptions()
    {
        get_options()->Clear();
        RefreshShownValue();
    }

    void Dropdown::RefreshShownValue()
    {
        TypeInit<Dropdown>();
        Ref<OptionData> data = s_NoOptionData;
        Ref<OptionList> options = get_options();
        // The clamp affects the display alone and does not write m_Value back. With three options
        // and a value of 5, the caption shows option 2 while get_value still returns 5.
        if (options->get_Count() > 0)
            data = options->get_Item(Mathf::Clamp(m_Value, 0, options->get_Count() - 1));
        if (Object::op_Implicit(m_CaptionText))
        {
            Ref<System::String> text = data->get_text();
            m_CaptionText->set_text(text.Get() != nullptr ? text : System::String::Empty());
        }
        if (Object::op_Implicit(m_CaptionImage))
        {
            m_CaptionImage->set_sprite(data->get_image());
            // The image is switched off for an option without a sprite, so no empty graphic is
            // left in the caption.
            m_CaptionImage->set_enabled(Object::op_Inequality(m_CaptionImage->get_sprite(), nullptr));
        }
    }

    void Dropdown::Awake()
    {
        Selectable::Awake();
        // AlphaFadeList uses the runner without a null check, so it has to exist before the first
        // Show. This component is its host.
        m_AlphaTweenRunner = New<TweenRunner<FloatTween>>();
        m_AlphaTweenRunner->Init(Ref<ManagedBehaviour>(this));
        if (Object::op_Implicit(m_CaptionImage))
            m_CaptionImage->set_enabled(Object::op_Inequality(m_CaptionImage->get_sprite(), nullptr));
        // The template is just a pattern to copy, so it is hidden from the start. Show switches it
        // on briefly while it builds a list.
        if (Object::op_Implicit(m_Template))
            m_Template->get_gameObject()->SetActive(false);
    }

    void Dropdown::OnPointerClick(Ref<EventSystems::PointerEventData> eventData)
    {
        (void)eventData;
        Show();
    }

    void Dropdown::OnSubmit(Ref<EventSystems::BaseEventData> eventData)
    {
        (void)eventData;
        Show();
    }

    void Dropdown::OnCancel(Ref<EventSystems::BaseEventData> eventData)
    {
        (void)eventData;
        Hide();
    }

    // Checks that the template has the shape Show relies on and adds the components the copies
    // need. The result is left in validTemplate. After a success Show does not call this again;
    // after a failure the next Show tries again and logs again.
    void Dropdown::SetupTemplate()
    {
        validTemplate = false;
        if (Object::op_Equality(m_Template, nullptr))
        {
            Debug::LogError(UITexts::DropdownNoTemplate(), Ref<Object>(this));
            return;
        }
        Ref<GameObject> templateGo = m_Template->get_gameObject();
        // The template is active during the search and the set-up, and both the failure path and
        // the normal end below switch it off again.
        templateGo->SetActive(true);
        Ref<Toggle> itemToggle = m_Template->GetComponentInChildren<Toggle>();

        validTemplate = true;
        Ref<Object> context = Ref<Object>(m_Template);
        // The item is duplicated once per option inside the list, so its toggle must be a
        // descendant of the template, not the template itself. The checks form an else-if chain,
        // so just the first problem found is logged.
        if (!Object::op_Implicit(itemToggle) || Object::op_Equality(itemToggle->get_transform(), get_template()))
        {
            validTemplate = false;
            Debug::LogError(UITexts::DropdownNoItemToggle(), context);
        }
        else if (!Object::op_Implicit(As<RectTransform>(itemToggle->get_transform()->get_parent())))
        {
            // Show casts the item's parent to RectTransform and sets its height to fit the
            // entries, so the parent has to be one.
            validTemplate = false;
            Debug::LogError(UITexts::DropdownItemParentNotRect(), context);
        }
        else if (Object::op_Inequality(m_ItemText, nullptr) && !m_ItemText->get_transform()->IsChildOf(itemToggle->get_transform()))
        {
            // Entries are made by copying the toggle's object. A text outside it would not be
            // copied along, and AddItem would have no text per entry to write to. The same reason
            // holds for the image below.
            validTemplate = false;
            Debug::LogError(UITexts::DropdownItemTextOutside(), context);
        }
        else if (Object::op_Inequality(m_ItemImage, nullptr) && !m_ItemImage->get_transform()->IsChildOf(itemToggle->get_transform()))
        {
            validTemplate = false;
            Debug::LogError(UITexts::DropdownItemImageOutside(), context);
        }

        if (!validTemplate)
        {
            templateGo->SetActive(false);
            return;
        }

        // Reached only after the checks pass, so a rejected template never gets this component,
        // and a prepared one gets it a single time.
        Ref<DropdownItem> item = itemToggle->get_gameObject()->AddComponent<DropdownItem>();
        // AddItem reads these references from each copied item, so they live on a component that
        // is copied along with the objects they point to.
        item->set_text(m_ItemText);
        item->set_image(m_ItemImage);
        item->set_toggle(itemToggle);
        item->set_rectTransform(Cast<RectTransform>(itemToggle->get_transform()));

        // A template that already has these components keeps them. The copied list must have the
        // Canvas and the CanvasGroup: CreateBlocker reads the sorting from the first and the fade
        // methods use the second, neither checking for null.
        Ref<Canvas> popupCanvas = GetOrAddComponent<Canvas>(templateGo);
        popupCanvas->set_overrideSorting(true);
        popupCanvas->set_sortingOrder(kListSortingOrder);
        // The list has its own canvas, so it needs its own raycaster for pointer events to reach
        // the entries.
        GetOrAddComponent<GraphicRaycaster>(templateGo);
        GetOrAddComponent<CanvasGroup>(templateGo);
        templateGo->SetActive(false);
        validTemplate = true;
    }

    // Builds the list in a fixed order: measure the untouched copy, add the entries, size the
    // content and the window, flip the list if it leaves the canvas, place the entries, then fade
    // in and add the blocker. Later steps use the results of earlier ones.
    void Dropdown::Show()
    {
        // After Hide, m_Dropdown stays set until the delayed destruction has run, so a Show during
        // the fade-out is ignored.
        if (!IsActive() || !IsInteractable() || Object::op_Inequality(m_Dropdown, nullptr))
            return;
        if (!validTemplate)
        {
            SetupTemplate();
            if (!validTemplate)
                return;
        }

        // The list goes back to its pool at once, so no early stop below can keep it.
        Ref<ListOf<Canvas>> list = ListPool<Ref<Canvas>>::Get();
        // The first canvas found serves as the root: its rectangle decides whether the list flips,
        // and the blocker is placed under it. Without one, Show ends before the template has been
        // switched on.
        get_gameObject()->GetComponentsInParent<Canvas>(false, list);
        Ref<Canvas> rootCanvas = list->get_Count() > 0 ? list->get_Item(0) : nullptr;
        ListPool<Ref<Canvas>>::Release(list);
        if (rootCanvas.Get() == nullptr)
            return;

        // Switched on before copying, so the copy and its parts are active for the search and
        // measurements below. It is switched off again near the end.
        m_Template->get_gameObject()->SetActive(true);
        m_Dropdown = CreateDropdownList(m_Template->get_gameObject());
        m_Dropdown->set_name(DropdownText(kListName));
        m_Dropdown->SetActive(true);
        Ref<RectTransform> dropdownRectTransform = Cast<RectTransform>(m_Dropdown->get_transform());
        // Passing false keeps the copy's local layout values, so it lands where the template is
        // under the same parent.
        dropdownRectTransform->SetParent(m_Template->get_parent(), false);

        // This is the item inside the copy, not the one in the template. It is the pattern for the
        // entries and stays as the content's first child.
        Ref<DropdownItem> itemTemplate = m_Dropdown->GetComponentInChildren<DropdownItem>();
        Ref<GameObject> content = itemTemplate->get_rectTransform()->get_parent()->get_gameObject();
        Ref<RectTransform> contentRectTransform = Cast<RectTransform>(content->get_transform());
        itemTemplate->get_rectTransform()->get_gameObject()->SetActive(true);

        // Measured before entries are added, while the content still has its size from the
        // template.
        const Rect contentRect = contentRectTransform->get_rect();
        const Rect itemTemplateRect = itemTemplate->get_rectTransform()->get_rect();
        const float itemLocalY = itemTemplate->get_rectTransform()->get_localPosition().y;
        // The offsets are the margins between the item and the content's lower and upper edges.
        // For a content from -28 to 0 and an item from -10 to 10 at local y -14, offsetMin is -10
        // + 28 - 14 = 4 and offsetMax is 10 - 0 - 14 = -4.
        const float offsetMin = itemTemplateRect.get_yMin() - contentRect.get_yMin() + itemLocalY;
        const float offsetMax = itemTemplateRect.get_yMax() - contentRect.get_yMax() + itemLocalY;
        const float itemSize = itemTemplateRect.get_height();

        // Entries can remain here if an earlier list was destroyed without the delayed clean-up.
        // They would spoil the count and the layout below.
        m_Items->Clear();
        Ref<Toggle> prev;
        Ref<OptionList> options = get_options();
        for (int32_t i = 0; i < options->get_Count(); ++i)
        {
            Ref<DropdownItem> item = AddItem(options->get_Item(i), itemTemplate, m_Items);
            if (item.Get() == nullptr)
                continue;
            Ref<Toggle> toggle = item->get_toggle();
            // Set before the listener is attached. The other way round, marking the current entry
            // would itself call OnSelectItem and close the list while it is being built.
            toggle->set_isOn(get_value() == i);
            Ref<Dropdown> self(this);
            // The listener ignores the new state and passes on its own toggle, from whose position
            // OnSelectItem works out the index.
            toggle->get_onValueChanged()->AddListener(
                Events::MorvaAction<bool>::Create([self, toggle](bool) { self->OnSelectItem(toggle); }));
            // Selecting the current entry makes keyboard navigation start there. If the value lies
            // outside the options, no entry is marked or selected.
            if (toggle->get_isOn())
                toggle->Select();
            if (prev.Get() != nullptr)
            {
                // Navigation is read, changed and written back. For entries A, B and C, the second
                // round links A down to B and B up to A; the third reads B's settings again, so
                // its link to A survives when C is added.
                Navigation prevNav = prev->get_navigation();
                Navigation toggleNav = toggle->get_navigation();
                prevNav.set_mode(Navigation::Mode::Explicit);
                toggleNav.set_mode(Navigation::Mode::Explicit);
                prevNav.set_selectOnDown(toggle);
                prevNav.set_selectOnRight(toggle);
                toggleNav.set_selectOnLeft(prev);
                toggleNav.set_selectOnUp(prev);
                prev->set_navigation(prevNav);
                toggle->set_navigation(toggleNav);
            }
            prev = toggle;
        }

        const int32_t count = m_Items->get_Count();
        Vector2 contentSize = contentRectTransform->get_sizeDelta();
        // With offsets 4 and -4, an item height of 20 and three entries, the content becomes 4 +
        // 60 + 4 = 68 high. The template's margins are kept whatever the count.
        contentSize.y = offsetMin + itemSize * (float)count - offsetMax;
        contentRectTransform->set_sizeDelta(contentSize);

        // The window shrinks to fit few entries but is never enlarged. A window of 150 around a
        // content of 68 loses 82; with a content of 200 it stays at 150.
        const float extraSpace = dropdownRectTransform->get_rect().get_height() - contentRectTransform->get_rect().get_height();
        if (extraSpace > 0.0f)
        {
            Vector2 size = dropdownRectTransform->get_sizeDelta();
            size.y -= extraSpace;
            dropdownRectTransform->set_sizeDelta(size);
        }

        // A list that would leave the canvas opens the other way.
        Ref<Array<Vector3>> corners = Array<Vector3>::New(4);
        // Taken after the shrinking, so a short list is tested at its real size and does not flip
        // needlessly.
        dropdownRectTransform->GetWorldCorners(corners);
        Ref<RectTransform> rootCanvasRectTransform = Cast<RectTransform>(rootCanvas->get_transform());
        const Rect rootCanvasRect = rootCanvasRectTransform->get_rect();
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            bool outside = false;
            for (int32_t i = 0; i < 4; ++i)
            {
                // World corners are converted to the root canvas's local space, where its
                // rectangle is defined. One corner beyond an edge is enough, and the axes are
                // judged separately: with a canvas from -300 to 300 vertically, a corner at y -340
                // flips axis 1 only.
                const float corner = OnDropdownAxis(rootCanvasRectTransform->InverseTransformPoint(corners->at(i)), axis);
                if (corner < OnDropdownAxis(rootCanvasRect.get_min(), axis) || corner > OnDropdownAxis(rootCanvasRect.get_max(), axis))
                {
                    outside = true;
                    break;
                }
            }
            if (outside)
                RectTransformUtility::FlipLayoutOnAxis(dropdownRectTransform, axis, false, false);
        }

        for (int32_t i = 0; i < count; ++i)
        {
            Ref<RectTransform> itemRect = m_Items->get_Item(i)->get_rectTransform();
            Vector2 anchorMin = itemRect->get_anchorMin(), anchorMax = itemRect->get_anchorMax();
            // Anchoring both vertical edges to the content's bottom makes y count upward from
            // there and makes sizeDelta.y the entry's actual height.
            anchorMin.y = 0.0f;
            anchorMax.y = 0.0f;
            itemRect->set_anchorMin(anchorMin);
            itemRect->set_anchorMax(anchorMax);
            Vector2 position = itemRect->get_anchoredPosition();
            // The index is reversed because y grows upward and the first option belongs on top.
            // With the numbers above and a pivot of 0.5, entry 0 of three gets 4 + 40 + 10 = 54
            // and entry 2 gets 4 + 0 + 10 = 14.
            position.y = offsetMin + itemSize * (float)(count - 1 - i) + itemSize * itemRect->get_pivot().y;
            itemRect->set_anchoredPosition(position);
            Vector2 size = itemRect->get_sizeDelta();
            size.y = itemSize;
            itemRect->set_sizeDelta(size);
        }

        AlphaFadeList(kFadeDuration, 0.0f, 1.0f);
        m_Template->get_gameObject()->SetActive(false);
        // Hidden but not destroyed: OnSelectItem counts on it still being the content's child 0.
        itemTemplate->get_gameObject()->SetActive(false);
        // Comes after the list exists, because CreateBlocker reads the sorting from the list's
        // canvas.
        m_Blocker = CreateBlocker(rootCanvas);
    }

    // Relies on m_Dropdown being set and having a Canvas. The caller stores the returned object in
    // m_Blocker, and Hide passes it to DestroyBlocker.
    Ref<GameObject> Dropdown::CreateBlocker(Ref<Canvas> rootCanvas)
    {
        Ref<GameObject> blocker = New<GameObject>(DropdownText(kBlockerName));
        Ref<RectTransform> blockerRect = blocker->AddComponent<RectTransform>();
        blockerRect->SetParent(rootCanvas->get_transform(), false);
        // Anchors from zero to one with no extra size stretch the blocker over the whole canvas
        // and follow any change of its size.
        blockerRect->set_anchorMin(Vector2::get_zero());
        blockerRect->set_anchorMax(Vector2::get_one());
        blockerRect->set_sizeDelta(Vector2::get_zero());

        Ref<Canvas> blockerCanvas = blocker->AddComponent<Canvas>();
        blockerCanvas->set_overrideSorting(true);
        Ref<Canvas> dropdownCanvas = m_Dropdown->GetComponent<Canvas>();
        blockerCanvas->set_sortingLayerID(dropdownCanvas->get_sortingLayerID());
        // In the same sorting layer, one step below the list, here 30000 - 1 = 29999. Entries stay
        // clickable while a click elsewhere hits the blocker.
        blockerCanvas->set_sortingOrder(dropdownCanvas->get_sortingOrder() - 1);

        blocker->AddComponent<GraphicRaycaster>();
        // The image gives the raycaster something to hit, and its clear colour keeps the blocker
        // invisible.
        Ref<Image> blockerImage = blocker->AddComponent<Image>();
        blockerImage->set_color(Color::get_clear());
        Ref<Button> blockerButton = blocker->AddComponent<Button>();
        blockerButton->get_onClick()->AddListener(Events::MorvaAction<>::Bind<&Dropdown::Hide>(Ref<Dropdown>(this)));
        return blocker;
    }

    void Dropdown::DestroyBlocker(Ref<GameObject> blocker) { Object::Destroy(blocker); }

    Ref<GameObject> Dropdown::CreateDropdownList(Ref<GameObject> templateObject) { return Object::Instantiate<GameObject>(templateObject); }

    void Dropdown::DestroyDropdownList(Ref<GameObject> dropdownList) { Object::Destroy(dropdownList); }

    // Copying the component copies the object it sits on, so the result brings its own toggle,
    // text and image.
    Ref<Dropdown::DropdownItem> Dropdown::CreateItem(Ref<DropdownItem> itemTemplate) { return Object::Instantiate<DropdownItem>(itemTemplate); }

    // Copies the item beside the pattern, fills it from the option and appends it to items. The
    // copy goes under the same parent after the existing children, which keeps child order equal
    // to option order, as OnSelectItem needs.
    Ref<Dropdown::DropdownItem> Dropdown::AddItem(Ref<OptionData> data, Ref<DropdownItem> itemTemplate, Ref<ItemList> items)
    {
        Ref<DropdownItem> item = CreateItem(itemTemplate);
        item->get_rectTransform()->SetParent(itemTemplate->get_rectTransform()->get_parent(), false);
        item->get_gameObject()->SetActive(true);

        // The count is taken before the entry is added, so numbering starts at 0: the first option
        // "Red" gives "Item 0: Red", and one with a null text gives just "Item 0".
        Ref<System::String> name = System::String::Concat(DropdownText(kItemPrefix), System::ToString(items->get_Count()));
        if (data->get_text().Get() != nullptr)
            name = System::String::Concat(name, DropdownText(kItemSeparator), data->get_text());
        item->get_gameObject()->set_name(name);

        // Clears a mark the pattern may carry; Show then sets the right state for the entry.
        if (Object::op_Implicit(item->get_toggle()))
            item->get_toggle()->set_isOn(false);
        if (Object::op_Implicit(item->get_text()))
            item->get_text()->set_text(data->get_text());
        if (Object::op_Implicit(item->get_image()))
        {
            item->get_image()->set_sprite(data->get_image());
            item->get_image()->set_enabled(Object::op_Inequality(item->get_image()->get_sprite(), nullptr));
        }
        items->Add(item);
        return item;
    }

    // Turns the changed toggle into an option index through its place among its siblings, then
    // stores the value and closes the list.
    void Dropdown::OnSelectItem(Ref<Toggle> toggle)
    {
        // Picking the entry that is already chosen turns its toggle off. It is put back on, so the
        // mark stays during the fade-out, and the list still closes.
        if (!toggle->get_isOn())
            toggle->set_isOn(true);
        // Stays -1 if the toggle is not found. The pattern at child 0 gives 0 - 1 = -1 as well, so
        // both cases end without a change, while child 3 gives option 2.
        int32_t selectedIndex = -1;
        Ref<Transform> tr = toggle->get_transform();
        Ref<Transform> parent = tr->get_parent();
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
        {
            if (Object::op_Equality(parent->GetChild(i), tr))
            {
                // The content's first child is the inactive item template.
                selectedIndex = i - 1;
                break;
            }
        }
        if (selectedIndex < 0)
            return;
        set_value(selectedIndex);
        Hide();
    }

    // Can be called with no list open: the fade and the blocker step are then skipped and the
    // control is just selected.
    void Dropdown::Hide()
    {
        if (Object::op_Implicit(m_Dropdown))
        {
            // Fades from the current alpha, so closing during the fade-in does not jump to full
            // opacity first.
            AlphaFadeList(kFadeDuration, 0.0f);
            if (IsActive())
                StartCoroutine(DelayedDestroyDropdownList(kFadeDuration));
        }
        // The blocker goes at once instead of after the fade, so the rest of the canvas takes
        // clicks again immediately.
        if (Object::op_Implicit(m_Blocker))
            DestroyBlocker(m_Blocker);
        m_Blocker = nullptr;
        // Selection was on an entry that is about to disappear, so it returns to the control.
        Select();
    }

    // Runs as a coroutine started by Hide and waits as long as the fade lasts, so the list is gone
    // only once it has become invisible.
    Ref<System::Collections::IEnumerator> Dropdown::DelayedDestroyDropdownList(float delay)
    {
        co_yield Ref<System::Object>(New<WaitForRealtimeSeconds>(delay));
        // Entries are offered to DestroyItem before the list goes, so an override still finds them
        // whole. The base DestroyItem does nothing, as the entries are children of the list and
        // are destroyed with it.
        for (int32_t i = 0; i < m_Items->get_Count(); ++i)
        {
            if (Object::op_Implicit(m_Items->get_Item(i)))
                DestroyItem(m_Items->get_Item(i));
        }
        m_Items->Clear();
        if (Object::op_Implicit(m_Dropdown))
            DestroyDropdownList(m_Dropdown);
        // From here on Show can open a new list.
        m_Dropdown = nullptr;
    }

    // Starts from the alpha the list has now. It reads m_Dropdown without a check, so a list must
    // exist, which Hide makes sure of.
    void Dropdown::AlphaFadeList(float duration, float alpha)
    {
        Ref<CanvasGroup> group = m_Dropdown->GetComponent<CanvasGroup>();
        AlphaFadeList(duration, group->get_alpha(), alpha);
    }

    void Dropdown::AlphaFadeList(float duration, float start, float end)
    {
        // With equal ends there is nothing to animate, and the list already has the wanted alpha
        // when called from the overload above.
        if (end == start)
            return;
        FloatTween tween{};
        tween.set_duration(duration);
        tween.set_startValue(start);
        tween.set_targetValue(end);
        tween.AddOnChangedCallback(Events::MorvaAction<float>::Bind<&Dropdown::SetAlpha>(Ref<Dropdown>(this)));
        // Keeps the fade running when game time is slowed or paused, matching the real-time wait
        // before destruction.
        tween.set_ignoreTimeScale(true);
        m_AlphaTweenRunner->StartTween(tween);
    }

    void Dropdown::SetAlpha(float alpha)
    {
        // A tween may still report a value after the list has been destroyed, so the list is
        // checked on each call.
        if (!Object::op_Implicit(m_Dropdown))
            return;
        m_Dropdown->GetComponent<CanvasGroup>()->set_alpha(alpha);
    }
}

// The attributes mark the two private fields for serialization, so options set up in advance keep
// their text and image.
QUORAX_REGISTER(MorvaEngine::UI::Dropdown::OptionData, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(m_Text, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Image, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<System::String>);
    QUORAX_CONSTRUCTOR(Ref<MorvaEngine::Sprite>);
    QUORAX_CONSTRUCTOR(Ref<System::String>, Ref<MorvaEngine::Sprite>);
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
    QUORAX_METHOD(get_image);
    QUORAX_METHOD(set_image);
}

QUORAX_REGISTER(MorvaEngine::UI::Dropdown::OptionDataList, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(m_Options, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_options);
    QUORAX_METHOD(set_options);
}

QUORAX_REGISTER(MorvaEngine::UI::Dropdown::DropdownEvent, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
}

// The four references are marked for serialization although code fills them: the entries are
// copies of this component and need these values carried over.
QUORAX_REGISTER(MorvaEngine::UI::Dropdown::DropdownItem, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Text, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Image, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_RectTransform, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Toggle, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
    QUORAX_METHOD(get_image);
    QUORAX_METHOD(set_image);
    QUORAX_METHOD(get_rectTransform);
    QUORAX_METHOD(set_rectTransform);
    QUORAX_METHOD(get_toggle);
    QUORAX_METHOD(set_toggle);
    QUORAX_METHOD(OnPointerEnter);
    QUORAX_METHOD(OnCancel);
}

QUORAX_REGISTER(MorvaEngine::UI::Dropdown, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Dropdown", 35);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::RectTransform));
    QUORAX_FIELD(m_Template, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_CaptionText, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_CaptionImage, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_ItemText, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_ItemImage, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Value, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Options, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_OnValueChanged, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    // From here on the fields carry no SerializeField. They hold runtime state, such as the open
    // list, its blocker and the fade runner, unlike the settings above.
    QUORAX_FIELD(m_Dropdown, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Blocker, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Items, QUORAX_PRIVATE);
    QUORAX_FIELD(m_AlphaTweenRunner, QUORAX_PRIVATE);
    QUORAX_FIELD(validTemplate, QUORAX_PRIVATE);
    QUORAX_FIELD(s_NoOptionData, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_template);
    QUORAX_METHOD(set_template);
    QUORAX_METHOD(get_captionText);
    QUORAX_METHOD(set_captionText);
    QUORAX_METHOD(get_captionImage);
    QUORAX_METHOD(set_captionImage);
    QUORAX_METHOD(get_itemText);
    QUORAX_METHOD(set_itemText);
    QUORAX_METHOD(get_itemImage);
    QUORAX_METHOD(set_itemImage);
    QUORAX_METHOD(get_options);
    QUORAX_METHOD(set_options);
    QUORAX_METHOD(get_onValueChanged);
    QUORAX_METHOD(set_onValueChanged);
    QUORAX_METHOD(get_value);
    QUORAX_METHOD(set_value);
    // The overloads share a name, so each is registered with its full signature; a new overload
    // needs its own line.
    QUORAX_OVERLOAD(AddOptions, void(Ref<MorvaEngine::UI::Dropdown::OptionList>));
    QUORAX_OVERLOAD(AddOptions, void(Ref<MorvaEngine::UI::Dropdown::StringList>));
    QUORAX_OVERLOAD(AddOptions, void(Ref<MorvaEngine::UI::Dropdown::SpriteList>));
    QUORAX_METHOD(ClearOptions);
    QUORAX_METHOD(RefreshShownValue);
    QUORAX_METHOD(Awake, QUORAX_PROTECTED);
    QUORAX_METHOD(OnPointerClick);
    QUORAX_METHOD(OnSubmit);
    QUORAX_METHOD(OnCancel);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Hide);
    QUORAX_METHOD(SetupTemplate, QUORAX_PRIVATE);
    // These are the three component types SetupTemplate asks for. A generic method is registered
    // per type argument, so using another type means adding a line here.
    QUORAX_GENERIC_METHOD(GetOrAddComponent, (MorvaEngine::Canvas), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(GetOrAddComponent, (MorvaEngine::UI::GraphicRaycaster), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(GetOrAddComponent, (MorvaEngine::CanvasGroup), QUORAX_PROTECTED);
    QUORAX_METHOD(CreateBlocker, QUORAX_PROTECTED);
    QUORAX_METHOD(DestroyBlocker, QUORAX_PROTECTED);
    QUORAX_METHOD(CreateDropdownList, QUORAX_PROTECTED);
    QUORAX_METHOD(DestroyDropdownList, QUORAX_PROTECTED);
    QUORAX_METHOD(CreateItem, QUORAX_PROTECTED);
    QUORAX_METHOD(DestroyItem, QUORAX_PROTECTED);
    QUORAX_METHOD(AddItem, QUORAX_PRIVATE);
    QUORAX_METHOD(OnSelectItem, QUORAX_PRIVATE);
    QUORAX_OVERLOAD(AlphaFadeList, void(float, float), QUORAX_PRIVATE);
    QUORAX_OVERLOAD(AlphaFadeList, void(float, float, float), QUORAX_PRIVATE);
    QUORAX_METHOD(SetAlpha, QUORAX_PRIVATE);
    QUORAX_METHOD(DelayedDestroyDropdownList, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::UI::Dropdown::OptionData);
    QUORAX_NESTED(MorvaEngine::UI::Dropdown::OptionDataList);
    QUORAX_NESTED(MorvaEngine::UI::Dropdown::DropdownEvent);
    QUORAX_NESTED(MorvaEngine::UI::Dropdown::DropdownItem);
}
