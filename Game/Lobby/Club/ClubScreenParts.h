/*
 * Small wrappers that let the club screen's sources touch panels, toggles and lists without
 * testing each reference themselves. Notices pass through ScreenOrEmpty on their way to
 * NoticeService, visibility goes through SetLive and the IsLive queries, and ListItems turns a
 * typed list into a plain object array. Nothing here keeps state, so the calls can come in any
 * order.
 */
#pragma once
// The club screen's own small helpers, shared by its source files only.
#include "Game/Common/GameText.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/Services/NoticeService.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::club_screen
{
    namespace club = lobby_texts::club;
    using ItemArray = Ref<Array<Ref<System::Object>>>;
    using ToggleArray = Ref<Array<Ref<MorvaEngine::UI::Toggle>>>;

    inline Ref<System::String> ScreenNumber(int64_t value) { return System::ToString(value); }
    inline Ref<System::String> ScreenOrEmpty(Ref<System::String> text) { return text.Get() != nullptr ? text : System::String::Empty(); }
    inline void ScreenNotice(Ref<System::String> text) { NoticeService::get_Instance()->Show(ScreenOrEmpty(text)); }
    inline void ScreenNotice(const char* text) { ScreenNotice(game::Text(text)); }

    inline void SetLive(const Ref<MorvaEngine::GameObject>& target, bool shown)
    {
        // op_Implicit is asked first, so a missing target is skipped instead of being called.
        if (MorvaEngine::Object::op_Implicit(target))
            target->SetActive(shown);
    }
    // For components: the switch applies to the whole game object the component sits on, not to
    // the component alone.
    template<class C>
    void SetLive(const Ref<C>& component, bool shown)
    {
        if (MorvaEngine::Object::op_Implicit(component))
            component->get_gameObject()->SetActive(shown);
    }
    inline bool IsLive(const Ref<MorvaEngine::GameObject>& target)
    {
        return MorvaEngine::Object::op_Implicit(target) && target->get_activeSelf();
    }
    template<class C>
    bool IsLive(const Ref<C>& component)
    {
        return MorvaEngine::Object::op_Implicit(component) && component->get_gameObject()->get_activeSelf();
    }
    // Differs from IsLive for an object that is switched on below a hidden parent: IsLive gives
    // true, this gives false.
    template<class C>
    bool IsLiveInHierarchy(const Ref<C>& component)
    {
        return MorvaEngine::Object::op_Implicit(component) && component->get_gameObject()->get_activeInHierarchy();
    }

    // A list's elements as the list views take them; an empty array for a missing list.
    template<class T>
    ItemArray ListItems(const Ref<System::Collections::Generic::List<Ref<T>>>& list)
    {
        const int32_t count = list.Get() != nullptr ? list->get_Count() : 0;
        ItemArray out = Array<Ref<System::Object>>::New(count);
        // Null rows are copied as null, so array index i stays list index i.
        for (int32_t i = 0; i < count; ++i)
            out->at(i) = list->get_Item(i);
        return out;
    }

    // A missing array, an index past the end and an empty place all read as off. The index must be
    // 0 or more.
    inline bool ToggleOn(const ToggleArray& toggles, int32_t index)
    {
        return toggles.Get() != nullptr && index < toggles->get_Length() && MorvaEngine::Object::op_Implicit(toggles->at(index)) &&
           toggles->at(index)->get_isOn();
    }
    inline void SetToggle(const ToggleArray& toggles, int32_t index, bool on)
    {
        if (toggles.Get() != nullptr && index < toggles->get_Length() && MorvaEngine::Object::op_Implicit(toggles->at(index)))
        toggles->at(index)->set_isOn(on);
    }

}
