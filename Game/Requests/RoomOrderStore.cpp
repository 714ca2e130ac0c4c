/*
 * Turns the room entries held by RequestApi into one ordered array per lobby mode, driven by flags
 * and scores in a text table. BuildOrdered filters the entries, reads or creates each one's table
 * text, splits them into two groups, sorts these and interleaves them; GetOrdered then returns the
 * array of the current mode. Table, mode and file path are static and shared by the static and
 * instance methods, while the arrays belong to the instance. The table has to be loaded before
 * entry texts are read or written, which BuildOrdered, SetMode and SyncFlags see to themselves.
 */
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Common/GameText.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Requests/ChannelConfig.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Requests/RegionChoice.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Settings/PlayerPrefs.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace
    {
        using StringRef = RoomOrderStore::StringRef;
        using EntryList = System::Collections::Generic::List<Ref<RoomEntry>>;
        using Rows = Ref<Array<int32_t>>;
        void Log(StringRef text) { MorvaEngine::Debug::Log(text); }

        constexpr const char* kLoaded = "RoomOrderStore: loaded ";
        constexpr const char* kOtherVersion = "RoomOrderStore: another version, starting anew";
        constexpr const char* kCounts = "RoomOrderStore: ordered groups ";
        constexpr const char* kGroupOne = "RoomOrderStore: group one entry ";

        int32_t Abs(int32_t value) { return value < 0 ? -value : value; }

        // The last remaining row of rows (count > 0), removed.
        int32_t TakeLast(Rows rows, int32_t& count)
        {
            // SortRows leaves the lowest score first, so taking from the end yields the highest.
            // With count 3 it drops to 2 and the candidate index is read from position 4; the row
            // stays in the array but no longer counts.
            --count;
            return rows->at(2 * count);
        }
    }

    void RoomOrderStore::StaticConstructor()
    {
        filePath = System::String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kFileName));
        Instance = New<RoomOrderStore>();
    }

    RoomOrderStore::RoomOrderStore()
    {
        // The delegate is bound once and kept in a static, so a further instance would reuse it.
        if (sharedFlagForKind.Get() == nullptr)
            sharedFlagForKind = KindFlagCallback::Bind<&RoomOrderStore::FlagForKind>();
        flagForKind = sharedFlagForKind;
    }

    Ref<RoomOrderStore> RoomOrderStore::get_Instance()
    {
        TypeInit<RoomOrderStore>();
        return Instance;
    }

    RoomOrderStore::EntryArray RoomOrderStore::GetOrdered() { return GetOrderedFor(mode); }

    RoomOrderStore::EntryArray RoomOrderStore::GetOrderedFor(int32_t m)
    {
        // The result is null for another mode, and also until BuildOrdered has run for this one.
        if (m == 1)
            return orderedMode1;
        if (m == 0)
            return orderedMode0;
        return nullptr;
    }

    int32_t RoomOrderStore::get_Mode()
    {
        TypeInit<RoomOrderStore>();
        return mode;
    }

    void RoomOrderStore::SetMode(int32_t m)
    {
        TypeInit<RoomOrderStore>();
        if (m != 0 && m != 1)
            return;
        // Only a change is written to disk. Once Load has run here, BuildOrdered finds a table and
        // no longer reads the stored mode, so the assignment at the end is what makes the choice
        // take effect.
        if (m != mode)
        {
            // A mode chosen before the first build still reaches the file.
            if (table.Get() == nullptr)
                Load();
            table->SetValue(Text(kModeKey), System::ToString(m));
            Save();
        }
        mode = m;
    }

    void RoomOrderStore::Rebuild()
    {
        BuildOrdered(0);
        BuildOrdered(1);
    }

    bool RoomOrderStore::IsListed(Ref<RoomEntry> entry, int32_t m)
    {
        // Category 0 is left out, as are states other than 0 and 2. The entry must also be marked
        // with exactly 1 for the mode asked for.
        if (entry->category == 0 || (entry->state != 0 && entry->state != 2))
            return false;
        return (m == 1 && entry->inMode1 == 1) || (m == 0 && entry->inMode0 == 1);
    }

    void RoomOrderStore::BuildOrdered(int32_t m)
    {
        Ref<EntryList> rooms = RequestApi::get_Instance()->rooms;
        IdList regionIds = RequestApi::get_Instance()->GetRegionGameIds();
        Ref<EntryList> candidates = New<EntryList>();
        for (int32_t i = 0; i < rooms->get_Count(); ++i)
            if (IsListed(rooms->get_Item(i), m))
                candidates->Add(rooms->get_Item(i));
        // Runs for the first build only, so a later rebuild keeps the mode in memory. Text that is
        // not a number leaves mode as it was.
        if (table.Get() == nullptr)
        {
            Load();
            int32_t stored = 0;
            if (System::TryParse<int32_t>(table->GetValue(Text(kModeKey)), stored))
                mode = stored;
        }
        const int32_t n = candidates->get_Count();
        // Each group gets space for all n candidates at two ints each, since they may all fall
        // into one group. a and b count the rows in use.
        Rows groupA = Array<int32_t>::New(2 * n);
        Rows groupB = Array<int32_t>::New(2 * n);
        int32_t a = 0, b = 0;
        for (int32_t k = 0; k < n; ++k)
        {
            Ref<RoomEntry> candidate = candidates->get_Item(k);
            StringRef t = GetEntryText(candidate, regionIds);
            // A hidden entry gets its flag decided anew by category: F120 with category 3 becomes
            // T120 and is listed, while with category 1 it stays F120 and is skipped below. The
            // change goes to the table in memory; nothing is saved here.
            if (t->StartsWith(Text("F")))
            {
                const char16_t flag = flagForKind->Invoke(candidate->category);
                t = System::String::Concat(System::String::Create(flag, 1), t->Substring(1));
                SetEntryText(t, candidate);
            }
            if (!t->StartsWith(Text("T")))
                continue;
            int32_t score = 0;
            // A bare T, or text after it that is no number, counts as 0. T120 with a baseScore of
            // 30 gives 150.
            if (!System::TryParse<int32_t>(t->Substring(1), score))
                score = 0;
            score += candidate->baseScore;
            // References let the same lines fill either group. Categories 3 and -3 go to groupA, 2
            // and -2 to groupB.
            Rows& group = Abs(candidate->category) > 2 ? groupA : groupB;
            int32_t& count = Abs(candidate->category) > 2 ? a : b;
            group->at(2 * count) = k;
            group->at(2 * count + 1) = score;
            ++count;
        }
        Log(System::String::Concat(Text(kCounts), System::ToString(a), Text(" "), System::ToString(b)));
        if (sortRows.Get() == nullptr)
            sortRows = RowSortCallback::Bind<&RoomOrderStore::SortRows>();
        sortRows->Invoke(groupB, b);
        sortRows->Invoke(groupA, a);
        Ref<EntryList> ordered = New<EntryList>();
        for (int32_t p = 0; p < n; ++p)
        {
            // Even positions prefer groupA and odd ones groupB; when the preferred group is empty
            // the other fills in. With three rows in A and one in B the result is A, B, A, A.
            // Candidates skipped above make a + b smaller than n, and the passes left over add
            // nothing.
            const bool even = p % 2 == 0;
            if (even ? a > 0 : b == 0 && a > 0)
                ordered->Add(candidates->get_Item(TakeLast(groupA, a)));
            else if (b > 0)
                ordered->Add(candidates->get_Item(TakeLast(groupB, b)));
        }
        // ToArray makes a new array, so one handed out earlier keeps its old contents.
        if (m == 1)
            orderedMode1 = ordered->ToArray();
        else if (m == 0)
            orderedMode0 = ordered->ToArray();
    }

    void RoomOrderStore::Load()
    {
        TypeInit<RoomOrderStore>();
        table = New<ConfigTable>();
        if (table->Load(filePath, true))
            Log(System::String::Concat(Text(kLoaded), filePath));
        // Checked whether or not the file could be read. Without a matching version the table
        // starts again with just the version line, so stored mode and entry texts are gone from
        // memory.
        if (System::String::op_Equality(table->GetValue(Text(kVersionKey)), Text(kVersionText)))
            return;
        table = New<ConfigTable>();
        table->AddLine(Text(kVersionLine));
        Log(Text(kOtherVersion));
    }

    void RoomOrderStore::Save()
    {
        TypeInit<RoomOrderStore>();
        table->Save(filePath);
    }

    StringRef RoomOrderStore::GetEntryText(Ref<RoomEntry> entry, IdList ids)
    {
        if (entry.Get() == nullptr)
            return nullptr;
        const StringRef key = System::ToString(entry->kind);
        const StringRef value = table->GetValue(key);
        // A null ids means look up only: the caller gets whatever is there, perhaps an empty text,
        // and no line is added.
        if (value->get_Length() > 0 || ids.Get() == nullptr)
            return value;
        table->AddLine(System::String::Concat(key, Text(ContainsKind(ids, entry) ? kShownDefault : kHiddenDefault),
                                              System::ToString(entry->baseScore)));
        return table->GetValue(key);
    }

    void RoomOrderStore::SetEntryText(StringRef text, Ref<RoomEntry> entry)
    {
        TypeInit<RoomOrderStore>();
        if (entry.Get() == nullptr)
            return;
        table->SetValue(System::ToString(entry->kind), text);
    }

    void RoomOrderStore::SyncFlags()
    {
        Ref<EntryList> rooms = RequestApi::get_Instance()->rooms;
        IdList regionIds = RequestApi::get_Instance()->GetRegionGameIds();
        if (table.Get() == nullptr)
            Load();
        for (int32_t i = 0; i < rooms->get_Count(); ++i)
        {
            Ref<RoomEntry> entry = rooms->get_Item(i);
            // Passing null keeps entries without a line from getting one here; they are skipped.
            const StringRef v = GetEntryText(entry, nullptr);
            if (v->get_Length() == 0)
                continue;
            // Only the first letter changes, the score behind it stays: T120 becomes F120 when the
            // kind is not in the region list. A null list marks the entries T. The ordered arrays
            // are not touched, so they follow only after the next Rebuild.
            const char16_t flag = ContainsKind(regionIds, entry) ? u'T' : u'F';
            SetEntryText(System::String::Concat(System::String::Create(flag, 1), v->Substring(1)), entry);
        }
        Save();
    }

    RoomOrderStore::EntryArray RoomOrderStore::ListGroupOne(int32_t g)
    {
        TypeInit<RoomOrderStore>();
        Ref<EntryList> rooms = RequestApi::get_Instance()->rooms;
        Ref<EntryList> found = New<EntryList>();
        for (int32_t i = 0; i < rooms->get_Count(); ++i)
        {
            Ref<RoomEntry> entry = rooms->get_Item(i);
            // Keeps entries of group g whose category is 1 or -1, in the order of rooms. The
            // table's flag letters play no part.
            if (!IsListed(entry, mode) || entry->group != g || Abs(entry->category) != 1)
                continue;
            Log(System::String::Concat(Text(kGroupOne), System::ToString(entry->kind), Text(" "),
                                       System::String::Concat(System::ToString(entry->group), Text(" "), entry->Name)));
            found->Add(entry);
        }
        return found->ToArray();
    }

    // A null list counts as no restriction, so the entry passes.
    bool RoomOrderStore::ContainsKind(IdList ids, Ref<RoomEntry> entry) { return ids.Get() == nullptr || ids->Contains(entry->kind); }

    // Categories 1 and -1 give F; 2, -2 and beyond give T.
    char16_t RoomOrderStore::FlagForKind(int32_t category) { return Abs(category) < 2 ? u'F' : u'T'; }

    void RoomOrderStore::SortRows(Ref<Array<int32_t>> rows, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t smallest = i;
            // Selection sort, ascending by score. count is in rows, not ints, so the unused tail
            // of the array is left alone. Equal scores may change places, so nothing should rely
            // on their order.
            for (int32_t j = i + 1; j < count; ++j)
                if (rows->at(2 * j + 1) < rows->at(2 * smallest + 1))
                    smallest = j;
            // Both ints of a row move together; otherwise a score would end up with another
            // candidate's index.
            for (int32_t c = 0; c < 2; ++c)
            {
                const int32_t kept = rows->at(2 * i + c);
                rows->at(2 * i + c) = rows->at(2 * smallest + c);
                rows->at(2 * smallest + c) = kept;
            }
        }
    }

    RegionChoice RoomOrderStore::GetRegionPair()
    {
        const StringRef region = MorvaEngine::PlayerPrefs::GetString(Text(kRegionKey), Text(""));
        const StringRef place = MorvaEngine::PlayerPrefs::GetString(Text(kPlaceKey), Text(""));
        // The pair is used only when both parts are set; with just one stored, both come from the
        // default.
        if (!System::String::IsNullOrEmpty(region) && !System::String::IsNullOrEmpty(place))
            return RegionChoice(region, place);
        return DefaultRegionPair();
    }

    RegionChoice RoomOrderStore::DefaultRegionPair()
    {
        if (ChannelConfig::get_ChannelIndex() <= 0)
            return RegionChoice(Text(kFallbackRegion), Text(kFallbackPlace));
        return RegionChoice(Text(kChannelFallback), Text(kChannelFallback));
    }
}

