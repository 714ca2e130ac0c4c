// The region selector over the region table and the player preferences: restoring the stored
// choice, clearing choices the table no longer holds (and a missing default region without
// recursion), saving, the two dispatches; and the region record with its native form.
#include "Game/Tests/GameTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "Game/Requests/RegionConfig.h"
#include "Game/Common/PanelView.h"
#include "Game/Common/effect_param/UiBehaviours.h"
#include "Game/Requests/ChannelConfig.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/UI/MatchTexts.h"
#include "Game/Requests/RegionChoice.h"
#include "Game/UI/RegionSelector.h"
#include "Managed/Api/Settings/PlayerPrefs.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/Dropdown.h"

namespace region_selector_tests
{

using namespace game_test;
using game::RegionChoice;
using game::RegionSelector;
using game::RoomOrderStore;
namespace texts = game::region_texts;

namespace
{
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    // Maps a null string to "<null>", so a comparison can tell a missing string from an empty one.
    std::string U(const Ref<System::String>& s) { return s.Get() != nullptr ? Utf8(s) : std::string("<null>"); }

    // Runs the selector against fake player preferences. Store and Stored reach the saved choice
    // directly, Shown reads the selector's captions, and Applied tells which region configuration
    // was loaded. Together they separate what is displayed, what is saved and what has taken
    // effect.
    class RegionSelectorTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();
            fake_engine::SettingsFakes::Get().Reset();
            // Starting from null lets Applied() show whether the code under test loaded a
            // configuration at all.
            game::RegionConfig::LoadedName = nullptr;
            game::ChannelConfig::set_ChannelIndex(0);  // default region North / North City
            selector = AddScript<RegionSelector>("region");
            selector->Panel = Engine().CreateGameObject("panel");
        }
        void TearDown() override
        {
            // The table is set on the class, not on the instance, so a table from UseTable would
            // otherwise carry over into the next test.
            RegionSelector::SetTableForTests(nullptr);
            fake_engine::SettingsFakes::Get().Reset();
            selector = nullptr;
            GameTest::TearDown();
        }
        static void Store(const char* province, const char* city)
        {
            MorvaEngine::PlayerPrefs::SetString(S(RoomOrderStore::kRegionKey), S(province));
            MorvaEngine::PlayerPrefs::SetString(S(RoomOrderStore::kPlaceKey), S(city));
        }
        // The "?" default keeps two states apart: "?/?" means the keys were never written, while
        // "/" means both were written as empty texts, which is what clearing a choice leaves
        // behind.
        static std::string Stored()
        {
            return U(MorvaEngine::PlayerPrefs::GetString(S(RoomOrderStore::kRegionKey), S("?"))) + "/" +
                   U(MorvaEngine::PlayerPrefs::GetString(S(RoomOrderStore::kPlaceKey), S("?")));
        }
        std::string Shown() { return U(selector->ProvinceCaption()) + "/" + U(selector->CityCaption()); }
        // The region configuration the settings store's refresh loaded ("<null>": no refresh).
        static std::string Applied() { return U(game::RegionConfig::LoadedName); }
        static std::string RegionOf(const char* province) { return std::string(game::RegionConfig::kAssetPrefix) + province; }
        // Builds a table with one array per province, and rows may differ in length. The province
        // name comes first and its cities follow, so { "East", "East City" } is one province with
        // one city.
        static void UseTable(const std::vector<std::vector<const char*>>& rows)
        {
            Ref<Array<Ref<Array<Ref<System::String>>>>> table = Array<Ref<Array<Ref<System::String>>>>::New((int32_t)rows.size());
            for (size_t r = 0; r < rows.size(); ++r)
            {
                table->at((int32_t)r) = Array<Ref<System::String>>::New((int32_t)rows[r].size());
                for (size_t i = 0; i < rows[r].size(); ++i)
                    table->at((int32_t)r)->at((int32_t)i) = S(rows[r][i]);
            }
            RegionSelector::SetTableForTests(table);
        }
        Ref<game::PanelAction> Button(const char* name) { return AddScript<game::PanelAction>(name); }

