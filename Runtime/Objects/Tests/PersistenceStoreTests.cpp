// The persistent manager's store: paths, instance IDs and reserved ranges, reference
// conversion, forgetting objects, streams opened and closed, load errors, remaps, the
// built-in resource files and the refusal of unsafe externals.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Objects/Persistence/BuiltinResourceFiles.h"
#include "Runtime/Objects/Serialize/SerializedFile.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/PersistenceTestSupport.h"

namespace persistence_store_tests
{

using persistencetest::Capture;
using persistencetest::PersistenceTest;

// [SECTION] Instance-ID map
TEST(InstanceIDMap, KeysArePairedInOrderOfFirstUseAndNeverTwice)
{
    // A fresh map hands out positive even IDs: 2, then 4, then 6. The exact values below depend on
    // that step and on the order of first use.
    InstanceIDMap map;
    EXPECT_EQ(2, map.KeyToInstanceID({0, 7}));
    EXPECT_EQ(4, map.KeyToInstanceID({3, 1}));
    EXPECT_EQ(2, map.KeyToInstanceID({0, 7}));
    // The refused key takes no ID and adds no entry, which is why the size stays 2 and the highest
    // ID stays 4.
    EXPECT_EQ(0, map.KeyToInstanceID({-1, 7})) << "file index -1 names nothing";
    EXPECT_EQ(2u, map.Size());
    EXPECT_EQ(4, map.GetHighestID());

    SerializedObjectKey key;
    ASSERT_TRUE(map.InstanceIDToKey(4, key));
    EXPECT_EQ(3, key.serializedFileIndex);
    EXPECT_EQ(1, key.localID);
    // A failed lookup overwrites the caller's key with {-1, 0}; the {3, 1} left by the previous
    // lookup must not survive it.
    EXPECT_FALSE(map.InstanceIDToKey(6, key));
    EXPECT_EQ(-1, key.serializedFileIndex);
    EXPECT_EQ(0, key.localID);

    map.RemoveInstanceID(2);
    // Removal does not lower the highest ID. The next one is 4 + 2 = 6, so ID 2, which somebody
    // may still hold, does not come back for this key.
    EXPECT_EQ(6, map.KeyToInstanceID({0, 7})) << "a forgotten key gets a new ID";
}

// Any 64-bit local ID pairs, the extremes included, and a file lists its pairings in key
// order whatever the order they were made or forgotten in.
TEST(InstanceIDMap, AnyLocalIDPairsAndFilesListInKeyOrder)
{
    InstanceIDMap map;
    // Deliberately unsorted, so that the order of pairing (INT64_MAX first) differs from key order
    // (INT64_MIN first).
    const int64_t localIDs[] = {INT64_MAX, 4096, INT64_MIN, -1, 0, INT64_MIN + 1, 8192, 1, INT64_MIN + 2, 1 << 20};
    std::vector<std::pair<int64_t, InstanceID>> expected;
    for (int64_t localID : localIDs)
    {
        const InstanceID id = map.KeyToInstanceID({2, localID});
        EXPECT_EQ(id, map.KeyToInstanceID({2, localID})) << localID;
        SerializedObjectKey key;
        ASSERT_TRUE(map.InstanceIDToKey(id, key)) << localID;
        EXPECT_EQ(2, key.serializedFileIndex);
        EXPECT_EQ(localID, key.localID);
        expected.push_back({localID, id});
    }
    // One pairing in another file brings the total to 10 + 1 = 11. It has to outlive the removal
    // of file 2 below.
    map.KeyToInstanceID({3, 5});
    EXPECT_EQ(11u, map.Size());

    // Forget one ordinary and one extreme local ID.
    map.RemoveInstanceID(map.KeyToInstanceID({2, 4096}));
    // The key is already paired, so the inner call only looks its ID up. After the two removals 11
    // - 2 = 9 pairings are left, 8 of them in file 2.
    map.RemoveInstanceID(map.KeyToInstanceID({2, INT64_MIN}));
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const std::pair<int64_t, InstanceID>& p) { return p.first == 4096 || p.first == INT64_MIN; }),
                   expected.end());
    // Pairs sort by signed local ID: INT64_MIN + 1, INT64_MIN + 2, -1, 0, 1, 8192, 1 << 20,
    // INT64_MAX.
    std::sort(expected.begin(), expected.end());
    std::vector<std::pair<int64_t, InstanceID>> listed;
    map.ForEachOfFile(2, [&](const SerializedObjectKey& key, InstanceID id) {
        EXPECT_EQ(2, key.serializedFileIndex);
        listed.push_back({key.localID, id});
    });
    // Comparing whole vectors checks the order of the listing as well as its content.
    EXPECT_EQ(expected, listed);
    EXPECT_EQ(9u, map.Size());

    dynamic_array<InstanceID> removed(kMemDefault);
    // The removed IDs are reported in the same key order as the listing, so they can be compared
    // index by index with the sorted expectation.
    map.RemoveFile(2, &removed);
    ASSERT_EQ(expected.size(), removed.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i].second, removed[i]);
    EXPECT_EQ(1u, map.Size());
    map.ForEachOfFile(2, [](const SerializedObjectKey&, InstanceID) { ADD_FAILURE() << "the file was removed"; });
    const InstanceID again = map.KeyToInstanceID({2, INT64_MAX});
    // INT64_MAX sorts last but was paired first, so its old ID was 2.
    EXPECT_NE(expected.back().second, again) << "a removed file's keys pair anew";
}

