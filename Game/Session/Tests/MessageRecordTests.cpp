// The message records of "GamePack": their declaration against the list they come from,
// constructor defaults, the JSON form, the methods and the dumps.
#include "Game/Tests/GameTestSupport.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdlib.h>
#include <string.h>

#include "Game/Common/GrowableList.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/MessageTypeRegistry.h"
#include "Game/Session/Pack/LevelTable.h"
#include "Game/Common/PackJson.h"
#include "Game/Session/Pack/PackMemberNames.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Platform/ClassLibrary/Random.h"

namespace message_record_tests
{

using namespace game_test;
using namespace game;
using System::Collections::Generic::List;

namespace
{
    class MessageRecordTest : public GameTest {};

    // Takes any object, so records, boxes and a null reference all go through the same writer.
    std::string Json(Ref<System::Object> value) { return Utf8(PackUtil::ToJson(value)); }

    // Gives a null reference when the body is refused, so callers check the result before they
    // touch a field.
    template<class T>
    Ref<T> Read(const std::string& json)
    {
        return PackUtil::FromJson<T>(Str(json.c_str()));
    }

    // Finds a class by its registered name alone, without its C++ type. That lets a test loop over
    // names read from the list.
    const QuoraxClass* PackClass(const std::string& name)
    {
        return QuoraxClassFromName(QuoraxImageFromName(kPackImage), "", name.c_str());
    }

    // [SECTION] The declaration against its list
    struct ListedField
    {
        // The type is kept as the list spells it, such as int32 or string[]; ExpectedName turns it
        // into the registry's spelling.
        std::string type, name;
    };
    using ListedClasses = std::vector<std::pair<std::string, std::vector<ListedField>>>;

    // Reads the list into classes and fields, keeping the order of both, since the tests compare
    // by position. A line starting with "class " opens a class, and an indented line with a type
    // and a name adds a field to the class opened last. A file that cannot be opened gives an
    // empty result, not an error.
    ListedClasses ReadList()
    {
        std::ifstream in(MORVA_PACK_CLASS_LIST);
        ListedClasses classes;
        std::string line;
        while (std::getline(in, line))
        {
            // rfind with position 0 is a starts-with test. The 6 below is the length of "class ",
            // and only the first word after it is taken as the name.
            if (line.rfind("class ", 0) == 0)
            {
                std::istringstream words(line.substr(6));
                std::string name;
                words >> name;
                classes.push_back({ name, {} });
                continue;
            }
            std::istringstream words(line);
            std::string type, name;
            // The empty test has to come before line[0] is looked at. Extraction comes last and
            // also drops indented lines with fewer than two words.
            if (line.empty() || line[0] != ' ' || !(words >> type >> name))
                continue;
            // These first words mark other kinds of entries or remarks, not field types. A new
            // keyword in the list has to be added here, or it would be taken for a field type and
            // shift the comparison.
            if (type == "ctor" || type == "init" || type == "decl" || type == "reg" || type == "dump" || type[0] == '#')
                continue;
            // Needs a class to be open already: calling back() on an empty vector is undefined, so
            // no field line may come before the first class line.
            classes.back().second.push_back({ type, name });
        }
        return classes;
    }

    // The registry's name of a listed type.
    std::string RegistryName(const QuoraxClass* k)
    {
        // Appends the first generic argument in brackets, recursively, so a list of strings
        // becomes System.Collections.Generic.List`1[System.String], the same form ExpectedName
        // builds. Only one argument is written, which is enough for List.
        char name[256];
        QuoraxClassGetFullName(k, name, sizeof(name));
        if ((k->flags & kQuoraxClassGenericInstance) != 0)
            return std::string(name) + "[" + RegistryName(k->genericArguments[0]) + "]";
        return name;
    }

    // Translates from the outside in. "List<int32>" has 11 characters, so substr(5, 5) leaves
    // "int32" and the result is System.Collections.Generic.List`1[System.Int32]. The "[]" ending
    // is tested first, so "List<int32>[]" is an array of lists, while "List<int32[]>" ends in ">"
    // and is a list of arrays. A name that fits no rule is a record class and is returned as it
    // is.
    std::string ExpectedName(const std::string& listed)
    {
        static const std::map<std::string, std::string> kPrimitive = {
            { "int32", "System.Int32" }, { "int64", "System.Int64" }, { "double", "System.Double" }, { "bool", "System.Boolean" },
            { "string", "System.String" }, { "DateTime", "System.DateTime" }, { "object", "System.Object" },
        };
        if (auto p = kPrimitive.find(listed); p != kPrimitive.end())
            return p->second;
        if (listed.size() > 2 && listed.substr(listed.size() - 2) == "[]")
            return ExpectedName(listed.substr(0, listed.size() - 2)) + "[]";
        if (listed.rfind("List<", 0) == 0)
            return "System.Collections.Generic.List`1[" + ExpectedName(listed.substr(5, listed.size() - 6)) + "]";
        return listed;
    }

    TEST_F(MessageRecordTest, EveryListedClassIsRegisteredWithItsFieldsInOrder)
    {
        const ListedClasses classes = ReadList();
        // Without this an unreadable or empty list would make the loop run zero times and the test
        // pass.
        ASSERT_GT(classes.size(), 100u);
        for (const auto& [name, fields] : classes)
        {
            SCOPED_TRACE(name);
            const QuoraxClass* k = PackClass(name);
            ASSERT_NE(k, nullptr);
            // The registry's count includes static fields, which the list does not have, so it may
            // be larger. The exact match is made after the loop, on the instance fields counted
            // there.
            ASSERT_EQ(QuoraxClassGetFieldCount(k) >= (int32_t)fields.size(), true);
            int32_t listed = 0;
            uint32_t lastOffset = 0;
            // i walks the registry and listed walks the list. Only instance fields advance listed,
            // so a static field in between does not shift the comparison.
            for (int32_t i = 0; i < QuoraxClassGetFieldCount(k); ++i)
            {
                const QuoraxField* f = QuoraxClassGetField(k, i);
                if ((QuoraxFieldGetFlags(f) & kQuoraxFieldStatic) != 0)
                    continue;
                // Stops before fields[listed] would be read past its end when the registry has
                // more instance fields than the list.
                ASSERT_LT(listed, (int32_t)fields.size());
                EXPECT_EQ(QuoraxFieldGetName(f), fields[listed].name);
                EXPECT_EQ(RegistryName(QuoraxClassFromType(QuoraxFieldGetType(f))), ExpectedName(fields[listed].type)) << fields[listed].name;
                // Offsets must rise strictly, so two fields swapped in the registration show up
                // even when they have the same type. The first offset is above zero because the
                // object's header comes before its fields.
                EXPECT_GT(QuoraxFieldGetOffset(f), lastOffset);
                lastOffset = QuoraxFieldGetOffset(f);
                ++listed;
            }
            EXPECT_EQ(listed, (int32_t)fields.size());
        }
    }

