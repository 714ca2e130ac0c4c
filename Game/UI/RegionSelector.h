#pragma once
// [SECTION] RegionSelector (image "baseUI"): the panel component where the player picks a
// home region from the region table: a province list and the chosen province's city list.
// Refresh fills the provinces and restores the stored choice (or the settings' default); a
// stored province or city that is no longer in the table clears the choice. Save stores the
// shown province and city under the room order store's two preference keys, Clear stores
// empty texts; both refresh the settings. The lists' names and selections are kept here and
// shown on ProvinceList and CityList, the two drop-downs (either may be missing); what a
// drop-down shows is what Save stores, so an entry the player picked is the one kept.
//   - A Refresh that Clear runs does not clear again: when the default region is missing
//     from the table too, it logs an error and leaves the lists as filled.
//   - OnClick takes a click-binding component (InvalidCastException for any other); its
//     command is its object's name. OnValueChanged takes the event's name parts.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace MorvaEngine::UI
{
    class Dropdown;
}

namespace game
{
    class TextPartsRecord;

    class RegionSelector final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RegionSelector, "", "RegionSelector", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        using NameArray = Array<StringRef>;

        RegionSelector();
        void Refresh();
        void Save();
        void Clear();
        void OnProvinceChanged(int32_t index);
        static int32_t IndexOfCity(int32_t province, StringRef city);
        bool OnClick(Ref<System::Object> binding);
        bool OnValueChanged(Ref<TextPartsRecord> eventRecord, int32_t value);

        // The shown texts (what the drop-downs' captions show); null with no selection.
        StringRef ProvinceCaption();
        StringRef CityCaption();

        // Tests: the region table's rows (region text, then its places) in place of the
        // message assembly's; null puts it back.
        static void SetTableForTests(Ref<Array<Ref<NameArray>>> rows) { testRows = rows; }

        Ref<MorvaEngine::UI::Dropdown> ProvinceList;
        Ref<MorvaEngine::UI::Dropdown> CityList;
        Ref<MorvaEngine::GameObject> Panel;
        Ref<NameArray> provinceOptions;
        Ref<NameArray> cityOptions;
        int32_t provinceIndex;
        int32_t cityIndex;

    private:
        static Ref<NameArray> ProvinceNames();
        static Ref<NameArray> CityNames(int32_t province);
        void FillCities(int32_t province);
        bool clearing;
        static inline Ref<Array<Ref<NameArray>>> testRows;
    };
}