TEST(InstanceIDMap, AReservedRangeIsArithmeticAndLeavesNoEntry)
{
    InstanceIDMap map;
    // IDs 10 to 30 stand for objects of file 5, two apart: the ID is 10 + 2 x local ID, so local
    // ID 3 gives 16. The reverse lookup computes (16 - 10) / 2 = 3.
    map.SetReservedRange(10, 30, 5);
    EXPECT_EQ(16, map.KeyToInstanceID({5, 3}));
    SerializedObjectKey key;
    ASSERT_TRUE(map.InstanceIDToKey(16, key));
    EXPECT_EQ(5, key.serializedFileIndex);
    EXPECT_EQ(3, key.localID);
    // Both conversions above were computed, and neither stored a pairing.
    EXPECT_EQ(0u, map.Size());
    // Only local IDs inside the range: others would land on IDs of other objects.
    EXPECT_EQ(0, map.KeyToInstanceID({5, 11}));
    // Local ID 11 would give 32, above the range, and -2 would give 6, below it. Both get 0 and do
    // not fall back to an ordinary pairing.
    EXPECT_EQ(0, map.KeyToInstanceID({5, -2}));
    EXPECT_EQ(2, map.KeyToInstanceID({4, 3})) << "other files pair as usual";

    map.ClearReservedRange();
    // With no entry stored, the range was all that gave ID 16 a meaning, so clearing it makes the
    // ID unknown.
    EXPECT_FALSE(map.InstanceIDToKey(16, key));
}

TEST(InstanceIDMap, RemoveFileDropsExactlyThatFile)
{
    InstanceIDMap map;
    // The IDs come out as 2, 4 and 6. Files 1 and 2 share local ID 5, so a removal that matched on
    // the local ID alone would take b too.
    const InstanceID a = map.KeyToInstanceID({1, 5});
    const InstanceID b = map.KeyToInstanceID({2, 5});
    const InstanceID c = map.KeyToInstanceID({1, -9});
    dynamic_array<InstanceID> removed(kMemDefault);
    map.RemoveFile(1, &removed);
    ASSERT_EQ(2u, removed.size());
    // c was paired last but comes first, because the order is by local ID and -9 sorts before 5.
    EXPECT_EQ(c, removed[0]);
    EXPECT_EQ(a, removed[1]);
    SerializedObjectKey key;
    EXPECT_FALSE(map.InstanceIDToKey(a, key));
    EXPECT_TRUE(map.InstanceIDToKey(b, key));
}