    TEST_F(MessageRecordTest, TheRegistryMakesEveryRecordWithItsParameterlessConstructor)
    {
        const ListedClasses classes = ReadList();
        // The array starts with one record per listed class, in list order, followed by
        // kFurtherObjects others. Inserting a class in the list without the registry shifts every
        // later index.
        Ref<Array<Ref<System::Object>>> records = MessageTypeRegistry::get_Records();
        ASSERT_EQ(records->get_Length(), (int32_t)classes.size() + MessageTypeRegistry::kFurtherObjects);
        for (size_t i = 0; i < classes.size(); ++i)
            EXPECT_EQ(records->at((int32_t)i)->QuoraxGetClass(), PackClass(classes[i].first)) << classes[i].first;
        // The order here is the order of the array's tail, directly after the listed classes.
        const QuoraxClass* further[] = { ClassOf<PackHead>(), ClassOf<MsgHead>(), ClassOf<PlayerInfo>(), ClassOf<JsonToken>(),
                                         ClassOf<GrowableList<Ref<System::Object>>>(), ClassOf<System::Object>() };
        for (int32_t i = 0; i < MessageTypeRegistry::kFurtherObjects; ++i)
            EXPECT_EQ(records->at((int32_t)classes.size() + i)->QuoraxGetClass(), further[i]) << i;
        // Every entry is an object of its own.
        std::set<const QuoraxObject*> distinct;
        // The set is keyed by object address, so one instance handed out under two indexes would
        // make it smaller than the array.
        for (int32_t i = 0; i < records->get_Length(); ++i)
        {
            ASSERT_NE(records->at(i).Get(), nullptr) << i;
            distinct.insert(records->at(i).GetObject());
        }
        EXPECT_EQ((int32_t)distinct.size(), records->get_Length());
        // The JSON mapping makes every listed record class by its type.
        for (size_t i = 0; i < classes.size(); ++i)
        {
            // An empty body sets no member, so this checks creation alone: the class must be known
            // to the mapping by its registry entry.
            QuoraxObject* made = packjson::Read(QUORAX_STR("{}"), PackClass(classes[i].first));
            ASSERT_NE(made, nullptr) << classes[i].first;
            EXPECT_EQ(made->QuoraxGetClass(), PackClass(classes[i].first)) << classes[i].first;
        }
        // Made by the constructor, not zeroed memory.
        for (int32_t i = 0; i < records->get_Length(); ++i)
        {
            // Place is the witness, because the constructor sets it to -1 while zeroed memory
            // would show 0. The cast gives null for records of other classes, and those pass.
            Ref<PlayerInfoBase> p = As<PlayerInfoBase>(records->at(i));
            EXPECT_TRUE(p.Get() == nullptr || p->Place == -1);
        }
    }

    TEST_F(MessageRecordTest, TheMemberNameHeaderFollowsTheRegistry)
    {
        const QuoraxClass* k = ClassOf<RoomInfo>();
        ASSERT_EQ(packnames::RoomInfo::kMemberCount, QuoraxClassGetFieldCount(k));
        // kMembers is indexed like the registry's fields, so a field inserted into RoomInfo has to
        // be added to the name header at the same position.
        for (int32_t i = 0; i < packnames::RoomInfo::kMemberCount; ++i)
            EXPECT_STREQ(packnames::RoomInfo::kMembers[i], QuoraxFieldGetName(QuoraxClassGetField(k, i)));
    }

    // [SECTION] Constructor defaults
    TEST_F(MessageRecordTest, ConstructorsSetTheListedDefaults)
    {
        Ref<PlayerInfoBase> player = New<PlayerInfoBase>();
        EXPECT_EQ(player->Place, -1);
        ASSERT_EQ(player->Slots->get_Length(), 6);
        ASSERT_EQ(player->Marks->get_Length(), 4);
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(player->Slots->at(i), -1);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(player->Marks->at(i), -1);
        ASSERT_NE(player->Extra.Get(), nullptr);
        EXPECT_EQ(player->Extra->Kind, 0);
        // The bounds are the code with each digit at its lowest, 1111, and at its highest, 2234.
        // The digits one by one are checked in LookCodesHaveTheirDigitsInRange.
        EXPECT_GE(player->LookCode, 1111);
        EXPECT_LE(player->LookCode, 2234);

        Ref<RoomInfo> room = New<RoomInfo>();
        EXPECT_FALSE(room->VoteOpen);
        ASSERT_NE(room->Rounds.Get(), nullptr);
        EXPECT_EQ(room->Rounds->get_Count(), 0);
        EXPECT_TRUE(room->IsNotBegun());
        // Unlike Rounds, Members is not created by the constructor, so CountMembers has to accept
        // a null array and give 0.
        EXPECT_EQ(room->Members.Get(), nullptr);
        EXPECT_EQ(room->CountMembers(), 0);

        Ref<ClubInfo> club = New<ClubInfo>();
        EXPECT_EQ(club->Tag, 1);
        ASSERT_NE(club->IdList.Get(), nullptr);
        ASSERT_NE(club->Entries.Get(), nullptr);
        ASSERT_NE(club->Extras.Get(), nullptr);
        // Counts cannot be negative, so a sum of 0 means that each of the three lists is empty.
        EXPECT_EQ(club->IdList->get_Count() + club->Entries->get_Count() + club->Extras->get_Count(), 0);

        EXPECT_EQ(New<ExpiringRecord>()->CachedDays, -1);
        EXPECT_EQ(New<RoundsUpdate>()->Rounds->get_Count(), 0);
        Ref<Req80006> wear = New<Req80006>();
        ASSERT_EQ(wear->slots->get_Length(), 4);
        EXPECT_EQ(New<PackRecordB>()->Int1, 1);
        EXPECT_EQ(New<PackRecordK>()->Int6, -1);
        EXPECT_EQ(New<NumberHolderRecord>()->get_Int1(), -1);
        EXPECT_EQ(New<ListHolderRecord>()->get_List1()->get_Count(), 0);
        EXPECT_FALSE(New<FlaggedPair>()->Flag);
        EXPECT_EQ(New<DownloadKey>()->Active, 0);

        Ref<Req70001> pair = New<Req70001>(Str("a"), Str("b"));
        EXPECT_EQ(Utf8(pair->Text1) + Utf8(pair->Text2), "ab");
        Ref<Req60008> coded = New<Req60008>(7, Str("x"));
        EXPECT_EQ(coded->Int1, 7);
        Ref<IdValuePair> idValue = New<IdValuePair>(3, 4);
        // Weighting the two values catches swapped arguments: 3 and 4 give 34, the other way round
        // 43. The joined texts above work alike, as "ab" would become "ba".
        EXPECT_EQ(idValue->Id * 10 + idValue->Value, 34);
        EXPECT_EQ(New<CodeNotice>(5, 6)->Code, 6);
    }

