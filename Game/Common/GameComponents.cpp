/*
 * Holds the code of several small components and one data table. The periodic listener adds its
 * handler to AppMain's action table while enabled, and the camera component stays registered from
 * Start until OnDestroy. The digit slots and the menu button turn their arguments into display
 * calls. The bounds table keeps its entries in a list with a dictionary over it for lookup, grows
 * them together, and holds a separate flat list of integer pairs.
 */
#include "Game/Common/GameComponents.h"

#include "Game/Common/AppMain.h"
#include "Game/Common/MsaaRegistry.h"
#include "Game/Common/SpriteNumber.h"
#include "Managed/Api/GUI/GUILayout.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    // [SECTION] DigitSlots
    void DigitSlots::ShowAt(int32_t position, int32_t value)
    {
        // Positions count from 1: ShowAt(2, 7) passes 7 to slot 1 and -1 to the others. A position
        // outside 1 to the length passes -1 to every slot.
        for (int32_t i = 0; i < slots->get_Length(); ++i)
            slots->at(i)->Show(i == position - 1 ? value : -1);
    }

    // [SECTION] PeriodicListener
    Ref<System::Action<>> PeriodicListener::Handler()
    {
        // Bound once and kept, so OnEnable and OnDisable hand over the same delegate object.
        if (m_Handler.Get() == nullptr)
            m_Handler = System::Action<>::Bind<&PeriodicListener::OnPeriodic>(Ref<PeriodicListener>(this));
        return m_Handler;
    }

    void PeriodicListener::OnEnable()
    {
        Ref<Array<Ref<System::Action<>>>> table = AppMain::get_Instance()->ActionsB;
        // Combine changes neither operand but returns the joined delegate, so the result has to be
        // stored back in the table.
        table->at(kSlot) = Cast<System::Action<>>(System::Delegate::Combine(table->at(kSlot), Handler()));
    }

    void PeriodicListener::OnDisable()
    {
        Ref<Array<Ref<System::Action<>>>> table = AppMain::get_Instance()->ActionsB;
        // Remove takes out one matching handler and leaves the others of the slot in place; the
        // result is null when this was the last one.
        table->at(kSlot) = Cast<System::Action<>>(System::Delegate::Remove(table->at(kSlot), Handler()));
    }

    // [SECTION] GuiMenuButton
    GuiMenuButton::GuiMenuButton(int32_t id, Ref<System::Object> value, StringRef labelText) : GuiMenuButton(id, value, labelText, nullptr) {}

    // The base class gets the value only as a string, null when it is some other type, while data
    // keeps the object itself.
    GuiMenuButton::GuiMenuButton(int32_t id, Ref<System::Object> value, StringRef labelText, Ref<Pressed> callback)
        : DebugMenuItem(id, labelText, As<System::String>(value))
    {
        data = value;
        label = labelText;
        onPressed = callback;
    }

    void GuiMenuButton::Draw(int32_t width, int32_t height)
    {
        // The Button call both draws and reports the click, so it stands first in the condition:
        // the button appears even when there is no callback.
        if (MorvaEngine::GUIAutoLayout::Button(label, LayoutOptions(width, height)) && onPressed.Get() != nullptr)
            onPressed->Invoke(Ref<GuiMenuButton>(this));
    }

    // [SECTION] MsaaCamera
    void MsaaCamera::Start()
    {
        // The camera is set before the registry receives this object, because SetMsaa dereferences
        // it.
        camera = GetComponent<MorvaEngine::Camera>();
        SlotIndex = MsaaRegistry::get_Instance()->Register(Ref<MsaaCamera>(this));
    }

    void MsaaCamera::OnDestroy() { MsaaRegistry::get_Instance()->Unregister(Ref<MsaaCamera>(this)); }

    void MsaaCamera::SetMsaa(bool on) { camera->set_allowMSAA(on); }

    // [SECTION] BoundsTable
    void BoundsEntry::Grow(int32_t a, int32_t b, int32_t c, int32_t d)
    {
        // The lower edges are stored as offsets from the upper ones, so both are worked out before
        // maxA or maxB moves.
        const int32_t minA = maxA + offA;
        const int32_t minB = maxB + offB;
        if (a > maxA)
        {
            // With maxA 10 and offA -10 the lower edge is 0; a = 15 adds 5 to growA and makes offA
            // -15, which keeps that edge at 0.
            growA += a - maxA;
            offA = minA - a;
            maxA = a;
        }
        if (b > maxB)
        {
            growB += b - maxB;
            offB = minB - b;
            maxB = b;
        }
        // This uses maxA as already updated: with maxA 15 and a lower edge of 0, c = -3 gives offA
        // -18. Growth downwards is not added to growA.
        if (c < minA)
            offA = c - maxA;
        if (d < minB)
            offB = d - maxB;
    }

    // The pair list is not made here but by the first SetPairValue.
    BoundsTable::BoundsTable()
    {
        sizeHint = 16;
        entries = New<System::Collections::Generic::List<Ref<BoundsEntry>>>();
        byKey = New<System::Collections::Generic::Dictionary<int32_t, Ref<BoundsEntry>>>();
    }

    bool BoundsTable::HasEntries() { return entries->get_Count() > 0; }

    int32_t BoundsTable::Count() { return HasEntries() ? entries->get_Count() : 0; }

    Ref<BoundsEntry> BoundsTable::GetOrCreate(int32_t key, bool create)
    {
        // An empty dictionary is refilled from the list before the lookup, so entries present only
        // in the list are still found.
        if (byKey->get_Count() == 0)
            for (int32_t i = 0; i < entries->get_Count(); ++i)
                byKey->set_Item(entries->get_Item(i)->key, entries->get_Item(i));  // a later entry of the key wins
        Ref<BoundsEntry> entry;
        if (byKey->TryGetValue(key, entry))
            return entry;
        if (!create)
            return nullptr;
        entry = New<BoundsEntry>(key);
        // A new entry goes into both the list and the dictionary, since GrowAll walks the first
        // and lookups use the second.
        entries->Add(entry);
        byKey->set_Item(key, entry);
        return entry;
    }

    void BoundsTable::Clear()
    {
        // Both are emptied together; entries left in the list would return to the dictionary at
        // the next GetOrCreate. The pairs are kept.
        byKey->Clear();
        entries->Clear();
    }

    void BoundsTable::GrowAll(int32_t a, int32_t b, int32_t c, int32_t d)
    {
        if (!HasEntries())
            return;
        for (int32_t i = 0; i < entries->get_Count(); ++i)
            entries->get_Item(i)->Grow(a, b, c, d);
    }

    int32_t BoundsTable::PairIndex(int32_t key)
    {
        // Keys sit at even indices with their value right after, hence the step of 2; the i + 1
        // bound ensures that a matched key has a value.
        for (int32_t i = 0; i + 1 < pairs->get_Count(); i += 2)
            if (pairs->get_Item(i) == key)
                return i;
        return -1;
    }

    int32_t BoundsTable::GetPairValue(int32_t key)
    {
        // The answer 0 also stands for key 0, a missing list and an unknown key, so a stored 0
        // looks the same as no pair.
        if (key == 0 || pairs.Get() == nullptr)
            return 0;
        const int32_t at = PairIndex(key);
        return at < 0 ? 0 : pairs->get_Item(at + 1);
    }

    void BoundsTable::SetPairValue(int32_t key, int32_t value)
    {
        if (pairs.Get() == nullptr)
            pairs = New<System::Collections::Generic::List<int32_t>>();
        // A known key is overwritten in place, so each key appears once: setting 7 to 3, 9 to 4,
        // then 7 to 5 leaves 7, 5, 9, 4.
        const int32_t at = PairIndex(key);
        if (at >= 0)
            pairs->set_Item(at + 1, value);
        else
        {
            pairs->Add(key);
            pairs->Add(value);
        }
    }
}

