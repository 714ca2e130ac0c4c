// The module tables of managed classes and methods: built on first use, rebuilt once when
// the scripting manager loads the assemblies, required rows logged at each build, optional
// rows null silently.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/Api/UI/Canvas.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace managed_class_lookup_tests
{

using namespace scripting_test;

namespace
{
    // The core table's required rows, and whether every field is null / every required
    // field set, from the same row list the table is made of.
    int CoreRequiredRows()
    {
        // The row list is a macro that takes one macro for class rows and one for method rows and
        // expands it per row. Here each row becomes a plain addition to this local, so the total
        // follows the list by itself when rows are added.
        int count = 0;
#define COUNT_CLASS(field, nameSpace, className, required) count += required ? 1 : 0;
#define COUNT_METHOD(field, nameSpace, className, methodName, required) count += required ? 1 : 0;
        MORVA_CORE_MANAGED_CLASS_ROWS(COUNT_CLASS, COUNT_METHOD)
#undef COUNT_CLASS
#undef COUNT_METHOD
        return count;
    }

    // Reads every row, required or optional. Class rows are pointers compared with null, while
    // method rows are tested with `!`, since a method is a small value of its own and not a plain
    // pointer.
    bool CoreAllNull(const CoreManagedClassLookup& core)
    {
        bool allNull = true;
#define NULL_CLASS(field, nameSpace, className, required) allNull &= core.field == nullptr;
#define NULL_METHOD(field, nameSpace, className, methodName, required) allNull &= !core.field;
        MORVA_CORE_MANAGED_CLASS_ROWS(NULL_CLASS, NULL_METHOD)
#undef NULL_CLASS
#undef NULL_METHOD
        return allNull;
    }

    // Returns the names of the required fields left null, each followed by a space, so a failed
    // comparison with "" prints exactly which rows are missing. Optional rows are skipped,
    // whatever they hold.
    std::string CoreMissingRequired(const CoreManagedClassLookup& core)
    {
        std::string missing;
#define SET_CLASS(field, nameSpace, className, required) \
    if (required && core.field == nullptr)               \
        missing += std::string(#field) + " ";
#define SET_METHOD(field, nameSpace, className, methodName, required) \
    if (required && !core.field)                                      \
        missing += std::string(#field) + " ";
        MORVA_CORE_MANAGED_CLASS_ROWS(SET_CLASS, SET_METHOD)
#undef SET_CLASS
#undef SET_METHOD
        return missing;
    }

    // Empties the scripting manager's slot for the length of a scope, so that a table built inside
    // it resolves nothing. The scope must close before a ManagedManagerScope is set up, or the
    // destructor would put the saved pointer over the new manager.
    class NoManager
    {
    public:
        // The initialiser list runs before the body, so the old pointer is read before the slot is
        // cleared.
        NoManager() : m_Saved(GetGameManagerIfExists(kManagedManagerSlot)) { SetGameManager(kManagedManagerSlot, nullptr); }
        ~NoManager() { SetGameManager(kManagedManagerSlot, m_Saved); }

    private:
        GameManager* m_Saved;
    };

    // The tables are shared by the whole process. Releasing them before each test makes the next
    // Get a true first use, and releasing them afterwards keeps one test's tables from reaching
    // the next.
    class ManagedClassLookups : public ::testing::Test
    {
    protected:
        void SetUp() override { ReleaseManagedClassLookups(); }
        void TearDown() override { ReleaseManagedClassLookups(); }
    };
}

TEST_F(ManagedClassLookups, BeforeTheAssembliesLoadTheCoreTableIsNullAndEachRequiredRowIsLoggedOnce)
{
    // Declared ahead of the first Get, because the rows are looked up during that call and not
    // when a field is read later.
    NoManager noManager;
    LogCapture log;
    CoreManagedClassLookup* core = GetCoreManagedClassLookup();
    ASSERT_NE(core, nullptr);
    EXPECT_TRUE(CoreAllNull(*core));
    const int required = CoreRequiredRows();
    // Pins the size of the list on purpose: making a row required, or dropping one, has to be
    // matched by a change here.
    EXPECT_EQ(required, 92);  // of 106 class rows and 55 method rows
    // With no manager no engine class resolves, so each required row misses and logs one line: 92
    // rows, 92 entries.
    EXPECT_EQ((int)log.entries.size(), required);
    // A set drops repeated messages. 92 entries alone could hide one row logged twice and another
    // not at all; 92 entries with 92 distinct texts cannot.
    std::set<std::string> distinct;
    for (const LogCapture::Entry& entry : log.entries)
        distinct.insert(entry.message);
    EXPECT_EQ((int)distinct.size(), required) << "each row once";
    EXPECT_EQ(log.Count("Unable to find type [MorvaEngine.dll]MorvaEngine.AnimationCurve"), 1);
    // A required method may sit on an optional class. The Camera class row stays silent while its
    // FireOnPreCull row is logged, so a missing class shows up through its method's message.
    EXPECT_EQ(log.Count("Unable to find method FireOnPreCull in [MorvaEngine.dll]MorvaEngine.Camera"), 1);
    EXPECT_EQ(log.Count("Unable to find method RegisterUECatcher in [MorvaEngine.dll]MorvaEngine.UnhandledExceptionHandler"), 1);
    EXPECT_EQ(log.CountStartingWith("Unable to find type [MorvaEngine.dll]MorvaEngine.Camera"), 0) << "Camera is optional";

    EXPECT_EQ(GetCoreManagedClassLookup(), core) << "built once";
    // The count still being 92 shows that the second Get ran no lookups; a rebuild without a
    // manager would have brought it to 184.
    EXPECT_EQ((int)log.entries.size(), required);
    EXPECT_EQ(GetCoreManagedClassLookupIfBuilt(), core);
}

TEST_F(ManagedClassLookups, TheScriptingManagersStartUpFillsTheSameAccessor)
{
    {
        // Builds the table while nothing can be found, so the start-up below has a table full of
        // nulls to replace. The inner scope also ends the capture, which keeps those expected
        // misses out of the later log.
        NoManager noManager;
        LogCapture quiet;
        GetCoreManagedClassLookup();
    }
    ManagedManagerScope manager;
    // Opened after the failed first build, so whatever it holds comes from the start-up or later.
    LogCapture log;
    manager.Start();
    EXPECT_EQ(log.CountStartingWith("Unable to find"), 0) << "the managed API and the test engine assembly hold every required row";
    // Fetched after the start-up, because a rebuild hands out a new table and a pointer taken
    // earlier would still show null rows.
    const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
    EXPECT_EQ(CoreMissingRequired(*core), "");
    EXPECT_EQ(core->object, ManagedClassOf<MorvaEngine::Object>());
    EXPECT_EQ(core->camera, ManagedClassOf<MorvaEngine::Camera>()) << "an optional row that exists is found";
    EXPECT_STREQ(ScriptingMethodGetName(core->camera_FireOnPreCull), "FireOnPreCull");
    EXPECT_EQ(core->boneWeight, nullptr) << "an optional row that does not exist";
    EXPECT_EQ(core->texture, ManagedClassOf<MorvaEngine::Texture>());
    EXPECT_EQ(log.CountStartingWith("Unable to find"), 0);
}

TEST_F(ManagedClassLookups, OneStartUpRebuildsEachTableOnceAndOptionalRowsStaySilent)
{
    const std::string missingReader = "Unable to find method InvokePCMReaderCallback_Internal in [MorvaEngine.dll]MorvaEngine.AudioClip";
    const std::string missingVideo =
        "Unable to find method InvokeStartedCallback_Internal in [MorvaEngine.dll]MorvaEngine.Video.VideoPlayer";
    // One capture spans the build without a manager, the start-up and the later first uses, so the
    // counts below are running totals: 3 after the first build and still 3 at the end.
    LogCapture log;
    const AudioManagedClassLookup* before = nullptr;
    {
        NoManager noManager;
        before = GetAudioManagedClassLookup();
        EXPECT_EQ(GetAudioManagedClassLookup(), before) << "built once";
    }
    EXPECT_EQ(log.Count(missingReader), 1);
    EXPECT_EQ(log.CountStartingWith("Unable to find method"), 3) << "the audio table's three method rows";
    // Tested through the pointer as well as the log: a method that was not found is an empty value
    // in the table, which callers can test before they invoke it.
    EXPECT_FALSE(before->audioClip_InvokePCMReaderCallback_Internal);

    ManagedManagerScope manager;
    manager.Start();
    const AudioManagedClassLookup* audio = GetAudioManagedClassLookup();
    // Code that keeps a table pointer across a start-up goes on reading the old rows, so callers
    // should ask the accessor again instead of storing its result.
    EXPECT_NE(audio, before) << "the start-up rebuilt the audio table";
    EXPECT_TRUE(audio->audioClip_InvokePCMReaderCallback_Internal) << "the API's row, found once the assemblies are loaded";
    EXPECT_EQ(GetAudioManagedClassLookup(), audio) << "and only once";
    EXPECT_EQ(audio->webCamDevice, nullptr) << "an optional row that does not exist";
    EXPECT_EQ(log.Count(missingReader), 1);
    // The IfBuilt form reports without building. The start-up rebuilds tables that were already in
    // use; the video table joins only when its own Get is first called, further down.
    EXPECT_EQ(GetVideoManagedClassLookupIfBuilt(), nullptr) << "a table nobody asked for is not built";
    for (const LogCapture::Entry& entry : log.entries)
        EXPECT_EQ(entry.message.find("WebCamDevice"), std::string::npos) << "optional rows log nothing";

    const VideoManagedClassLookup* video = GetVideoManagedClassLookup();
    EXPECT_TRUE(video->videoPlayer_InvokeStartedCallback_Internal) << "built on its first use after the start-up";
    EXPECT_EQ(log.Count(missingVideo), 0);
    const AnimationManagedClassLookup* animation = GetAnimationManagedClassLookup();
    EXPECT_NE(animation->animator, nullptr) << "an optional row that exists is found";
    EXPECT_EQ(log.Count("Unable to find type [MorvaEngine.dll]MorvaEngine.SkeletonBone"), 0) << "a required row of the animation table";
    EXPECT_EQ(log.CountStartingWith("Unable to find"), 3) << "only the audio table's first build";
}

TEST_F(ManagedClassLookups, ABuilderIsListedOnceAndARebuildKeepsTheEarlierTableReadable)
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    // Taken as a baseline because other builders may already be listed; the checks below compare
    // with this number and not with a fixed one.
    const unsigned listed = callbacks.afterAssembliesLoaded.GetNumRegistered();
    LogCapture quiet;
    ManagedManagerScope manager;
    manager.Load();
    const VideoManagedClassLookup* first = GetVideoManagedClassLookup();
    EXPECT_EQ(callbacks.afterAssembliesLoaded.GetNumRegistered(), listed + 1);
    // First use registers a pair: the builder to run after assemblies load, and the release to run
    // before the domain is unloaded, when the classes a table points to would go away.
    EXPECT_TRUE(callbacks.afterAssembliesLoaded.IsRegistered(&BuildVideoManagedClassLookup));
    EXPECT_TRUE(callbacks.beforeDomainUnload.IsRegistered(&ReleaseVideoManagedClassLookup));

    // A second first use after a release lists the builder once again, not twice.
    ReleaseVideoManagedClassLookup();
    // Release also takes the builder off the list. Without that, the next first use would add it
    // again and the count would reach listed + 2.
    EXPECT_FALSE(callbacks.afterAssembliesLoaded.IsRegistered(&BuildVideoManagedClassLookup));
    // The pointer is taken anew, since the one from before the release no longer refers to a live
    // table.
    first = GetVideoManagedClassLookup();
    GetVideoManagedClassLookup();
    EXPECT_EQ(callbacks.afterAssembliesLoaded.GetNumRegistered(), listed + 1);

    // Called directly, as the callback would call it, with a table already in place. This is the
    // rebuild case, in contrast to the release and first use above.
    BuildVideoManagedClassLookup();
    const VideoManagedClassLookup* second = GetVideoManagedClassLookup();
    EXPECT_NE(second, first) << "a rebuild makes a new table";
    EXPECT_TRUE(first->videoPlayer_InvokeStartedCallback_Internal) << "the earlier one stays readable";
    // Both tables were filled from the same loaded assemblies, so the method is equal although the
    // tables are different objects.
    EXPECT_EQ(first->videoPlayer_InvokeStartedCallback_Internal, second->videoPlayer_InvokeStartedCallback_Internal);
}

TEST_F(ManagedClassLookups, TheTextTablesClassesAreOptionalAndTheCanvasMethodRequired)
{
    LogCapture log;
    {
        NoManager noManager;
        // Both tables get their first use here without a manager, which yields one miss for the
        // canvas method and one for the font method, and none for the text classes.
        EXPECT_FALSE(GetCanvasManagedClassLookup()->canvas_SendWillRenderCanvases);
        EXPECT_EQ(GetTextManagedClassLookup()->uiVertex, nullptr);
    }
    EXPECT_EQ(log.Count("Unable to find method SendWillRenderCanvases in [MorvaEngine.dll]MorvaEngine.Canvas"), 1);
    EXPECT_EQ(log.Count("Unable to find method InvokeTextureRebuilt_Internal in [MorvaEngine.dll]MorvaEngine.Font"), 1);
    EXPECT_EQ(log.CountStartingWith("Unable to find type"), 0) << "the text table's classes are optional";

    ManagedManagerScope manager;
    manager.Start();
    const TextManagedClassLookup* text = GetTextManagedClassLookup();
    EXPECT_EQ(text->uiVertex, ManagedClassOf<MorvaEngine::UIVertex>());
    EXPECT_EQ(text->uiCharInfo, ManagedClassOf<MorvaEngine::UICharInfo>());
    EXPECT_EQ(text->uiLineInfo, ManagedClassOf<MorvaEngine::UILineInfo>());
    EXPECT_EQ(text->textGenerator, ManagedClassOf<MorvaEngine::TextGenerator>());
    EXPECT_STREQ(ScriptingMethodGetName(text->font_InvokeTextureRebuilt_Internal), "InvokeTextureRebuilt_Internal");
    EXPECT_STREQ(ScriptingMethodGetName(GetCanvasManagedClassLookup()->canvas_SendWillRenderCanvases), "SendWillRenderCanvases");
    // The total of 2 is those same two method misses from before the start-up; the rebuild of both
    // tables added no line.
    EXPECT_EQ(log.CountStartingWith("Unable to find"), 2) << "nothing more once the assemblies are loaded";
    ReleaseTextManagedClassLookup();
    ReleaseCanvasManagedClassLookup();
}

}  // namespace managed_class_lookup_tests