    TEST_F(MessageRecordTest, PlayerInfoCachesTheLevelOfItsExperience)
    {
        Ref<PlayerInfo> me = New<PlayerInfo>();
        EXPECT_EQ(me->Place, -1);  // the base's defaults ran
        EXPECT_EQ(me->GetLevel(), 1);
        // Negative experience must end at level 1 like zero, not run off the lower end of the
        // table.
        me->Experience = -5;
        EXPECT_EQ(me->GetLevel(), 1);
        // GetLevel has already stored a level for another experience, so this fails if the stored
        // level is returned without comparing levelExperience with the current value.
        me->Experience = 1;
        EXPECT_EQ(me->GetLevel(), LevelTable::GetLevel(1));
        // Landing exactly on a threshold counts as having reached it: the entry at index 20 gives
        // level 21.
        me->Experience = LevelTable::get_Thresholds()->at(20);
        EXPECT_EQ(me->GetLevel(), 21);
        EXPECT_EQ(me->levelExperience, me->Experience);
    }

    TEST_F(MessageRecordTest, PlayerInfoJoinsItsExtraValues)
    {
        Ref<PlayerInfo> me = New<PlayerInfo>();
        EXPECT_EQ(Utf8(me->GetExtraValuesText()), "-1/-1/-1/-1");  // nothing worn
        me->Marks->at(0) = 12;
        me->Marks->at(3) = 7;
        EXPECT_EQ(Utf8(me->GetExtraValuesText()), "12/-1/-1/7");
    }

    // [SECTION] JSON
    // Every public field set to a value other than its default, by its type.
    void Fill(const Ref<System::Object>& record, int depth);

    // Chooses a value by the type's registry name and writes it straight to the given address, so
    // one routine serves fields, array elements and list items. Records go back through Fill, and
    // depth counts the nesting. The seed varies the values, so that neighbouring members of one
    // type differ and a mix-up shows in the text.
    void FillValue(const QuoraxClass* type, void* address, int32_t seed, int depth)
    {
        const std::string name = RegistryName(type);
        // Copies exactly sizeof(v) bytes, so each branch has to pass a value of the field's own
        // width. The casts and GetObject() below matter: a wider value would overwrite the next
        // field.
        auto store = [&](auto v) { memcpy(address, &v, sizeof(v)); };
        // Even seeds give 100 + seed and odd ones -1 - seed, so 2 becomes 102 and 1 becomes -2.
        // Seeds start at 1, so the result is never 0, which the writer would leave out, nor the -1
        // some constructors set.
        if (name == "System.Int32")
            store((int32_t)(seed % 2 == 0 ? 100 + seed : -1 - seed));
        else if (name == "System.Int64")
            store((int64_t)((1ll << 40) + seed));
        else if (name == "System.Double")
            store(0.1 + seed);
        else if (name == "System.Boolean")
            store(true);
        else if (name == "System.String")
            store(Str(("text " + std::to_string(seed)).c_str()).GetObject());
        else if (name == "System.DateTime")
            store(System::DateTime(2021, 2, 3, 4, 5, 6, System::DateTimeKind::Utc).AddTicks(seed));
        else if (name == "System.Object")
            store(seed % 2 == 0 ? Box((int32_t)seed).GetObject() : Str("boxed").GetObject());
        else if ((type->flags & kQuoraxClassArray) != 0)
        {
            // Elements begin 32 bytes into the array object and follow one another at the element
            // type's value size. This arithmetic depends on the runtime's array layout and has to
            // change with it.
            QuoraxArray* array = QuoraxArrayNew(type->elementClass, 2);
            for (int32_t i = 0; i < 2; ++i)
                FillValue(type->elementClass, reinterpret_cast<char*>(array) + 32 + i * QuoraxClassGetValueSize(type->elementClass), seed + i, depth + 1);
            store(static_cast<QuoraxObject*>(array));
        }
        else if (type->genericDefinition != nullptr)  // List<T>
        {
            // Builds a List<T> without knowing T at compile time. The default constructor runs
            // first, then the backing array is written at offset 16 and the count at offset 24.
            // The count must match the items really filled, as the writer sees the list through
            // it.
            QuoraxObject* list = QuoraxObjectNew(type);
            QuoraxObjectRunDefaultConstructor(list);
            const QuoraxClass* element = type->genericArguments[0];
            QuoraxArray* items = QuoraxArrayNew(element, 2);
            for (int32_t i = 0; i < 2; ++i)
                FillValue(element, reinterpret_cast<char*>(items) + 32 + i * QuoraxClassGetValueSize(element), seed + i, depth + 1);
            memcpy(reinterpret_cast<char*>(list) + 16, &items, sizeof(items));
            const int32_t two = 2;
            memcpy(reinterpret_cast<char*>(list) + 24, &two, sizeof(two));
            store(list);
        }
        else if (depth < 3)
        {
            // Nesting stops at depth 3. Below that a record reference keeps the value it had, null
            // in a new array, so record types that contain each other cannot recurse without end.
            QuoraxObject* record = QuoraxObjectNew(type);
            QuoraxObjectRunDefaultConstructor(record);
            Fill(Ref<System::Object>(record), depth + 1);
            store(record);
        }
    }

    void Fill(const Ref<System::Object>& record, int depth)
    {
        // Puts each parent in front, which gives the base class first and the record's own class
        // last. System.Object ends the walk and is not part of the chain.
        std::vector<const QuoraxClass*> chain;
        for (const QuoraxClass* k = record->QuoraxGetClass(); k != ClassOf<System::Object>(); k = k->parent)
            chain.insert(chain.begin(), k);
        int32_t seed = 1;
        // The seed rises in the loop header, so a skipped static field uses one up too. It runs on
        // across the classes of the chain, so a derived field does not repeat the seed of a base
        // field.
        for (const QuoraxClass* k : chain)
            for (int32_t i = 0; i < QuoraxClassGetFieldCount(k); ++i, ++seed)
            {
                const QuoraxField* f = QuoraxClassGetField(k, i);
                if ((QuoraxFieldGetFlags(f) & kQuoraxFieldStatic) != 0)
                    continue;
                // The offset counts from the start of the object, header included, so it is added
                // to the object's own address.
                FillValue(QuoraxClassFromType(QuoraxFieldGetType(f)), reinterpret_cast<char*>(record.GetObject()) + QuoraxFieldGetOffset(f), seed,
                          depth);
            }
    }