QUORAX_REGISTER(game::DigitSlots, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(slots);
    QUORAX_METHOD(ShowAt);
}
QUORAX_REGISTER(game::PeriodicListener, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    // Kept out of serialization; Handler() binds it again on demand.
    QUORAX_FIELD(m_Handler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_METHOD(OnEnable, QUORAX_PRIVATE);
    QUORAX_METHOD(OnDisable, QUORAX_PRIVATE);
    QUORAX_METHOD(OnPeriodic, QUORAX_PROTECTED);
}
QUORAX_REGISTER(game::GuiMenuButton::Pressed, game::kGameImage) {}
QUORAX_REGISTER(game::GuiMenuButton, game::kGameImage)
{
    QUORAX_FIELD(data);
    QUORAX_FIELD(onPressed);
    QUORAX_CONSTRUCTOR(int32_t, Ref<System::Object>, Ref<System::String>);
    QUORAX_CONSTRUCTOR(int32_t, Ref<System::Object>, Ref<System::String>, Ref<game::GuiMenuButton::Pressed>);
    QUORAX_METHOD(get_onPressed);
    QUORAX_METHOD(set_onPressed);
    QUORAX_METHOD(Draw);
    QUORAX_NESTED(game::GuiMenuButton::Pressed);
}
QUORAX_REGISTER(game::MsaaCamera, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(camera);
    QUORAX_FIELD(SlotIndex);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(OnDestroy, QUORAX_PRIVATE);
    QUORAX_METHOD(SetMsaa);
    QUORAX_METHOD(get_SlotIndex);
    QUORAX_METHOD(set_SlotIndex);
}
QUORAX_REGISTER(game::BoundsEntry, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(key);
    QUORAX_FIELD(maxA);
    QUORAX_FIELD(maxB);
    QUORAX_FIELD(offA);
    QUORAX_FIELD(offB);
    QUORAX_FIELD(growA);
    QUORAX_FIELD(growB);
    QUORAX_METHOD(Grow);
    QUORAX_METHOD(get_key);
    QUORAX_METHOD(set_key);
    QUORAX_METHOD(get_maxA);
    QUORAX_METHOD(set_maxA);
    QUORAX_METHOD(get_maxB);
    QUORAX_METHOD(set_maxB);
    QUORAX_METHOD(get_offA);
    QUORAX_METHOD(set_offA);
}
QUORAX_REGISTER(game::BoundsTable, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(sizeHint);
    QUORAX_FIELD(entries);
    QUORAX_FIELD(byKey);
    QUORAX_FIELD(pairs);
    QUORAX_METHOD(HasEntries);
    QUORAX_METHOD(Count);
    QUORAX_METHOD(GetOrCreate);
    QUORAX_METHOD(Get);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(GrowAll);
    QUORAX_METHOD(GetPairValue);
    QUORAX_METHOD(SetPairValue);
}
