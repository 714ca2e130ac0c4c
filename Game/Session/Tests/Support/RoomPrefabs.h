#pragma once
// The room screen's prefabs for its tests: prefabs and sprites built in code and registered by
// their asset names, which the bundle manager's resource loader answers (the asset loader's path);
// a clone of a prefab is the prefab itself, placed under the parent asked for and recorded
// under the clone call's name (each test builds its prefabs anew). A game's room panel that
// tests set up (what it fills, whether it takes clicks and edits) and records what reached
// it. Table 204's layout rows, built with the data-table builder.

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/baseFun/DataTableFormat.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomPanels.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

namespace room_test
{
    using namespace quorax;

    class PrefabRegistry
    {
    public:
        static constexpr const char* kClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
        static constexpr const char* kCloneWithParent =
            "MorvaEngine.Object::Internal_CloneSingleWithParent(MorvaEngine.Object,MorvaEngine.Transform,System.Boolean)";

        PrefabRegistry()
        {
            m_LoadMode = game::BundleManager::loadMode;
            m_UseLoader = game::BundleManager::useResourceLoader;
            m_Loader = game::BundleManager::resourceLoader;
            game::BundleManager::loadMode = 0;
            game::BundleManager::useResourceLoader = true;
            game::BundleManager::resourceLoader = game::ResourceLoader::Create(
                [](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) { return Find(name); });
            QuoraxAddInternalCall(kClone, reinterpret_cast<const void*>(&Clone));
            QuoraxAddInternalCall(kCloneWithParent, reinterpret_cast<const void*>(&CloneWithParent));
        }
        ~PrefabRegistry()
        {
            Clear();
            game::BundleManager::loadMode = m_LoadMode;
            game::BundleManager::useResourceLoader = m_UseLoader;
            game::BundleManager::resourceLoader = m_Loader;
            fake_engine::FakeEngine::Get().Reinstall(kClone);
            fake_engine::FakeEngine::Get().Reinstall(kCloneWithParent);
        }
        PrefabRegistry(const PrefabRegistry&) = delete;
        PrefabRegistry& operator=(const PrefabRegistry&) = delete;