    TEST_F(MessageRecordTest, EveryRecordFilledWithOtherValuesRoundTripsMemberForMember)
    {
        for (const auto& [name, fields] : ReadList())
        {
            SCOPED_TRACE(name);
            const QuoraxClass* k = PackClass(name);
            Ref<System::Object> record(QuoraxObjectNew(k));
            QuoraxObjectRunDefaultConstructor(record.GetObject());
            Fill(record, 0);
            const std::string json = Json(record);
            // Without this a member missing from the writer would go unnoticed: it would be absent
            // from both texts, and they would still be equal.
            for (const ListedField& f : fields)
                EXPECT_NE(json.find("\"" + f.name + "\":"), std::string::npos) << f.name;
            QuoraxObject* back = packjson::Read(Str(json.c_str()), k);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->QuoraxGetClass(), k);
            // Comparing the second text with the first covers nested arrays, lists and records
            // without a comparison written for each class.
            EXPECT_EQ(Json(Ref<System::Object>(back)), json);
        }
    }

    TEST_F(MessageRecordTest, ConstructorValuesOtherThanZeroAreWrittenAndZeroIsNot)
    {
        // The other members are null or zero and leave no trace in the text, so the body holds
        // just what was set.
        Ref<ReqG5020> query = New<ReqG5020>();
        query->Kind = 2;
        EXPECT_EQ(Json(query), "{\"Kind\":2}");
        Ref<Req80002> transfer = New<Req80002>();
        transfer->amount = -3;
        EXPECT_EQ(Json(transfer), "{\"amount\":-3}");
        // The writer leaves out zero, not "the constructor's value": a -1 set by the constructor
        // is written although nobody changed it. Likewise an empty list is not null and appears as
        // [].
        EXPECT_EQ(Json(New<PackRecordK>()), "{\"Int6\":-1}");
        EXPECT_EQ(Json(New<ClubInfo>()), "{\"Tag\":1,\"IdList\":[],\"Entries\":[],\"Extras\":[]}");
        Ref<Req70030> newest = New<Req70030>();
        newest->Int1 = 4;
        newest->Long2 = -1;
        EXPECT_EQ(Json(newest), "{\"Int1\":4,\"Long2\":-1}");
        Ref<ReqG5020> back = Read<ReqG5020>("{\"Kind\":2}");
        ASSERT_NE(back.Get(), nullptr);
        EXPECT_EQ(back->Room.Get(), nullptr);
    }

    TEST_F(MessageRecordTest, ReadingIgnoresUnknownMembersAndKeepsConstructorValues)
    {
        // The unknown value nests an array and an object, so the reader has to pass over the whole
        // of it to go on with the body. Place, Slots and Extra are absent here and keep what the
        // constructor gave them.
        Ref<PlayerInfoBase> p = Read<PlayerInfoBase>("{\"UserId\":5,\"Unknown\":[1,{\"a\":2}],\"Nickname\":\"n\"}");
        ASSERT_NE(p.Get(), nullptr);
        EXPECT_EQ(p->UserId, 5);
        EXPECT_EQ(p->Place, -1);
        ASSERT_EQ(p->Slots->get_Length(), 6);
        EXPECT_EQ(p->Slots->at(5), -1);
        ASSERT_NE(p->Extra.Get(), nullptr);
        // An explicit null does replace the constructor's value: Rounds starts as an empty list
        // and ends as null. Only an absent member keeps its default.
        Ref<RoomInfo> nulled = Read<RoomInfo>("{\"Rounds\":null,\"Rules\":null}");
        ASSERT_NE(nulled.Get(), nullptr);
        EXPECT_EQ(nulled->Rounds.Get(), nullptr);
    }

    struct BadBody
    {
        const char* json;
    };
    // Each body becomes a test of its own on the common fixture, so one that is wrongly accepted
    // does not hide the others.
    class BadBodyTest : public MessageRecordTest, public ::testing::WithParamInterface<BadBody> {};

    TEST_P(BadBodyTest, GivesNull) { EXPECT_EQ(Read<RoomInfo>(GetParam().json).Get(), nullptr) << GetParam().json; }
    // One wrong member refuses the whole body; no half-filled room is returned. 4294967296 is 2 to
    // the 32nd and would turn into 0 if cut to an int, February has no 30th day, and the number 1
    // is not taken as a boolean. The last body breaks off before its value.
    INSTANTIATE_TEST_SUITE_P(Bodies, BadBodyTest,
                             ::testing::Values(BadBody{ "{\"State\":\"1\"}" }, BadBody{ "{\"State\":1.5}" }, BadBody{ "{\"State\":4294967296}" },
                                               BadBody{ "{\"StartTime\":\"yesterday\"}" }, BadBody{ "{\"StartTime\":\"2020-02-30T00:00:00\"}" },
                                               BadBody{ "{\"StartTime\":5}" }, BadBody{ "{\"Rounds\":{}}" }, BadBody{ "{\"VoteOpen\":1}" },
                                               BadBody{ "{\"Members\":[1]}" }, BadBody{ "not json" }, BadBody{ "{\"RoomKey\":" }));

    TEST_F(MessageRecordTest, ObjectMembersCarryBoxesTextsAndTokenTrees)
    {
        // Members of type object take their form from the JSON: a number becomes a box, a string
        // becomes a System::String, and an object becomes a JsonToken tree. 8589934592 is 2 to the
        // 33rd, so the tree must keep numbers beyond the int range.
        Ref<PackRecordE> e = Read<PackRecordE>("{\"Ref1\":7,\"Ref2\":\"t\",\"Ref3\":{\"a\":[1,true,null,2.5,8589934592]}}");
        ASSERT_NE(e.Get(), nullptr);
        EXPECT_EQ(Unbox<int32_t>(e->Ref1), 7);
        EXPECT_EQ(Utf8(Cast<System::String>(e->Ref2)), "t");
        ASSERT_NE(As<JsonToken>(e->Ref3).Get(), nullptr);
        EXPECT_EQ(Json(e), "{\"Ref1\":7,\"Ref2\":\"t\",\"Ref3\":{\"a\":[1,true,null,2.5,8589934592]}}");
        Ref<ReqG5011> create = New<ReqG5011>();
        // Location is declared as an object, hence the cast to reach Kind. The writer goes by the
        // record's actual class and writes its members as usual.
        create->Location = New<LocationInfo>();
        Cast<LocationInfo>(create->Location)->Kind = 2;
        EXPECT_EQ(Json(create), "{\"Location\":{\"Kind\":2}}");
        Ref<System::Object> flag = Box(true);
        e->Ref1 = flag;
        EXPECT_NE(Json(e).find("\"Ref1\":true"), std::string::npos);
    }