        GameLogCapture log;
        static inline Ref<RegionSelector> selector;
    };

    TEST_F(RegionSelectorTest, RefreshRestoresTheStoredChoiceOrTheDefault)
    {
        Store("South", "River Town");
        selector->Refresh();
        EXPECT_EQ(Shown(), "South/River Town");
        EXPECT_EQ(selector->provinceOptions->get_Length(), 7);
        EXPECT_EQ(selector->cityOptions->get_Length(), 2);
        // Restoring a valid choice only updates the display; no region configuration is loaded.
        EXPECT_EQ(Applied(), "<null>");
        Store("", "");
        selector->Refresh();
        EXPECT_EQ(Shown(), "North/North City");
    }

    TEST_F(RegionSelectorTest, AStoredChoiceTheTableNoLongerHoldsIsCleared)
    {
        // The first pair has a known province with an unknown city, the second an unknown province
        // with a city that exists elsewhere. Either mismatch clears both texts.
        for (const auto& stored : std::vector<std::pair<const char*, const char*>>{ { "South", "Old Town" }, { "Old Land", "River Town" } })
        {
            SCOPED_TRACE(stored.first);
            // Reset on each pass, or the second case could succeed on the name loaded by the
            // first.
            game::RegionConfig::LoadedName = nullptr;
            Store(stored.first, stored.second);
            selector->Refresh();
            EXPECT_EQ(Stored(), "/");
            EXPECT_EQ(Applied(), RegionOf("North"));  // the cleared choice: the default region
            EXPECT_EQ(Shown(), "North/North City");
        }
    }

    TEST_F(RegionSelectorTest, ADefaultRegionMissingFromTheTableIsReportedOnceWithoutRecursing)
    {
        // This table lacks North, the default for channel 0, so falling back after clearing the
        // stored choice finds nothing either. Clearing again at that point would lead back to the
        // same fallback without end.
        UseTable({ { "East", "East City" } });
        Store("Old Land", "Old Town");
        selector->Refresh();
        size_t reported = 0;
        for (const std::string& m : log.Messages())
            reported += m.find(texts::kLogDefaultMissing) != std::string::npos ? 1 : 0;
        EXPECT_EQ(reported, 1u);
        EXPECT_EQ(Stored(), "/");
        EXPECT_EQ(Applied(), RegionOf("North"));
        // No province is selected, yet the options are still filled from the table's single row.
        EXPECT_EQ(selector->provinceIndex, -1);
        EXPECT_EQ(selector->provinceOptions->get_Length(), 1);
    }

    TEST_F(RegionSelectorTest, CitiesAreFoundByNameAndAProvinceChangeSelectsTheFirst)
    {
        const int32_t south = 3;
        // No city name selects the first city, whereas an unknown name or a province index outside
        // the table gives -1.
        EXPECT_EQ(RegionSelector::IndexOfCity(south, nullptr), 0);
        EXPECT_EQ(RegionSelector::IndexOfCity(south, S("River Town")), 1);
        EXPECT_EQ(RegionSelector::IndexOfCity(south, S("Nowhere")), -1);
        EXPECT_EQ(RegionSelector::IndexOfCity(99, S("River Town")), -1);
        selector->Refresh();
        selector->OnProvinceChanged(south);
        EXPECT_EQ(U(selector->CityCaption()), "South City");
        EXPECT_EQ(selector->cityOptions->get_Length(), 2);
        // The value-changed dispatch reacts only to the province list's event.
        Ref<game::TextPartsRecord> event = New<game::TextPartsRecord>();
        // The record has no parts array yet, and the dispatch must turn it down without reading a
        // name from it.
        EXPECT_FALSE(selector->OnValueChanged(event, 1));
        event->parts = Array<Ref<System::String>>::New(1);
        event->parts->at(0) = S("other_list");
        EXPECT_FALSE(selector->OnValueChanged(event, 1));
        event->parts->at(0) = S(texts::kProvinceListName);
        EXPECT_TRUE(selector->OnValueChanged(event, 1));
        // Province 1 is North. South was selected before, so the new caption shows that the
        // accepted event changed the province.
        EXPECT_EQ(U(selector->CityCaption()), "North City");
    }

    TEST_F(RegionSelectorTest, ClicksSaveOrClearAndHideThePanelOtherButtonsDoNothing)
    {
        selector->Refresh();
        selector->OnProvinceChanged(5);  // East / East City
        EXPECT_FALSE(selector->OnClick(Button("other")));
        EXPECT_TRUE(selector->Panel->get_activeSelf());
        // Neither Refresh nor a province change writes to the preferences; the choice is stored on
        // save.
        EXPECT_EQ(Stored(), "?/?");  // nothing stored
        EXPECT_TRUE(selector->OnClick(Button(texts::kSaveCommand)));
        EXPECT_EQ(Stored(), "East/East City");
        EXPECT_EQ(Applied(), RegionOf("East"));
        EXPECT_FALSE(selector->Panel->get_activeSelf());
        // Saving hid the panel, so it is shown again; otherwise the hidden check after the clear
        // would prove nothing.
        selector->Panel->SetActive(true);
        EXPECT_TRUE(selector->OnClick(Button(texts::kClearCommand)));
        EXPECT_EQ(Stored(), "/");
        EXPECT_EQ(Shown(), "North/North City");
        EXPECT_EQ(Applied(), RegionOf("North"));
        EXPECT_FALSE(selector->Panel->get_activeSelf());
        // The lambda needs no capture because selector is a static member. A sender that is not a
        // PanelAction raises instead of returning false.
        EXPECT_TRUE(Raises<System::InvalidCastException>([] { selector->OnClick(New<System::Object>()); }));
    }

    TEST_F(RegionSelectorTest, TheDropDownsShowTheListsAndWhatThePlayerPicksIsSaved)
    {
        using MorvaEngine::UI::Dropdown;
        Ref<Dropdown> provinces = AddScript<Dropdown>("provinces");
        Ref<Dropdown> cities = AddScript<Dropdown>("cities");
        // The other tests leave both lists unassigned; here the options and the player's pick go
        // through real drop-downs.
        selector->ProvinceList = provinces;
        selector->CityList = cities;
        // This local hides the namespace alias of the same name, but texts::kSaveCommand below
        // still compiles, because a name before :: is looked up among namespaces and types and
        // skips variables.
        auto texts = [](const Ref<Dropdown>& list) {
            std::string all;
            for (int32_t i = 0; i < list->get_options()->get_Count(); ++i)
                all += (i ? "," : "") + U(list->get_options()->get_Item(i)->get_text());
            return all;
        };
        Store("South", "River Town");
        selector->Refresh();
        EXPECT_EQ(provinces->get_options()->get_Count(), 7);
        // Looks up the text at the selected index, so the check does not depend on where South
        // stands in the table.
        EXPECT_EQ(U(provinces->get_options()->get_Item(provinces->get_value())->get_text()), "South");
        EXPECT_EQ(texts(cities), "South City,River Town");
        EXPECT_EQ(cities->get_value(), 1);
        // A second refresh replaces the options rather than adding to them.
        selector->Refresh();
        EXPECT_EQ(provinces->get_options()->get_Count(), 7);
        EXPECT_EQ(cities->get_options()->get_Count(), 2);

        cities->set_value(0);  // the player picks the other city
        EXPECT_TRUE(selector->OnClick(Button(texts::kSaveCommand)));
        // The stored city was River Town, so South City shows that saving reads the list's current
        // value.
        EXPECT_EQ(Stored(), "South/South City");

        selector->Panel->SetActive(true);
        selector->OnProvinceChanged(5);
        // Changing the province through the selector also moves the province list and refills the
        // city list, so the save below stores a matching pair.
        EXPECT_EQ(provinces->get_value(), 5);
        EXPECT_EQ(texts(cities), "East City,Harbour Town");
        EXPECT_EQ(cities->get_value(), 0);
        EXPECT_TRUE(selector->OnClick(Button(texts::kSaveCommand)));
        EXPECT_EQ(Stored(), "East/East City");
    }

    TEST(RegionChoiceTest, IsEmptyWhenEitherTextIsMissingAndTheNativeFormRoundTrips)
    {
        struct
        {
            const char* province;
            const char* city;
            bool empty;
        } cases[] = { { "North", "", true }, { "", "North City", true }, { nullptr, "x", true }, { "North", "North City", false } };
        // The texts go to QuoraxStringNew directly because one case has a null pointer, from which
        // the std::string that S takes must not be built.
        for (const auto& c : cases)
            EXPECT_EQ(RegionChoice(Ref<System::String>(QuoraxStringNew(c.province)), Ref<System::String>(QuoraxStringNew(c.city))).IsEmpty(),
                      c.empty);
        RegionChoice choice(S("Süd"), S("River Town"));
        game::RegionChoiceNative native;
        game::RegionChoiceNative::ToNative(choice, native);
        // The native text is UTF-8, where ü takes the two bytes C3 BC. The literal is split
        // because d is a hex digit and would otherwise be read as part of the \xBC escape.
        EXPECT_STREQ(native.Province, "S\xC3\xBC" "d");
        EXPECT_STREQ(native.City, "River Town");
        // The record is read back before FreeNative, which leaves both native pointers null.
        RegionChoice back = game::RegionChoiceNative::FromNative(native);
        EXPECT_EQ(U(back.Province), "Süd");
        EXPECT_EQ(U(back.City), "River Town");
        game::RegionChoiceNative::FreeNative(native);
        EXPECT_EQ(native.Province, nullptr);
        EXPECT_EQ(native.City, nullptr);
    }
}

}  // namespace region_selector_tests