// [SECTION] Paths
TEST_F(PersistenceTest, PathsDifferingInCaseAreOneFileReportedAsFirstSpelt)
{
    PersistentManager& pm = Manager();
    const int32_t index = pm.IndexFromPath("Assets/Level.Assets", true);
    // The flag asks for an unknown path to be registered. This one is already known under another
    // case, so the same index comes back and the first spelling stays.
    EXPECT_EQ(index, pm.IndexFromPath("assets/level.assets", true));
    EXPECT_EQ(index, pm.IndexFromPath("ASSETS/LEVEL.ASSETS", false));
    EXPECT_STREQ("Assets/Level.Assets", pm.PathFromIndex(index).c_str());
    const core::string copy = pm.PathFromIndexCopy(index);
    EXPECT_STREQ("Assets/Level.Assets", copy.c_str());
    EXPECT_EQ(kMemString, copy.get_memory_label());
    // Without the flag an unknown path gives -1 and is not registered. The next line shows it:
    // registering the path then takes the very next index.
    EXPECT_EQ(-1, pm.IndexFromPath("unknown", false));
    EXPECT_EQ(index + 1, pm.IndexFromPath("unknown", true));
    // An index beyond the registered paths gives an empty path.
    EXPECT_TRUE(pm.PathFromIndex(index + 7).empty());
}

// [SECTION] Reference conversion
TEST_F(PersistenceTest, ReferencesConvertThroughTheReadingFilesExternals)
{
    SerializedFileWriter writer;
    const int a = writer.AddFile("a.assets");
    const int b = writer.AddFile("b.assets");
    PersistenceThing* target = Source<PersistenceThing>(2);
    PersistenceThing* referrer = Source<PersistenceThing>(1);
    // The link crosses from one file to the other, which makes b.assets the first external of
    // a.assets.
    referrer->m_Link = PPtr<Object>(target);
    ASSERT_TRUE(writer.AddObject(a, *referrer, 1));
    ASSERT_TRUE(writer.AddObject(b, *target, 7));
    WriteAndRemap(writer, a, "a.assets");
    WriteAndRemap(writer, b, "b.assets");

    PersistentManager& pm = Manager();
    // Opening a.assets is what registers its externals, so this must come before the lookups
    // below, which pass false and would not register b.assets themselves.
    ASSERT_NE(nullptr, pm.GetSerializedFile("a.assets"));
    const int32_t fileA = pm.IndexFromPath("a.assets", false);
    const int32_t fileB = pm.IndexFromPath("b.assets", false);
    ASSERT_GE(fileB, 0) << "externals are registered";
    EXPECT_FALSE(pm.IsStreamLoaded("b.assets")) << "but not opened";

    // Starts at -1, so a first conversion that left it untouched could not pass.
    InstanceID out = -1;
    // A local key is {file ID, local ID}. File ID 0 is the reading file itself and 1 is its first
    // external, so {1, 7} read from a.assets means object 7 of b.assets.
    pm.LocalKeyToInstanceIDInFile(fileA, {1, 7}, out);
    EXPECT_EQ(IDOf("b.assets", 7), out);
    pm.LocalKeyToInstanceIDInFile(fileA, {0, 3}, out);
    EXPECT_EQ(IDOf("a.assets", 3), out);
    pm.LocalKeyToInstanceIDInFile(fileA, {1, 0}, out);
    EXPECT_EQ(0, out) << "local ID 0";
    pm.LocalKeyToInstanceIDInFile(fileA, {2, 7}, out);
    EXPECT_EQ(0, out) << "a file ID the file does not list";
    pm.LocalKeyToInstanceIDInFile(fileB, {1, 7}, out);
    EXPECT_EQ(0, out) << "a closed file lists nothing";
    // This overload takes no file index and relies on the file being read at the moment. Outside a
    // read even file ID 0 cannot be resolved.
    pm.LocalKeyToInstanceID({0, 3}, out);
    EXPECT_EQ(0, out) << "no object is being read";

    // Filled with fives so that the zeros below prove the key was overwritten.
    LocalObjectKey written{5, 5};
    pm.InstanceIDToLocalKey(IDOf("b.assets", 7), written);
    EXPECT_EQ(0, written.fileID) << "no write target: a key of zeros";
    EXPECT_EQ(0, written.localID);

    // The reference read from the file is the same ID.
    PersistenceThing* loaded = Load<PersistenceThing>("a.assets", 1);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(IDOf("b.assets", 7), loaded->m_Link.GetInstanceID());
}