    // A number reads as the double the C library makes of the same text, so a double written
    // with its round-trip text reads back bit for bit (a fast, inexact parse drifted by an
    // ulp at each pass through a server).
    TEST_F(MessageRecordTest, NumbersReadAsTheirExactDoubles)
    {
        // Picked at the edges: the smallest normal double, the largest double and the smallest
        // subnormal, along with 1.0000000000000002, the next double after 1. 3e-324 rounds up to
        // the smallest subnormal, and 0.1e309 is in range although its exponent alone is not.
        const char* const texts[] = {"8.888888888888889E+103", "2.2250738585072014E-308", "1.7976931348623157E+308",
                                     "0.30000000000000004", "1.0000000000000002", "4.9406564584124654E-324",
                                     "123456789012345678901234567890",
                                     // The ends of the range, rounded by the C library.
                                     "3e-324", "1.7976931348623158e308", "0.1e309", "-2.4703282292062328e-324"};
        for (const char* text : texts)
        {
            Ref<PackRecordE> e = Read<PackRecordE>(std::string("{\"Ref1\":") + text + "}");
            ASSERT_NE(e.Get(), nullptr) << text;
            const double expected = strtod(text, nullptr);
            const double read = Unbox<double>(e->Ref1);
            // Compares bytes, since == would accept 0 for -0, and strtod is the reference for the
            // rounding.
            EXPECT_EQ(memcmp(&read, &expected, sizeof(double)), 0) << text << ": " << read << " for " << expected;
            // And its own text reads back to the same bits.
            Ref<PackRecordE> again = Read<PackRecordE>(Json(e));
            ASSERT_NE(again.Get(), nullptr) << Json(e);
            const double back = Unbox<double>(again->Ref1);
            EXPECT_EQ(memcmp(&back, &expected, sizeof(double)), 0) << Json(e);
        }
        // Zero digits under any exponent, and values below the smallest double, are zero of
        // their sign (written back as integers, so only the read is compared).
        const std::string tiny = "0." + std::string(400, '0') + "1e10";
        // 2e-324 is less than half the smallest subnormal, about 4.94e-324, so it rounds to zero.
        // The negative texts must give -0, which only the byte comparison below can tell from 0.
        for (const char* text : { "0e308", "-0e308", "0.000E+309", "0e-400", "-0.0e300", "0e22", "0E0", "2e-324", "-2e-324",
                                  "1e-400", "0.0000001e-317", tiny.c_str() })
        {
            Ref<PackRecordE> e = Read<PackRecordE>(std::string("{\"Ref1\":") + text + "}");
            ASSERT_NE(e.Get(), nullptr) << text;
            const double expected = strtod(text, nullptr);
            const double read = Unbox<double>(e->Ref1);
            EXPECT_EQ(memcmp(&read, &expected, sizeof(double)), 0) << text << ": " << read << " for " << expected;
        }
        // Past the largest double a number is refused, as 1e309 is.
        const std::string huge = "1" + std::string(400, '0') + "e-10";
        for (const char* text : { "1e309", "1.8e308", "9e308", "-12.5e308", "900719529470.1e308", huge.c_str() })
            EXPECT_EQ(Read<PackRecordE>(std::string("{\"Ref1\":") + text + "}").Get(), nullptr) << text;
        // The same text inside a string stays the text.
        Ref<PackRecordE> text = Read<PackRecordE>("{\"Ref1\":\"0e308 \\\" -0e400\"}");
        ASSERT_NE(text.Get(), nullptr);
        EXPECT_EQ("0e308 \" -0e400", Utf8(As<System::String>(text->Ref1)));
    }

    // An object member boxes an integer as the smallest of int, long and double that holds it.
    TEST_F(MessageRecordTest, IntegersBoxAsTheSmallestTypeThatHoldsThem)
    {
        struct Case
        {
            const char* text;
            // Selects the type to unbox below, so the kind of box is checked along with its value.
            int kind;  // 0 int, 1 long, 2 double
            double value;
        };
        // Each limit is paired with its neighbour: 2147483647 still fits an int and 2147483648
        // needs a long; 9223372036854775807 fits a long and one more needs a double. 4294967296
        // has 32 zero low bits, so a reader that looked only at those would see 0.
        const Case cases[] = { { "0", 0, 0 },
                               { "-0", 0, 0 },
                               { "2147483647", 0, 2147483647.0 },
                               { "-2147483648", 0, -2147483648.0 },
                               { "2147483648", 1, 2147483648.0 },
                               { "-2147483649", 1, -2147483649.0 },
                               { "4294967296", 1, 4294967296.0 },
                               { "9223372036854775807", 1, 9223372036854775807.0 },
                               { "-9223372036854775808", 1, -9223372036854775808.0 },
                               { "9223372036854775808", 2, 9223372036854775808.0 },
                               { "-9223372036854775809", 2, -9223372036854775809.0 },
                               { "18446744073709551616", 2, 18446744073709551616.0 } };
        for (const Case& c : cases)
        {
            Ref<PackRecordE> e = Read<PackRecordE>(std::string("{\"Ref1\":") + c.text + "}");
            ASSERT_NE(e.Get(), nullptr) << c.text;
            // Longs are compared as text because a double has 53 bits of precision:
            // 9223372036854775807 stored in value has already been rounded to 9223372036854775808.
            // Ints are exact in a double, and so can be compared through it.
            if (c.kind == 0)
                EXPECT_EQ(Unbox<int32_t>(e->Ref1), (int32_t)c.value) << c.text;
            else if (c.kind == 1)
                EXPECT_EQ(std::to_string(Unbox<int64_t>(e->Ref1)), c.text) << c.text;
            else
                EXPECT_EQ(Unbox<double>(e->Ref1), c.value) << c.text;
        }
    }