QUORAX_REGISTER(game::KindFlagCallback, game::kGameImage) { QUORAX_METHOD(Invoke); }
QUORAX_REGISTER(game::RowSortCallback, game::kGameImage) { QUORAX_METHOD(Invoke); }
QUORAX_REGISTER(game::RoomOrderStore, game::kGameImage)
{
    QUORAX_FIELD(Instance);
    QUORAX_FIELD(mode);
    QUORAX_FIELD(filePath);
    QUORAX_FIELD(table);
    QUORAX_FIELD(sharedFlagForKind);
    QUORAX_FIELD(sortRows);
    QUORAX_FIELD(orderedMode1);
    QUORAX_FIELD(orderedMode0);
    QUORAX_FIELD(flagForKind);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(GetOrdered);
    QUORAX_METHOD(GetOrderedFor);
    QUORAX_METHOD(get_Mode);
    QUORAX_METHOD(SetMode);
    QUORAX_METHOD(Rebuild);
    QUORAX_METHOD(BuildOrdered);
    QUORAX_METHOD(Load);
    QUORAX_METHOD(Save);
    QUORAX_METHOD(GetEntryText);
    QUORAX_METHOD(SetEntryText);
    QUORAX_METHOD(SyncFlags);
    QUORAX_METHOD(ListGroupOne);
    QUORAX_METHOD(ContainsKind);
    QUORAX_METHOD(FlagForKind);
    QUORAX_METHOD(SortRows);
    QUORAX_METHOD(GetRegionPair);
    QUORAX_METHOD(DefaultRegionPair);
    QUORAX_METHOD(IsListed, QUORAX_PRIVATE);
}