// [SECTION] Forgetting objects and unloading streams
TEST_F(PersistenceTest, ADestroyedObjectIsNeverLoadedAgainAndKeepsItsStreamOpen)
{
    WriteThings("kept.assets", {1, 2});
    PersistentManager& pm = Manager();
    PersistenceThing* object = Load<PersistenceThing>("kept.assets", 1);
    ASSERT_NE(nullptr, object);
    const InstanceID id = object->GetInstanceID();
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_TRUE(pm.IsObjectAvailableOnDisk(id));

    // Forgetting drops the pairing and puts local ID 1 on the stream's destroyed list. The object
    // itself stays in memory and merely stops being persistent, so the pointer remains valid until
    // it is deleted at the end.
    pm.ForgetObject(id, true);
    EXPECT_FALSE(object->IsPersistent());
    const StreamEntry* stream = pm.GetStream(pm.IndexFromPath("kept.assets", false));
    ASSERT_NE(nullptr, stream->destroyedLocalIDs);
    ASSERT_EQ(1u, stream->destroyedLocalIDs->size());
    EXPECT_EQ(1, (*stream->destroyedLocalIDs)[0]);

    // The old pairing is gone, so asking again makes a new one. The destroyed list holds local
    // IDs, not instance IDs, and so the new ID cannot load the object either.
    const InstanceID again = IDOf("kept.assets", 1);
    EXPECT_NE(id, again);
    EXPECT_FALSE(pm.IsObjectAvailableOnDisk(again));
    EXPECT_EQ(nullptr, PPtr<Object>::FromInstanceID(again).Get());
    EXPECT_TRUE(pm.IsObjectAvailableOnDisk(IDOf("kept.assets", 2)));

    // A run-time object is left alone.
    PersistenceThing* runtime = Source<PersistenceThing>();
    // The object came from no file, so there is no local ID to record and the list keeps its
    // single entry.
    pm.ForgetObject(runtime->GetInstanceID(), true);
    EXPECT_EQ(1u, stream->destroyedLocalIDs->size());
    // Forgetting did not free the object, so the test does.
    DeleteObjectInternal(object);
}

// Three streams are open, each in a different state: loaded explicitly, holding a destroyed
// object, and merely opened. Only the last may be closed.
TEST_F(PersistenceTest, UnloadUnusedStreamsClosesWhatNothingKeepsOpen)
{
    WriteThings("explicit.assets", {1});
    WriteThings("destroyed.assets", {1});
    WriteThings("plain.assets", {1});
    PersistentManager& pm = Manager();
    ASSERT_TRUE(pm.LoadStreamExplicitly("explicit.assets", PathOf("explicit.assets").c_str(), 0, 0, -1));
    Object* destroyed = Load("destroyed.assets", 1);
    ASSERT_NE(nullptr, destroyed);
    // Destroying the loaded object is enough to keep its stream open; the test makes no
    // ForgetObject call here.
    DeleteObjectInternal(destroyed);
    ASSERT_NE(nullptr, pm.GetSerializedFile("plain.assets"));

    Capture capture;
    // Of the 3 open streams 1 is closed and 2 remain, the numbers expected in the console line.
    // Console lines are captured as formatted, so the expected text ends in a newline.
    pm.UnloadUnusedStreams();
    const std::vector<std::string> lines = capture.ConsoleLines();
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(),
                            std::string("Unloading 1 Unused Serialized files (Serialized files now loaded: 2)\n")));
    EXPECT_TRUE(pm.IsStreamLoaded("explicit.assets"));
    EXPECT_TRUE(pm.IsStreamLoaded("destroyed.assets"));
    EXPECT_FALSE(pm.IsStreamLoaded("plain.assets"));

    // Closed streams reopen on demand; their objects keep their IDs.
    const InstanceID plain = IDOf("plain.assets", 1);
    // Resolving the ID loads the object, which opens the closed stream again.
    EXPECT_NE(nullptr, PPtr<Object>::FromInstanceID(plain).Get());
    EXPECT_TRUE(pm.IsStreamLoaded("plain.assets"));
}