    // [SECTION] Golden JSON, written by hand
    TEST_F(MessageRecordTest, ARoomWritesTheKnownText)
    {
        Ref<RoomInfo> room = New<RoomInfo>();
        room->RoomKey = Str("k1");
        room->RoomNumber = Str("123456");
        room->Rules = New<RoomRule>();
        room->Rules->TotalRounds = 8;
        room->Rules->GameId = 46;
        room->Rules->Settings = Array<Ref<System::String>>::New(2);
        room->Rules->Settings->at(0) = Str("1");
        room->Rules->Settings->at(1) = Str("2");
        room->Rules->OptionText = Str("101");
        room->State = 1;
        room->OwnerId = 77;
        // Only the first of the two slots is filled. A null element is written as null to keep the
        // positions of the others, whereas a null member is left out.
        room->Members = Array<Ref<RoomMember>>::New(2);
        room->Members->at(0) = New<RoomMember>();
        room->Members->at(0)->UserId = 77;
        room->Members->at(0)->Name = Str("Ann");
        room->MemberSeats = Array<int32_t>::New(2);
        // The untouched first element is 0 and is still written, giving [0,3]: zeros are dropped
        // as members, not as array elements.
        room->MemberSeats->at(1) = 3;
        for (int32_t n = 1; n <= 2; ++n)
        {
            Ref<RoundRecord> round = New<RoundRecord>();
            round->RoundNumber = n;
            round->Scores = Array<int32_t>::New(2);
            round->Scores->at(0) = 10 * n;
            round->Scores->at(1) = -10 * n;
            room->Rounds->Add(round);
        }
        // A tick is 100 nanoseconds, so 1234567 ticks become the fraction .1234567, and the Utc
        // kind adds the Z. EndTime has no kind, so it gets no suffix, but its seven fraction
        // digits are written even when they are zero.
        room->StartTime = System::DateTime(2024, 5, 6, 7, 8, 9, System::DateTimeKind::Utc).AddTicks(1234567);
        room->EndTime = System::DateTime(2024, 5, 6, 9, 0, 0);
        const char* golden =
            "{\"RoomKey\":\"k1\",\"RoomNumber\":\"123456\","
            "\"Rules\":{\"TotalRounds\":8,\"GameId\":46,\"Settings\":[\"1\",\"2\"],\"OptionText\":\"101\"},"
            "\"State\":1,\"OwnerId\":77,\"Members\":[{\"UserId\":77,\"Name\":\"Ann\"},null],\"MemberSeats\":[0,3],"
            "\"Rounds\":[{\"RoundNumber\":1,\"Scores\":[10,-10]},{\"RoundNumber\":2,\"Scores\":[20,-20]}],"
            "\"StartTime\":\"2024-05-06T07:08:09.1234567Z\",\"EndTime\":\"2024-05-06T09:00:00.0000000\"}";
        EXPECT_EQ(Json(room), golden);
        // Reads the fixed text, not the writer's output, so the reader is checked on its own.
        // Writing the result again must give the same text, null slot and time kinds included.
        Ref<RoomInfo> back = Read<RoomInfo>(golden);
        ASSERT_NE(back.Get(), nullptr);
        EXPECT_EQ(back->StartTime.get_Kind(), System::DateTimeKind::Utc);
        EXPECT_EQ(back->StartTime.get_Ticks(), room->StartTime.get_Ticks());
        EXPECT_EQ(back->EndTime.get_Kind(), System::DateTimeKind::Unspecified);
        EXPECT_EQ(back->Members->at(1).Get(), nullptr);
        EXPECT_EQ(back->CountMembers(), 1);
        EXPECT_EQ(back->Rounds->get_Item(1)->Scores->at(1), -20);
        EXPECT_EQ(Json(back), golden);
    }

    TEST_F(MessageRecordTest, PlayerAndEntryRequestsWriteTheKnownText)
    {
        Ref<PlayerInfoBase> p = New<PlayerInfoBase>();
        // The constructor draws LookCode at random, so it has to be cleared for a fixed text.
        // Place is set to 0 for the same effect, as its -1 would be written.
        p->LookCode = 0;
        p->Place = 0;
        p->UserId = 9;
        // Five billion is beyond the int range, so the text also shows that Coins is written as a
        // 64-bit number.
        p->Coins = 5000000000ll;
        p->Slots->at(0) = 2;
        p->Extra = nullptr;
        EXPECT_EQ(Json(p), "{\"UserId\":9,\"Coins\":5000000000,\"Slots\":[2,-1,-1,-1,-1,-1],\"Marks\":[-1,-1,-1,-1]}");

        Ref<LocationInfo> where = New<LocationInfo>();
        where->Kind = 2;
        where->X = 0.1;
        where->Y = -1.0;
        where->DeviceId = Str("");
        Ref<ReqG5013> enter = New<ReqG5013>();
        enter->Text1 = Str("654321");
        // An empty text differs from a null one: it is written as "", while a null text would be
        // left out.
        enter->Text2 = Str("");
        enter->LocationInfo = where;
        EXPECT_EQ(Json(enter), "{\"Text1\":\"654321\",\"Text2\":\"\",\"LocationInfo\":{\"Kind\":2,\"X\":0.1,\"Y\":-1,\"DeviceId\":\"\"}}");

        Ref<ReqG5011> create = New<ReqG5011>();
        create->Location = where;
        create->Room = New<RoomInfo>();
        create->Room->Rules = New<RoomRule>();
        create->Room->Rules->RuleKey = Str("r");
        // The constructor makes an empty list that would appear as "Rounds":[], so it is removed
        // to keep the body down to the rules.
        create->Room->Rounds = nullptr;
        EXPECT_EQ(Json(create), "{\"Location\":{\"Kind\":2,\"X\":0.1,\"Y\":-1,\"DeviceId\":\"\"},\"Room\":{\"Rules\":{\"RuleKey\":\"r\"}}}");
    }

    TEST_F(MessageRecordTest, ARoomFlagBodyIsTheBareBoolean)
    {
        // A value on its own is always written, false and null included. As a member of a record
        // false is left out, as VoteOpen is in the room text above.
        EXPECT_EQ(Json(Box(true)), "true");
        EXPECT_EQ(Json(Box(false)), "false");
        EXPECT_EQ(Json(Ref<System::Object>()), "null");
    }

    // [SECTION] Methods
    TEST_F(MessageRecordTest, LookCodesHaveTheirDigitsInRange)
    {
        // Counts how often each unit digit occurs. After 10000 draws all four must have appeared,
        // so a generator stuck on one value would fail although its digits are in range.
        std::map<int32_t, int> units;
        for (int i = 0; i < 10000; ++i)
        {
            Ref<PlayerInfoBase> p = New<PlayerInfoBase>();
            const int32_t c = p->LookCode;
            ASSERT_TRUE(c % 10 >= 1 && c % 10 <= 4) << c;
            ASSERT_TRUE(c / 10 % 10 >= 1 && c / 10 % 10 <= 3) << c;
            ASSERT_TRUE(c / 100 % 10 >= 1 && c / 100 % 10 <= 2) << c;
            ASSERT_TRUE(c / 1000 == 1 || c / 1000 == 2) << c;
            ++units[c % 10];
        }
        EXPECT_EQ(units.size(), 4u);
    }

    TEST_F(MessageRecordTest, LookCodeDigitsFollowTheDrawThresholds)
    {
        TestClock clock;  // the generator's seed comes from the clock
        // The cast keeps the low 32 bits of the ticks. The record below has to arrive at the same
        // seed, so it must be made while this test clock is in force.
        const int32_t seed = (int32_t)System::DateTime::get_UtcNow().get_Ticks();
        Ref<System::Random> draws = New<System::Random>(seed);
        // The draws have to stay in this order, units, tens, hundreds, thousands, because each
        // takes the next number of the sequence. Declarators in one declaration are evaluated from
        // left to right, so the order is fixed.
        const int32_t u = draws->Next(100), t = draws->Next(100), h = draws->Next(2), k = draws->Next(100);
        // Draws of 40, 85, 0 and 90, for example, give 3 + 20 + 100 + 2000 = 2123. The comparisons
        // are strict, so a unit draw of 18 already belongs to digit 2.
        const int32_t expected = (u < 18 ? 1 : u < 36 ? 2 : u < 68 ? 3 : 4) + (t < 81 ? 10 : t < 91 ? 20 : 30) + (h + 1) * 100 + (k < 80 ? 1000 : 2000);
        EXPECT_EQ(New<PlayerInfoBase>()->LookCode, expected);
    }

