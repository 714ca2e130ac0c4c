/*
 * Fills a province list and a city list that depends on it, and stores the chosen pair of names in
 * PlayerPrefs. The option arrays have the same order as the list entries, so an index into one
 * serves for the other. Refresh selects the stored pair; if either name is not found it goes
 * through Clear, which blanks the stored pair and refreshes once more. UI events enter through
 * OnValueChanged and OnClick, whose result tells whether the event was handled.
 */
#include "Game/UI/RegionSelector.h"
#include "Game/Common/GameText.h"

#include "Game/Common/PanelView.h"
#include "Game/Common/effect_param/UiBehaviours.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Requests/SettingsStore.h"
#include "Game/Session/Pack/PackTables.h"
#include "Game/UI/MatchTexts.h"
#include "Game/Requests/RegionChoice.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Settings/PlayerPrefs.h"
#include "Managed/UI/Widgets/Dropdown.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using MorvaEngine::PlayerPrefs;
    using System::String;

    namespace
    {
        // Gives the first match, or -1 when the name is absent; the array itself must not be null.
        int32_t IndexOf(const Ref<Array<Ref<String>>>& names, const Ref<String>& name)
        {
            for (int32_t i = 0; i < names->get_Length(); ++i)
                if (String::op_Equality(names->at(i), name))
                    return i;
            return -1;
        }

        // Answers null for a missing array or an index outside it, so a list value of 0 over an
        // empty array is harmless to look up.
        Ref<String> At(const Ref<Array<Ref<String>>>& names, int32_t index)
        {
            return names.Get() != nullptr && index >= 0 && index < names->get_Length() ? names->at(index) : Ref<String>();
        }

        using MorvaEngine::UI::Dropdown;

        void ShowOptions(const Ref<Dropdown>& list, const Ref<Array<Ref<String>>>& names)
        {
            if (list.Get() == nullptr)
                return;
            // The old entries go first, as leftovers would shift the list against the names array.
            list->ClearOptions();
            Ref<Dropdown::StringList> options = New<Dropdown::StringList>();
            for (int32_t i = 0; i < names->get_Length(); ++i)
                options->Add(names->at(i));
            list->AddOptions(options);
        }

        void Select(const Ref<Dropdown>& list, int32_t index)
        {
            if (list.Get() != nullptr)
                list->set_value(index);
        }

        // What the list shows: its own value once it has one (the player may have picked
        // another entry), else the selector's.
        int32_t Shown(const Ref<Dropdown>& list, int32_t own)
        {
            return list.Get() != nullptr ? list->get_value() : own;
        }
    }

    // An index of -1 means nothing is selected, and the captions are then null.
    RegionSelector::RegionSelector() : provinceIndex(-1), cityIndex(-1), clearing(false)
    {
        provinceOptions = NameArray::New(0);
        cityOptions = NameArray::New(0);
    }

    Ref<RegionSelector::NameArray> RegionSelector::ProvinceNames()
    {
        // Test rows, when set, stand in for the pack tables here and in CityNames. Each row needs
        // at least one entry, the province name.
        if (testRows.Get() == nullptr)
            return PackTables::RegionNames();
        Ref<NameArray> names = NameArray::New(testRows->get_Length());
        for (int32_t i = 0; i < names->get_Length(); ++i)
            names->at(i) = testRows->at(i)->at(0);
        return names;
    }

    Ref<RegionSelector::NameArray> RegionSelector::CityNames(int32_t province)
    {
        if (testRows.Get() == nullptr)
            return PackTables::PlacesOf(province);
        if (province < 0 || province >= testRows->get_Length())
            return NameArray::New(0);
        Ref<NameArray> row = testRows->at(province);
        // Entry 0 is the province, so a row of P, A, B yields the two cities A and B, each one
        // place lower than in the row.
        Ref<NameArray> cities = NameArray::New(row->get_Length() - 1);
        for (int32_t i = 0; i < cities->get_Length(); ++i)
            cities->at(i) = row->at(i + 1);
        return cities;
    }

    // A null city counts as the first entry without a search, so Refresh accepts it; a name that
    // is not found gives -1.
    int32_t RegionSelector::IndexOfCity(int32_t province, StringRef city)
    {
        if (city.Get() == nullptr)
            return 0;
        return IndexOf(CityNames(province), city);
    }

    RegionSelector::StringRef RegionSelector::ProvinceCaption()
    {
        // The selector's own index decides whether there is a selection at all; the list's value
        // only decides which entry it is.
        return provinceIndex < 0 ? Ref<String>() : At(provinceOptions, Shown(ProvinceList, provinceIndex));
    }
    RegionSelector::StringRef RegionSelector::CityCaption()
    {
        return cityIndex < 0 ? Ref<String>() : At(cityOptions, Shown(CityList, cityIndex));
    }

    void RegionSelector::FillCities(int32_t province)
    {
        Debug::Log(String::Concat(Text(region_texts::kLogCities), System::ToString(province)));
        cityOptions = CityNames(province);
        // The old index counted within the previous province's cities. Callers that want a city
        // selected must set it after this call.
        cityIndex = -1;
        ShowOptions(CityList, cityOptions);
    }

    void RegionSelector::Refresh()
    {
        provinceOptions = ProvinceNames();
        ShowOptions(ProvinceList, provinceOptions);
        const RegionChoice stored = SettingsStore::GetRegion();
        const int32_t p = IndexOf(provinceOptions, stored.Province);
        provinceIndex = p;
        // The province is selected before the cities are filled and the city comes last, so a
        // change reported by this call cannot leave its first city in place of the stored one.
        Select(ProvinceList, p);
        int32_t c = -1;
        if (p >= 0)
        {
            FillCities(p);
            c = IndexOfCity(p, stored.City);
            if (c >= 0)
            {
                cityIndex = c;
                Select(CityList, c);
            }
        }
        // Both names must be found: a known province at index 2 with an unknown city leaves c at
        // -1 and falls through to the reset.
        if (p >= 0 && c >= 0)
            return;
        // Clear refreshes once more; the default region missing too would clear forever.
        if (clearing)
        {
            Debug::LogError(Text(region_texts::kLogDefaultMissing));
            return;
        }
        Clear();
    }

    // Stores the names, not the indexes, so Refresh has to search for them again. The settings are
    // refreshed after both writes and so never between the two halves of the pair.
    void RegionSelector::Save()
    {
        PlayerPrefs::SetString(Text(RoomOrderStore::kRegionKey), ProvinceCaption());
        PlayerPrefs::SetString(Text(RoomOrderStore::kPlaceKey), CityCaption());
        SettingsStore::Refresh();
    }

    void RegionSelector::Clear()
    {
        PlayerPrefs::SetString(Text(RoomOrderStore::kRegionKey), String::Empty());
        PlayerPrefs::SetString(Text(RoomOrderStore::kPlaceKey), String::Empty());
        // The previous value is restored instead of false, so a nested call would not end the
        // outer one's guard. With the flag set, Refresh logs and returns rather than calling back,
        // which limits the chain to Refresh, Clear, Refresh.
        const bool wasClearing = clearing;
        clearing = true;
        try
        {
            Refresh();
        }
        catch (...)
        {
            // A flag left set after an exception would make every later failed Refresh stop at the
            // error log instead of resetting.
            clearing = wasClearing;
            throw;
        }
        clearing = wasClearing;
        SettingsStore::Refresh();
    }

    void RegionSelector::OnProvinceChanged(int32_t index)
    {
        provinceIndex = index;  // the province list's value when it reports the change
        Select(ProvinceList, index);
        FillCities(index);
        Debug::Log(String::Concat(Text(region_texts::kLogChanged), System::ToString(index)));
        // Set after FillCities, which resets it to -1. A new province thus starts with its first
        // city; if it has none, CityCaption gives null.
        cityIndex = 0;
        Select(CityList, 0);
    }

    // Save and clear both hide the panel; any other command leaves it open and answers false.
    bool RegionSelector::OnClick(Ref<System::Object> binding)
    {
        const Ref<PanelAction> action = Cast<PanelAction>(binding);
        const StringRef command = action->get_name();
        if (String::op_Equality(command, Text(region_texts::kSaveCommand)))
            Save();
        else if (String::op_Equality(command, Text(region_texts::kClearCommand)))
            Clear();
        else
            return false;
        Panel->SetActive(false);
        return true;
    }

    // Only the province list needs handling, because it refills the cities. A pick in the city
    // list answers false here and is read from the list itself by CityCaption.
    bool RegionSelector::OnValueChanged(Ref<TextPartsRecord> eventRecord, int32_t value)
    {
        if (eventRecord.Get() == nullptr || eventRecord->parts.Get() == nullptr || eventRecord->parts->get_Length() == 0 ||
            !String::op_Equality(eventRecord->parts->at(0), Text(region_texts::kProvinceListName)))
            return false;
        OnProvinceChanged(value);
        return true;
    }
}

QUORAX_REGISTER(game::RegionSelector, game::kBaseUiImage)
{
    QUORAX_FIELD(ProvinceList);
    QUORAX_FIELD(CityList);
    QUORAX_FIELD(Panel);
    // The option arrays, indexes and flag are working state: the constructor presets them and
    // Refresh works out the selection from the stored names.
    QUORAX_FIELD(provinceOptions, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(cityOptions, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(provinceIndex, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(cityIndex, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(clearing, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(testRows, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(Save);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(OnProvinceChanged);
    QUORAX_METHOD(IndexOfCity);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnValueChanged);
}