TEST_F(PersistenceTest, UnloadStreamKeepsPairingsAndForgetsTheExplicitName)
{
    WriteThings("member.assets", {3});
    PersistentManager& pm = Manager();
    // The explicit name differs in case from the remapped "member.assets". Both are the same file
    // to the manager, but the explicit name is remembered exactly as given.
    ASSERT_TRUE(pm.LoadStreamExplicitly("Member.assets", PathOf("member.assets").c_str(), 0, 0, -1));
    EXPECT_TRUE(pm.IsStreamLoadedExplicitly("Member.assets"));
    EXPECT_FALSE(pm.IsStreamLoadedExplicitly("member.assets")) << "exact, case-sensitive";

    {
        Capture capture;
        // The stream is found open under either spelling, so the second load is refused with one
        // message.
        EXPECT_FALSE(pm.LoadStreamExplicitly("member.assets", PathOf("member.assets").c_str(), 0, 0, -1));
        EXPECT_EQ(1, capture.Count("Tryng to load a stream which is already loaded."));
    }
    // Taken while the stream is open, to compare with the ID given after it closes.
    const InstanceID id = IDOf("member.assets", 3);
    pm.UnloadStream("member.assets");
    EXPECT_FALSE(pm.IsStreamLoaded("member.assets"));
    // Unloading under one spelling also clears the explicit name recorded under the other.
    EXPECT_FALSE(pm.IsStreamLoadedExplicitly("Member.assets"));
    EXPECT_EQ(id, IDOf("member.assets", 3));
    EXPECT_FALSE(pm.LoadStreamExplicitly("missing.assets", PathOf("missing.assets").c_str(), 0, 0, -1));
}

// [SECTION] Load errors
TEST_F(PersistenceTest, LoadErrorMessagesNameThePath)
{
    WriteThings("new.assets", {1});
    {
        // Format version 18: the big-endian word at byte 8.
        std::fstream file(PathOf("new.assets"), std::ios::in | std::ios::out | std::ios::binary);
        // Byte 11 is the lowest of the big-endian word in bytes 8 to 11. Writing 18 there changes
        // the version and leaves the three higher bytes alone.
        file.seekp(11);
        file.put((char)18);
    }
    // A header that promises more metadata than the file holds.
    WriteThings("garbage.assets", {1});
    std::filesystem::resize_file(PathOf("garbage.assets"), 40);
    WriteThings("good.assets", {1});

    Capture capture;
    PersistentManager& pm = Manager();
    // Asking for the message tries to open the file, so no separate load is needed beforehand.
    EXPECT_STREQ("Failed to load 'new.assets' because its serialized file version is higher than what this version "
                 "of Morva supports.",
                 pm.GetLoadErrorMessage("new.assets").c_str());
    EXPECT_FALSE(pm.IsStreamLoaded("new.assets"));
    EXPECT_STREQ("Unknown error occurred while loading 'garbage.assets'.", pm.GetLoadErrorMessage("garbage.assets").c_str());
    // An empty message does not mean that the file is open: a missing file gives one too. Only
    // IsStreamLoaded tells the two apart, as checked for good.assets below.
    EXPECT_STREQ("", pm.GetLoadErrorMessage("missing.assets").c_str());
    EXPECT_STREQ("", pm.GetLoadErrorMessage("good.assets").c_str());
    EXPECT_TRUE(pm.IsStreamLoaded("good.assets"));
}

// [SECTION] Remaps and built-in resource files
TEST_F(PersistenceTest, ARemapIsKeptUntilRemoved)
{
    PersistentManager& pm = Manager();
    pm.SetPathRemap("Shared/Data", "/first");
    // The key differs only in case, so this names the remap that already exists. The first target
    // stays in force and "/second" is dropped.
    pm.SetPathRemap("shared/data", "/second");
    EXPECT_STREQ("/first", pm.ResolveFilePath("SHARED/DATA").c_str());
    // An empty target removes the remap. The path then resolves to its own absolute path, and the
    // name is free to take a new target.
    pm.SetPathRemap("shared/DATA", "");
    EXPECT_STREQ(PathToAbsolutePath("shared/data").c_str(), pm.ResolveFilePath("shared/data").c_str());
    pm.SetPathRemap("shared/data", "/second");
    EXPECT_STREQ("/second", pm.ResolveFilePath("Shared/Data").c_str());
}

TEST_F(PersistenceTest, TheBuiltinResourceFilesAreRemappedOnce)
{
    PersistentManager& pm = Manager();
    RegisterBuiltinResourceFiles("/app/Game.app");
    // The remaps from the first call are still in place, so this call changes nothing and the
    // default resources keep resolving under "/app/Game.app".
    RegisterBuiltinResourceFiles("/elsewhere");
    EXPECT_STREQ(AppendPathName("/app/Game.app", "Data/morva default resources").c_str(),
                 pm.ResolveFilePath("library/morva default resources").c_str());
    // Unlike the default resources, this file resolves to a relative path that does not contain
    // the application path.
    EXPECT_STREQ("Resources/morva_builtin_extra", pm.ResolveFilePath("resources/morva_builtin_extra").c_str());
}