    TEST_F(MessageRecordTest, SetExtraCopiesAllButThreeTexts)
    {
        Ref<PlayerInfoBase> p = New<PlayerInfoBase>();
        Ref<LocationInfo> before = p->Extra;
        // A null source changes nothing: the record made by the constructor stays in place and
        // stays empty.
        p->SetExtra(nullptr);
        EXPECT_EQ(p->Extra.Get(), before.Get());
        EXPECT_EQ(Json(p->Extra), "{}");
        Ref<LocationInfo> s = New<LocationInfo>();
        s->Kind = 1; s->ValueA = 2; s->ValueB = 3; s->X = 4.5; s->Y = 5.5;
        s->TextA = Str("a"); s->TextB = Str("b"); s->DeviceId = Str("c"); s->TextD = Str("d");
        s->TextE = Str("e"); s->TextF = Str("f"); s->TextG = Str("g"); s->TextH = Str("h");
        p->SetExtra(s);
        // The values are copied into the existing record, so whoever holds a reference to Extra
        // sees them. TextE, TextF and TextG are the three that do not appear in the text below.
        EXPECT_EQ(p->Extra.Get(), before.Get());
        EXPECT_EQ(Json(p->Extra), "{\"Kind\":1,\"ValueA\":2,\"ValueB\":3,\"X\":4.5,\"Y\":5.5,\"TextA\":\"a\",\"TextB\":\"b\",\"DeviceId\":\"c\","
                                  "\"TextD\":\"d\",\"TextH\":\"h\"}");
    }

    TEST_F(MessageRecordTest, StateAndKindNames)
    {
        Ref<PlayerInfoBase> p = New<PlayerInfoBase>();
        p->State = 100;
        const std::string online = Utf8(p->GetStateName());
        p->State = 110;
        EXPECT_NE(Utf8(p->GetStateName()), online);
        p->State = 0;
        EXPECT_NE(Utf8(p->GetStateName()), online);
        p->State = 101;
        const std::string other = Utf8(p->GetStateName());
        // A state without a name of its own ends in its number. The names are compared with each
        // other and not with fixed words, so their wording can change without touching this test.
        EXPECT_EQ(other.substr(other.size() - 3), "101");
        p->State = 102;
        // 101 and 102 share everything before the number, which shows that both take the same
        // fallback.
        EXPECT_EQ(Utf8(p->GetStateName()).substr(0, other.size() - 3), other.substr(0, other.size() - 3));
        std::set<std::string> kinds;
        // The record's own Kind is the loop counter, so each pass asks for the name of the current
        // value. The set of 5 shows that 0 to 4 have different names; 9 falls back to a name
        // ending in the number.
        for (p->Kind = 0; p->Kind < 5; ++p->Kind)
            kinds.insert(Utf8(p->GetKindName()));
        EXPECT_EQ(kinds.size(), 5u);
        p->Kind = 9;
        EXPECT_EQ(Utf8(p->GetKindName()).back(), '9');
    }

    TEST_F(MessageRecordTest, PairsAndKeysCompareByValue)
    {
        auto pair = [](int32_t a, int32_t b, bool flag) {
            Ref<FlaggedPair> p = New<FlaggedPair>();
            p->A = a;
            p->B = b;
            p->Flag = flag;
            return p;
        };
        EXPECT_TRUE(pair(1, 2, false)->Equals(pair(1, 2, false)));
        EXPECT_FALSE(pair(1, 2, false)->Equals(pair(1, 2, true)));
        EXPECT_FALSE(pair(1, 2, false)->Equals(pair(2, 1, false)));
        EXPECT_FALSE(pair(1, 2, false)->Equals(nullptr));
        // The same two numbers in another class are not equal, so Equals has to check the type
        // before it compares fields.
        EXPECT_FALSE(pair(1, 2, false)->Equals(New<IdValuePair>(1, 2)));
        // Equal pairs must share a hash code, or a hashed collection would not find one by the
        // other.
        EXPECT_EQ(pair(1, 2, true)->GetHashCode(), pair(1, 2, true)->GetHashCode());
        auto key = [](int32_t k, const char* name, int32_t active, int32_t number) {
            Ref<DownloadKey> d = New<DownloadKey>();
            d->Key = k;
            d->Name = name != nullptr ? Str(name) : Ref<System::String>();
            d->Active = active;
            d->Number = number;
            return d;
        };
        // Active takes no part in the comparison: keys that differ only there are equal. Key, Name
        // and Number are the parts that are compared.
        EXPECT_TRUE(key(1, "a", 0, 3)->Equals(key(1, "a", 1, 3)));
        EXPECT_FALSE(key(1, "a", 0, 3)->Equals(key(1, "b", 0, 3)));
        EXPECT_FALSE(key(1, "a", 0, 3)->Equals(key(1, "a", 0, 4)));
        // A null name equals only another null name, so Equals must not call through the name
        // without checking it.
        EXPECT_FALSE(key(1, "a", 0, 3)->Equals(key(1, nullptr, 0, 3)));
        EXPECT_TRUE(key(1, nullptr, 0, 3)->Equals(key(1, nullptr, 1, 3)));
        EXPECT_FALSE(key(1, "a", 0, 3)->Equals(nullptr));
        EXPECT_FALSE(key(1, "a", 0, 3)->Equals(pair(1, 3, false)));
    }

    TEST_F(MessageRecordTest, RemainingDaysCountFromTheStartDateAndAreKept)
    {
        // The clock is replaced before now is taken, so the start dates and GetRemainingDays are
        // measured against the same test time.
        TestClock clock;
        const System::DateTime now = System::DateTime::get_Now();
        Ref<ExpiringRecord> old = New<ExpiringRecord>();
        // The count runs down from 30: ten days back leaves 20, as checked below, and 31 days back
        // gives 0, not -1.
        old->StartDate = now.AddDays(-31).ToString();
        EXPECT_EQ(old->GetRemainingDays(), 0);
        EXPECT_EQ(old->CachedDays, 0);
        // Today's date would give a positive count, so the 0 that follows can only be the stored
        // one. Once CachedDays is set, changing StartDate has no effect.
        old->StartDate = now.ToString();
        EXPECT_EQ(old->GetRemainingDays(), 0);
        Ref<ExpiringRecord> recent = New<ExpiringRecord>();
        recent->StartDate = now.AddDays(-10).ToString(QUORAX_STR("o"));
        EXPECT_EQ(recent->GetRemainingDays(), 20);
        Ref<ExpiringRecord> bad = New<ExpiringRecord>();
        bad->StartDate = Str("soon");
        // The exception leaves CachedDays at the constructor's -1, so a failed parse is not
        // remembered as a result.
        EXPECT_TRUE(Raises<System::FormatException>([&] { bad->GetRemainingDays(); }));
        EXPECT_EQ(bad->CachedDays, -1);
    }