        void Add(const std::string& name, Ref<MorvaEngine::GameObject> prefab) { Keep(name, prefab.GetObject()); }
        // A sprite the loader answers under this name; the sprite's own name is the name too.
        Ref<MorvaEngine::Sprite> AddSprite(const std::string& name)
        {
            Ref<MorvaEngine::Sprite> sprite =
                Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), name.c_str()));
            Keep(name, sprite.GetObject());
            return sprite;
        }
        void Remove(const std::string& name)
        {
            auto found = Prefabs().find(Lower(name));
            if (found == Prefabs().end())
                return;
            QuoraxGCHandleFree(found->second);
            Prefabs().erase(found);
        }
        void Clear()
        {
            for (auto& p : Prefabs())
                QuoraxGCHandleFree(p.second);
            Prefabs().clear();
        }
        static size_t Clones() { return fake_engine::Recorder().Count(kClone) + fake_engine::Recorder().Count(kCloneWithParent); }

    private:
        void Keep(const std::string& name, QuoraxObject* asset)
        {
            Remove(name);
            Prefabs()[Lower(name)] = QuoraxGCHandleNew(asset, false);
        }
        // The bundle manager asks by the lower-case path.
        static std::string Lower(std::string text)
        {
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return (char)std::tolower(c); });
            return text;
        }
        static std::map<std::string, QuoraxGCHandle>& Prefabs()
        {
            static std::map<std::string, QuoraxGCHandle> prefabs;
            return prefabs;
        }
        static Ref<MorvaEngine::Object> Find(Ref<System::String> name)
        {
            std::string key(QuoraxUTF16ToUTF8(name->Chars(), (size_t)name->get_Length(), nullptr), '\0');
            QuoraxUTF16ToUTF8(name->Chars(), (size_t)name->get_Length(), key.data());
            auto found = Prefabs().find(Lower(key));
            if (found == Prefabs().end())
                return nullptr;
            return Ref<MorvaEngine::Object>::FromObject(QuoraxGCHandleGetTarget(found->second));
        }
        static QuoraxObject* Clone(QuoraxObject* original)
        {
            fake_engine::Recorder().Call<void>(kClone, original);
            return original;
        }
        static QuoraxObject* CloneWithParent(QuoraxObject* original, QuoraxObject* parent, int32_t worldPositionStays)
        {
            fake_engine::Recorder().Call<void>(kCloneWithParent, original, parent, worldPositionStays);
            Ref<MorvaEngine::GameObject> go = As<MorvaEngine::GameObject>(Ref<MorvaEngine::Object>::FromObject(original));
            Ref<MorvaEngine::Transform> under = Ref<MorvaEngine::Transform>::FromObject(parent);
            if (go.Get() != nullptr && under.Get() != nullptr)
                fake_engine::FakeEngine::Get().SetParent(go, under->get_gameObject());
            return original;
        }

        int32_t m_LoadMode;
        bool m_UseLoader;
        Ref<game::ResourceLoader> m_Loader;
    };

    // A game's room panel: fills the rules when it accepts (8 rounds, sub-mode 1, ratio 1.5)
    // and takes clicks and edits when told to; what reached it is kept.
    class TestRoomPanel final : public game::GameRoomPanelBase
    {
        QUORAX_CLASS(TestRoomPanel, "", "TestRoomPanel", game::GameRoomPanelBase)

    public:
        TestRoomPanel() {}
        void ShowRoom(Ref<game::RoomInfo>) override { ++shows; }
        void OnValue(int32_t value) override { values.push_back(value); }
        bool FillRules(Ref<game::RoomRule>& rules) override
        {
            if (!accepts)
                return false;
            rules->TotalRounds = 8;
            rules->Settings = Array<Ref<System::String>>::New(2);
            rules->Settings->at(0) = Ref<System::String>(QuoraxStringNew("1"));
            rules->Settings->at(1) = Ref<System::String>(QuoraxStringNew("1.5"));
            return true;
        }
        void OnPageInput(ObjectRef, ObjectRef) override { ++pageInputs; }
        bool OnItemClick(Ref<game::UiItem>, ObjectRef) override
        {
            ++clicks;
            return takesClicks;
        }
        void OnPanelInput(ObjectRef, ObjectRef) override { ++panelInputs; }
        bool OnEndEdit(Ref<game::UiItem>, Ref<System::String>) override
        {
            ++edits;
            return takesEdits;
        }

        static void Forget()
        {
            accepts = true;
            takesClicks = takesEdits = false;
            clicks = edits = pageInputs = panelInputs = shows = 0;
            values.clear();
        }
        static inline bool accepts = true, takesClicks = false, takesEdits = false;
        static inline int clicks = 0, edits = 0, pageInputs = 0, panelInputs = 0, shows = 0;
        static inline std::vector<int32_t> values;
    };

    // Table 204's rows: game type (the key), then the room widget's x and y in columns 4 and
    // 5 and the status item's in columns 12 and 13.
    struct LayoutRow
    {
        int32_t gameType;
        float widgetX, widgetY, statusX, statusY;
    };
    inline std::vector<uint8_t> LayoutTable(const std::vector<LayoutRow>& rows)
    {
        using namespace data_table_builder;
        DataTable t;
        t.columns.push_back({ data_table::kInt32, true });
        for (int32_t c = 1; c < 14; ++c)
            t.columns.push_back({ c == 4 || c == 5 || c == 12 || c == 13 ? data_table::kFloat32 : data_table::kInt32 });
        for (const LayoutRow& r : rows)
        {
            std::vector<Cell> cells(14, Cell(int64_t(0)));
            cells[0] = int64_t(r.gameType);
            cells[4] = double(r.widgetX);
            cells[5] = double(r.widgetY);
            cells[12] = double(r.statusX);
            cells[13] = double(r.statusY);
            t.rows.push_back(cells);
        }
        return BuildDataTable(t);
    }
}