TEST_F(PersistenceTest, TheDefaultResourcesOpenAsBuiltinInAnySpelling)
{
    WriteThings("resources.bin", {1});
    PersistentManager& pm = Manager();
    // The file on disk has an ordinary name. The built-in option must therefore come from the name
    // asked for, which is then spelt in capitals to show that case does not matter.
    pm.SetPathRemap("library/morva default resources", PathOf("resources.bin").c_str());
    SerializedFile* file = pm.GetSerializedFile("LIBRARY/MORVA DEFAULT RESOURCES");
    ASSERT_NE(nullptr, file);
    EXPECT_EQ((uint32_t)kBuiltinResourcesFile, file->GetOptions() & kBuiltinResourcesFile);

    WriteThings("plain.bin", {1});
    SerializedFile* plain = pm.GetSerializedFile("plain.bin");
    ASSERT_NE(nullptr, plain);
    // Only the one flag is masked out, so other options of the file do not matter here.
    EXPECT_EQ(0u, plain->GetOptions() & kBuiltinResourcesFile);
}

// [SECTION] Unsafe externals
struct ExternalCase
{
    // The external's path as it is stored in the referring file.
    const char* path;
    // Whether opening the referring file should register the path and keep references through it.
    bool registered;
};

// Each case runs as a test of its own, with a fresh manager and a folder named after the case, so
// a path registered by one case cannot be seen by the next.
class PersistenceExternals : public PersistenceTest, public ::testing::WithParamInterface<ExternalCase>
{
};

TEST_P(PersistenceExternals, AbsoluteOrParentPathsAreNotRegistered)
{
    const ExternalCase& c = GetParam();
    SerializedFileWriter writer;
    const int file = writer.AddFile("bundle.assets");
    const uint32_t guid[4] = {1, 2, 3, 4};
    const int external = writer.AddExternalFile(file, c.path, guid, 0);
    // No object has this ID. It only tells the writer which reference to store as local ID 9 of
    // the external.
    const InstanceID outside = 424242;
    ASSERT_TRUE(writer.AddReferenceTarget(external, outside, 9));
    PersistenceThing* referrer = Source<PersistenceThing>(1);
    referrer->m_Link = PPtr<Object>::FromInstanceID(outside);
    ASSERT_TRUE(writer.AddObject(file, *referrer, 1));
    WriteAndRemap(writer, file, "bundle.assets");

    // Must exist before the load, because opening the file is what logs the refusal.
    Capture capture;
    // A refused external does not stop the file from loading; only the references through it are
    // lost.
    PersistenceThing* loaded = Load<PersistenceThing>("bundle.assets", 1);
    ASSERT_NE(nullptr, loaded);
    PersistentManager& pm = Manager();
    // Capture counts whole messages that match exactly, so the full text is built here, with the
    // path on disk and not the remapped name.
    const std::string refused = std::string("The serialized file '") + PathOf("bundle.assets") +
                                "' refers to the external file '" + c.path +
                                "', which is an absolute path or leaves its folder; its references are ignored.";
    if (c.registered)
    {
        // No file is written for the external. Registering its path is enough to pair an ID for
        // its object 9, and the link must hold that ID.
        EXPECT_GE(pm.IndexFromPath(c.path, false), 0);
        EXPECT_EQ(IDOf(c.path, 9), loaded->m_Link.GetInstanceID());
        EXPECT_EQ(0, capture.Count(refused));
    }
    else
    {
        // Passing false matters: with true the check itself would register the path.
        EXPECT_EQ(-1, pm.IndexFromPath(c.path, false));
        EXPECT_EQ(0, loaded->m_Link.GetInstanceID());
        EXPECT_EQ(1, capture.Count(refused));
    }
}