    TEST_F(MessageRecordTest, RoomCountsItsMembersAndKnowsWhetherItBegan)
    {
        Ref<RoomInfo> room = New<RoomInfo>();
        // Two of four slots are filled, so the result of 2 shows that slots holding a member are
        // counted, not the array's length.
        room->Members = Array<Ref<RoomMember>>::New(4);
        room->Members->at(1) = New<RoomMember>();
        room->Members->at(3) = New<RoomMember>();
        EXPECT_EQ(room->CountMembers(), 2);
        room->CurrentRound = 1;
        EXPECT_FALSE(room->IsNotBegun());
        // CurrentRound goes back to 0 so that FinishedRounds alone decides. Either of them above
        // zero means that the room has begun.
        room->CurrentRound = 0;
        room->FinishedRounds = 2;
        EXPECT_FALSE(room->IsNotBegun());
    }

    // [SECTION] Dumps
    std::vector<std::string> Lines(const std::string& text)
    {
        // getline gives no extra entry for a final line break, so "a\nb\n" and "a\nb" both count
        // as two lines.
        std::vector<std::string> lines;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }

    TEST_F(MessageRecordTest, RuleDumpFollowsItsOrder)
    {
        Ref<RoomRule> r = New<RoomRule>();
        r->RuleKey = Str("key");
        r->RuleValueB = 2;
        r->RuleValueC = 3;
        r->RuleValueD = 4;
        r->RuleValueE = 5;
        r->OptionText = Str("opt");
        const std::vector<std::string> lines = Lines(Utf8(r->ToString()));
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_NE(lines[0].find("key"), std::string::npos);
        EXPECT_NE(lines[5].find('2'), std::string::npos);
        EXPECT_NE(lines[6].find('4'), std::string::npos);
        EXPECT_NE(lines[7].find('3'), std::string::npos);
        EXPECT_NE(lines[8].find('5'), std::string::npos);
        EXPECT_NE(lines[9].find("opt"), std::string::npos);
    }

    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa". The part must not be empty.
    size_t Occurrences(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    TEST_F(MessageRecordTest, DumpsOfListsAndEnumerations)
    {
        Ref<PackRecordS> s = New<PackRecordS>();
        // Both arrays are null here, so the dump has to cope with that and print no pair at all.
        const std::string without = Utf8(s->ToString());
        EXPECT_EQ(Occurrences(without, "Key"), 0u);
        s->Keys = Array<Ref<System::String>>::New(3);
        s->Values = Array<Ref<System::String>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            s->Keys->at(i) = Str(("k" + std::to_string(i)).c_str());
            s->Values->at(i) = Str(("v" + std::to_string(i)).c_str());
        }
        const std::string with = Utf8(s->ToString());
        EXPECT_EQ(Occurrences(with, "Key"), 3u);
        // k1, v1, k2 in this order means that the arrays are printed pair by pair, not one after
        // the other.
        EXPECT_LT(with.find("k1"), with.find("v1"));
        EXPECT_LT(with.find("v1"), with.find("k2"));

        Ref<ClubInfo> club = New<ClubInfo>();
        const std::string empty = Utf8(club->ToString());
        EXPECT_NE(empty.find("Entries"), std::string::npos);
        // Each entry is printed with a "#", so counting that sign counts the entries. The heading
        // is printed even for an empty list.
        EXPECT_EQ(Occurrences(empty, "#"), 0u);
        club->Entries->Add(New<IdValuePair>(8, 9));
        EXPECT_EQ(Occurrences(Utf8(club->ToString()), "#"), 1u);

        Ref<PackRecordA> a = New<PackRecordA>();
        // 1 is a value with a name and 5 is one without. The line at index 3 must be the same
        // label in both dumps, with something after it only for the known value.
        a->Int3 = 1;
        const std::string named = Lines(Utf8(a->ToString()))[3];
        a->Int3 = 5;
        const std::string unnamed = Lines(Utf8(a->ToString()))[3];
        EXPECT_GT(named.size(), unnamed.size());
        EXPECT_EQ(named.substr(0, unnamed.size()), unnamed);  // the label alone
    }

    TEST_F(MessageRecordTest, LocationDumpWithholdsPositionAndDevice)
    {
        Ref<LocationInfo> where = New<LocationInfo>();
        where->X = 31.2345;
        where->Y = 121.4567;
        where->DeviceId = Str("device-42");
        where->TextA = Str("city");
        const std::string dump = Utf8(where->ToString());
        // The line count stays at 13, so the withheld values do not take their lines out of the
        // dump. The city text shows that other fields are still printed.
        EXPECT_EQ(Lines(dump).size(), 13u);
        EXPECT_EQ(dump.find("31.2345"), std::string::npos);
        EXPECT_EQ(dump.find("121.4567"), std::string::npos);
        EXPECT_EQ(dump.find("device-42"), std::string::npos);
        EXPECT_NE(dump.find("city"), std::string::npos);
        Ref<PlayerInfoBase> p = New<PlayerInfoBase>();
        // The player's dump is checked as well, so that the device does not come back by way of
        // Extra.
        p->Extra = where;
        EXPECT_EQ(Utf8(p->ToString()).find("device-42"), std::string::npos);
    }

    TEST_F(MessageRecordTest, RoomDumpListsRulesMembersAndRounds)
    {
        // Starts from JSON so that the null slot and the nested round arrive as they would in a
        // message. Both have to be printed without raising.
        Ref<RoomInfo> room = Read<RoomInfo>("{\"RoomNumber\":\"4711\",\"Rules\":{\"RuleKey\":\"rk\"},\"Members\":[{\"Name\":\"Bo\"},null],"
                                            "\"Rounds\":[{\"RoundNumber\":3,\"Scores\":[5],\"Seats\":[1]}]}");
        ASSERT_NE(room.Get(), nullptr);
        const std::string dump = Utf8(room->ToString());
        EXPECT_NE(dump.find("4711"), std::string::npos);
        EXPECT_NE(dump.find("rk"), std::string::npos);
        EXPECT_NE(dump.find("Bo"), std::string::npos);
        EXPECT_NE(dump.find("(none)"), std::string::npos);  // the empty slot
        EXPECT_NE(dump.find("RoundNumber: 3"), std::string::npos);
        EXPECT_NE(dump.find("\n#0 = RoundNumber: 3"), std::string::npos);  // a round starts its line
        // An array that was never set leaves no heading behind, in contrast to the empty Entries
        // list of a club.
        EXPECT_EQ(dump.find("MemberSeats"), std::string::npos);
        EXPECT_EQ(Utf8(Read<ServerText>("{\"Text\":\"hello\"}")->ToString()), "hello");
    }
}

}  // namespace message_record_tests
