#pragma once
// [SECTION] The chip-betting rules' scene steps, shared by their source files: each skips a
// missing (or destroyed) object, an array that is missing and an index outside it; the
// views' toggles and grids.
// Main thread only.

#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/GameImages.h"
#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"
#include "Managed/Api/Components/Components.h"

namespace game::chipgame::scene
{
    using ObjectRef = Ref<MorvaEngine::GameObject>;
    using ObjectArray = Ref<Array<ObjectRef>>;

    template<class T>
    bool Alive(const Ref<T>& object)
    {
        return MorvaEngine::Object::op_Implicit(Ref<MorvaEngine::Object>(object));
    }

    template<class T>
    ObjectRef ObjectOf(const Ref<T>& component)
    {
        return Alive(component) ? component->get_gameObject() : ObjectRef();
    }

    inline void Show(const ObjectRef& object, bool shown)
    {
        if (Alive(object))
            object->SetActive(shown);
    }

    inline bool IsShown(const ObjectRef& object) { return Alive(object) && object->get_activeSelf(); }

    inline void ShowAt(const ObjectArray& objects, int32_t index, bool shown)
    {
        if (objects.Get() != nullptr && index >= 0 && index < objects->get_Length())
            Show(objects->at(index), shown);
    }

    inline void ShowAll(const ObjectArray& objects, bool shown)
    {
        for (int32_t i = 0; objects.Get() != nullptr && i < objects->get_Length(); ++i)
            Show(objects->at(i), shown);
    }

    inline Ref<System::String> Text(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }

    // [SECTION] The views' toggles: any value text but the false text reads as on.
    inline bool IsOn(const Ref<UiItem>& item) { return !System::String::op_Equality(item->stateText, Text(TableViewBase::kStateText0)); }
    inline void SetOn(const Ref<UiItem>& item, bool on) { item->stateText = Text(on ? TableViewBase::kStateText1 : TableViewBase::kStateText0); }

    // Flips a toggle; true when it is on now.
    inline bool Flip(const Ref<UiItem>& item)
    {
        const bool on = !IsOn(item);
        SetOn(item, on);
        return on;
    }

    inline Ref<UiItem> ItemOf(const ObjectRef& object) { return Alive(object) ? object->GetComponent<UiItem>() : Ref<UiItem>(); }

    inline void SetToggle(const ObjectRef& object, bool on)
    {
        if (Ref<UiItem> item = ItemOf(object); Alive(item))
            SetOn(item, on);
    }

    inline void Place(const ObjectRef& object, MorvaEngine::Vector3 at) { object->get_transform()->set_position(at); }

    // [SECTION] The views' clicked and bound items
    // The action of the first '/'-part of the item's action name in `table`; -1 for none.
    template<class Table>
    int32_t ActionOf(const Ref<UiItem>& item, const Ref<Table>& table)
    {
        if (item->actionName.Get() == nullptr)
            return -1;
        Ref<System::String> name = item->actionName->Split(u'/')->at(0);
        int32_t action = -1;
        return !System::String::IsNullOrEmpty(name) && table->TryGetValue(name, action) ? action : -1;
    }

    // The item's first argument as a decimal (not a decimal: the format error); false without one.
    inline bool FirstArg(const Ref<UiItem>& item, int32_t& n)
    {
        if (item->parameters.Get() == nullptr || item->parameters->get_Length() < 1)
            return false;
        n = System::Parse<int32_t>(item->parameters->at(0));
        return true;
    }

    // The text the bound item's data holder carries, or null.
    inline Ref<System::String> BoundData(const Ref<UiItem>& item)
    {
        Ref<ParamNode> node = item->valueHolder;
        return Alive(node) ? As<System::String>(node->GetValue()) : Ref<System::String>();
    }

    // Row p of `rows` into row p of a flat [rows, columns] grid; a row shorter than `columns` raises the index error.
    template<class T>
    Ref<Array<T>> BuildGrid(const Ref<Array<Ref<Array<T>>>>& rows, int32_t rowCount, int32_t columns)
    {
        Ref<Array<T>> grid = Array<T>::New(rowCount * columns);
        for (int32_t p = 0; p < rowCount; ++p)
            for (int32_t j = 0; j < columns; ++j)
                grid->at(p * columns + j) = rows->at(p)->at(j);
        return grid;
    }
}