// "sub/../../etc/passwd" goes down one folder and up two, so it leaves its folder without starting
// with "..". In "a..b/c" the dots are part of a name and lead nowhere. "archive:/CAB-123/CAB-123"
// has a colon and a slash like "C:/data" but is accepted.
INSTANTIATE_TEST_SUITE_P(Persistence, PersistenceExternals,
                         ::testing::Values(ExternalCase{"/x/y", false}, ExternalCase{"../x", false},
                                           ExternalCase{"sub/../../etc/passwd", false}, ExternalCase{"\\\\host\\share", false},
                                           ExternalCase{"C:/data", false}, ExternalCase{"sharedassets0.assets", true},
                                           ExternalCase{"archive:/CAB-123/CAB-123", true},
                                           ExternalCase{"library/morva default resources", true},
                                           ExternalCase{"a..b/c", true}));

// [SECTION] Queries
TEST_F(PersistenceTest, QueriesAnswerFromTheFileWithoutLoading)
{
    SerializedFileWriter writer;
    const int file = writer.AddFile("mixed.assets");
    ASSERT_TRUE(writer.AddObject(file, *Source<PersistenceThing>(1), 1));
    ASSERT_TRUE(writer.AddObject(file, *StrippedSource(2), 2));
    ASSERT_TRUE(writer.AddObject(file, *Source<PersistenceManagerThing>(3), 3));
    WriteAndRemap(writer, file, "mixed.assets");

    PersistentManager& pm = Manager();
    EXPECT_EQ(::TypeOf<PersistenceThing>(), pm.GetClassOfObjectAtPath("mixed.assets", 1));
    // The class is known from the file even though no object of it can be made.
    EXPECT_EQ(::TypeOf<PersistenceStrippedThing>(), pm.GetClassOfInstanceIDOnDisk(IDOf("mixed.assets", 2)));
    EXPECT_EQ(nullptr, pm.GetClassOfObjectAtPath("mixed.assets", 4));
    EXPECT_FALSE(pm.IsObjectAvailableOnDisk(IDOf("mixed.assets", 2))) << "abstract class";

    dynamic_array<InstanceID> ids(kMemDefault);
    ids.push_back(IDOf("mixed.assets", 3));
    // An ID that was never paired, to show that unknown IDs keep their place in the results.
    ids.push_back(123456789);
    dynamic_array<const TypeRecord*> classes(kMemDefault);
    dynamic_array<SerializedObjectKey> keys(kMemDefault);
    // The results run parallel to the input: index 1 gets a null class and a key with file index
    // -1 and is not skipped.
    pm.GetClassesAndKeysOfInstanceIDs(ids, classes, keys);
    ASSERT_EQ(2u, classes.size());
    EXPECT_EQ(::TypeOf<PersistenceManagerThing>(), classes[0]);
    EXPECT_EQ(nullptr, classes[1]);
    EXPECT_EQ(3, keys[0].localID);
    EXPECT_EQ(-1, keys[1].serializedFileIndex);

    dynamic_array<int64_t> loadable(kMemDefault);
    pm.GetLoadableObjectIDsOfFile("mixed.assets", loadable);
    ASSERT_EQ(2u, loadable.size()) << "the factory-less class is left out";
    EXPECT_EQ(1, loadable[0]);
    EXPECT_EQ(3, loadable[1]);
    EXPECT_EQ(0u, Manager().GetQueuedObjectCount()) << "nothing was produced";

    // Live objects of the file, and dropping all its pairings.
    Object* first = Load("mixed.assets", 1);
    ASSERT_NE(nullptr, first);
    dynamic_array<InstanceID> live(kMemDefault);
    // Objects 1 and 3 are both loadable, but only 1 has been loaded, so only its ID is listed.
    pm.GetLoadedInstanceIDsAtPath("mixed.assets", live);
    ASSERT_EQ(1u, live.size());
    EXPECT_EQ(first->GetInstanceID(), live[0]);
    // True for a file with pairings to drop, false for a path the manager has never seen.
    EXPECT_TRUE(pm.ForgetInstanceIDsOfFile("mixed.assets"));
    EXPECT_FALSE(pm.ForgetInstanceIDsOfFile("never.assets"));
    // The object is still alive under its old ID, but local ID 1 of the file is now paired with a
    // new one.
    EXPECT_NE(first->GetInstanceID(), IDOf("mixed.assets", 1));
}

}  // namespace persistence_store_tests
