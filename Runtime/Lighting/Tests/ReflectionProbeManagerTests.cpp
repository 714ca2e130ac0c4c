// The reflection probe manager's scheduling, as the trace of the update steps it runs each
// frame: time slicing, bounces, waiting for GI output, forced and repeated requests, the
// quality switch, disabling; and its render data pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Startup/IEnlighten.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Textures/RenderTexture.h"

namespace reflection_probe_manager_tests
{

namespace
{
    // Writes each step as "<name>.<step>[mask]"; finishing hands the update over as the
    // probe renderer does.
    class TraceSteps : public ReflectionProbeUpdateSteps
    {
    public:
        // The hook runs after the step is noted, while the manager is still inside the request, so
        // a test can call back into the manager from the middle of an update.
        void RenderFaces(ReflectionProbe& probe, int faceMask) override
        {
            Note(probe, "faces" + std::to_string(faceMask));
            if (onRender)
                onRender(probe);
        }
        void ConvolveFirstMip(ReflectionProbe& probe) override { Note(probe, "blur"); }
        void ConvolveRemainingMips(ReflectionProbe& probe) override { Note(probe, "mips"); }
        // Clearing the pending flag and marking the texture valid happens here and not in the
        // manager's own code. The tests that read those two flags after a last frame depend on it,
        // and so does a later unforced request, which is turned down while the probe is still
        // pending.
        void Finish(ReflectionProbe& probe) override
        {
            Note(probe, "finish");
            probe.SetRefreshPending(false);
            probe.SetRealtimeTextureValid(true);
        }

        // Swapping with an empty vector hands over the steps and clears the trace in one go, so
        // each call returns just what ran since the previous one.
        std::vector<std::string> Take()
        {
            std::vector<std::string> out;
            out.swap(trace);
            return out;
        }

        std::vector<std::string> trace;
        // A plain function pointer, so a lambda put here cannot capture anything and has to reach
        // the manager through its global accessor. Null means no callback.
        void (*onRender)(ReflectionProbe&) = nullptr;

    private:
        void Note(ReflectionProbe& probe, const std::string& step) { trace.push_back(std::string(probe.GetName()) + "." + step); }
    };

    // A GI runtime whose one meaningful answer is whether its outputs are ready. The remaining
    // overrides do nothing or return false.
    class FakeGI : public IEnlighten
    {
    public:
        bool UpdateEmissiveColor(Renderer&, const ColorRGBAf&) override { return false; }
        bool QueueRendererMaterialUpdate(int32_t) override { return false; }
        void LoadSceneGI(int) override {}
        void UpdateSceneGI(const core::string&) override {}
        void QueueAllMaterialUpdates() override {}
        bool AreOutputsReady() const override { return ready; }
        bool ready = false;
    };

    typedef std::vector<std::string> Trace;

    class ReflectionProbeManagerTest : public lightingtest::LightingFixture
    {
    protected:
        // The base fixture is set up before the manager is touched. The quality flag is then
        // turned on, because with it off the manager keeps its requests queued and no step would
        // be traced.
        void SetUp() override
        {
            LightingFixture::SetUp();
            SetQualityFlag(true);
            Manager().SetUpdateSteps(&m_Steps);
        }
        // The manager holds a raw pointer to m_Steps, a member of this fixture, so it has to be
        // taken back before the fixture is destroyed. The GI pointer is cleared too, in case a
        // test left one set.
        void TearDown() override
        {
            Manager().SetUpdateSteps(nullptr);
            SetIEnlighten(nullptr);
            LightingFixture::TearDown();
        }

        void SetQualityFlag(bool on)
        {
            m_Quality->GetLevelsForEditing()[(size_t)m_Quality->GetCurrentIndex()].realtimeReflectionProbes = on;
        }

        // The object is inactive while the component is added and configured, so the probe is
        // first activated with its mode, refresh mode and slicing already in place. Activating it
        // earlier would show it the default settings instead.
        ReflectionProbe* MakeProbe(const char* name, int refresh, int slicing = ReflectionProbe::kSliceFacesTogether)
        {
            GameObject* go = MakeObjectAt(name, Vector3f(0, 0, 0));
            go->SetActive(false);
            ReflectionProbe* probe = static_cast<ReflectionProbe*>(AddComponentUnchecked(*go, ::TypeOf<ReflectionProbe>()));
            probe->SetMode(ReflectionProbe::kModeRealtime);
            probe->SetRefreshMode(refresh);
            probe->SetTimeSlicingMode(slicing);
            go->SetActive(true);
            return probe;
        }

        // One frame of the render manager's after-camera step.
        Trace Frame()
        {
            // Runs one round of updates and only then steps the clock. A request made between two
            // calls therefore carries the frame count of the update that comes next, not of the
            // one just traced.
            GetRenderManager().UpdateReflectionProbes();
            m_Time.Step();
            return m_Steps.Take();
        }

        static ReflectionProbeManager& Manager() { return *GetReflectionProbeManagerPtr(); }

        cameratest::ScopedGameManager<QualitySettings> m_Quality{kQualitySettingsSlot};
        cameratest::ScopedTestTime m_Time;
        TraceSteps m_Steps;
    };
}

// [SECTION] Time slicing and bounces
TEST_F(ReflectionProbeManagerTest, TimeSlicingSpreadsAnUpdateOverFrames)
{
    // Each inner list is one frame. The face masks have one bit per cube face: 63 is all six bits,
    // and the per-face masks double from 1 to 32. This gives 3 frames with the faces together, 6 +
    // 2 = 8 frames per face, and a single frame without slicing.
    const struct
    {
        int slicing;
        std::vector<Trace> frames;
    } cases[] = {
        {ReflectionProbe::kSliceFacesTogether, {{"P.faces63"}, {"P.blur"}, {"P.mips", "P.finish"}}},
        {ReflectionProbe::kSlicePerFace,
         {{"P.faces1"}, {"P.faces2"}, {"P.faces4"}, {"P.faces8"}, {"P.faces16"}, {"P.faces32"}, {"P.blur"},
          {"P.mips", "P.finish"}}},
        {ReflectionProbe::kSliceNone, {{"P.faces63", "P.blur", "P.mips", "P.finish"}}},
    };
    for (const auto& c : cases)
    {
        ReflectionProbe* probe = MakeProbe("P", ReflectionProbe::kRefreshOnRequest);
        // The slicing comes from the request. The probe itself was made with the faces-together
        // default in every case, yet the traces differ, so the argument takes precedence over the
        // probe's own setting.
        Manager().RequestProbeUpdate(*probe, c.slicing, 0, 0);
        EXPECT_TRUE(probe->IsRefreshPending()) << c.slicing;
        for (size_t f = 0; f < c.frames.size(); ++f)
            EXPECT_EQ(Frame(), c.frames[f]) << "slicing " << c.slicing << " frame " << f;
        // One frame more than the sequence needs, to show that no step was left in the queue. The
        // probe is then destroyed so that the next case starts with a fresh one of the same name.
        EXPECT_EQ(Frame(), Trace{}) << c.slicing << ": done";
        EXPECT_FALSE(probe->IsRefreshPending());
        EXPECT_TRUE(probe->IsRealtimeTextureValid());
        DestroyGameObjects();
    }
}

TEST_F(ReflectionProbeManagerTest, AFullRefreshRendersEveryBounceInOneUpdate)
{
    cameratest::ScopedGameManager<RenderSettings> settings(kRenderSettingsSlot);
    // The second argument is the number of bounces. Three bounces make the four steps run three
    // times, so 12 entries are expected from one frame.
    settings->SetReflectionSettings(128, 3);
    ReflectionProbe* probe = MakeProbe("P", ReflectionProbe::kRefreshOnRequest);
    Manager().ScheduleRefresh(ReflectionProbeRequest::kRenderAllBounces, *probe, kAllProbeFaces);
    // If this identical request were queued as well, the frame would trace 24 steps instead of 12.
    Manager().ScheduleRefresh(ReflectionProbeRequest::kRenderAllBounces, *probe, kAllProbeFaces);
    EXPECT_EQ(Frame(), (Trace{"P.faces63", "P.blur", "P.mips", "P.finish", "P.faces63", "P.blur", "P.mips", "P.finish",
                              "P.faces63", "P.blur", "P.mips", "P.finish"}))
        << "the second request is ignored";
    EXPECT_EQ(Frame(), Trace{});
}

TEST_F(ReflectionProbeManagerTest, OnlyATimeSlicedFinishCountsAsAFinishedUpdate)
{
    ReflectionProbe* probe = MakeProbe("P", ReflectionProbe::kRefreshOnRequest);
    Manager().RequestProbeUpdate(*probe, ReflectionProbe::kSliceNone, 0, 0);
    // The unsliced update does run to its finish in this call, but the result is still false.
    EXPECT_FALSE(Manager().ProcessRefreshRequests());
    Manager().RequestProbeUpdate(*probe, ReflectionProbe::kSliceFacesTogether, 0, 0);
    EXPECT_FALSE(Manager().ProcessRefreshRequests());
    EXPECT_FALSE(Manager().ProcessRefreshRequests());
    // The sliced update takes three calls: faces, blur, then mips together with the finish. Only
    // the call that contains the finish returns true.
    EXPECT_TRUE(Manager().ProcessRefreshRequests());
}

// [SECTION] Waiting, repeating, forcing
TEST_F(ReflectionProbeManagerTest, AnOnLoadProbeWaitsForTheGIOutputAnEveryFrameProbeDoesNot)
{
    FakeGI gi;
    SetIEnlighten(&gi);
    ReflectionProbe* onLoad = MakeProbe("L", ReflectionProbe::kRefreshOnLoad);
    // The awake call is what makes the on-load probe ask for its refresh. The outputs are not
    // ready at this point, so the request has to stay queued.
    onLoad->AwakeAfterLoad(0);
    MakeProbe("E", ReflectionProbe::kRefreshEveryFrame, ReflectionProbe::kSliceNone);
    EXPECT_EQ(Frame(), (Trace{"E.faces63", "E.blur", "E.mips", "E.finish"}));
    EXPECT_EQ(Frame(), (Trace{"E.faces63", "E.blur", "E.mips", "E.finish"})) << "every frame";
    gi.ready = true;
    // The on-load request survived two frames of waiting and now runs in full, ahead of the
    // every-frame probe, which was never held up by it.
    EXPECT_EQ(Frame(), (Trace{"L.faces63", "L.blur", "L.mips", "L.finish", "E.faces63", "E.blur", "E.mips", "E.finish"}));
    EXPECT_FALSE(onLoad->IsRefreshPending());
    // The fake is a local that is gone before TearDown runs, so the global pointer is cleared
    // while the object still exists.
    SetIEnlighten(nullptr);
}

TEST_F(ReflectionProbeManagerTest, WithoutAGIRuntimeOnLoadProbesRenderAtOnce)
{
    ReflectionProbe* onLoad = MakeProbe("L", ReflectionProbe::kRefreshOnLoad);
    onLoad->AwakeAfterLoad(0);
    EXPECT_EQ(Frame(), (Trace{"L.faces63", "L.blur", "L.mips", "L.finish"}));
}

TEST_F(ReflectionProbeManagerTest, AnUpdateInFlightIsKeptUnlessForced)
{
    ReflectionProbe* probe = MakeProbe("P", ReflectionProbe::kRefreshOnRequest);
    m_Time.Step();
    // The returned ID is the frame count at the time of the request. If that is N, the next Frame
    // moves the clock to N + 1: the repeated request still returns N, while the forced one returns
    // N + 1.
    const int first = Manager().RequestProbeUpdate(*probe, ReflectionProbe::kSliceFacesTogether, 0, 0);
    EXPECT_EQ(first, GetTimeManager().GetFrameCount());
    EXPECT_EQ(Frame(), Trace{"P.faces63"});
    EXPECT_EQ(Manager().RequestProbeUpdate(*probe, ReflectionProbe::kSliceFacesTogether, 0, 0), first) << "in flight";
    // Three requests were queued and the faces have run, which leaves blur and mips. A repeat that
    // was accepted would have made this five.
    EXPECT_EQ(Manager().GetTimeSlicedRequests().size(), 2u);

    // The tracing steps never acquire render data, so an entry is put into the pool and attached
    // by hand to see what a forced request does with it.
    ReflectionProbeRenderData* data = MORVA_NEW(ReflectionProbeRenderData, kMemRenderer)();
    Manager().GetRenderDataPool().push_back(data);
    probe->SetRenderData(data);
    const int forced = Manager().RequestProbeUpdate(*probe, ReflectionProbe::kSliceFacesTogether, 0,
                                                    ReflectionProbeManager::kRequestForce);
    EXPECT_EQ(forced, GetTimeManager().GetFrameCount());
    EXPECT_NE(forced, first);
    EXPECT_EQ(probe->GetRenderData(), nullptr);
    EXPECT_TRUE(data->free) << "the dropped render data goes back to the pool";
    // Forcing appends a new sequence behind the old one without removing anything. The queue is
    // blur, mips, faces, blur, mips, and these five requests take the five frames checked here.
    EXPECT_EQ(Frame(), Trace{"P.blur"}) << "the queued steps still run";
    EXPECT_EQ(Frame(), (Trace{"P.mips", "P.finish"}));
    EXPECT_EQ(Frame(), Trace{"P.faces63"}) << "then the restarted sequence";
    EXPECT_EQ(Frame(), Trace{"P.blur"});
    EXPECT_EQ(Frame(), (Trace{"P.mips", "P.finish"}));
}

TEST_F(ReflectionProbeManagerTest, ATargetTextureIsStoredWithTheRequest)
{
    ReflectionProbe* probe = MakeProbe("P", ReflectionProbe::kRefreshOnRequest);
    RenderTexture* target = static_cast<RenderTexture*>(
        Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemTexture, kCreateObjectDefault));
    Manager().RequestProbeUpdate(*probe, ReflectionProbe::kSliceNone, target->GetInstanceID(), 0);
    EXPECT_EQ(probe->GetTargetTexture().GetInstanceID(), target->GetInstanceID());
    // No frame has run yet, so the target already counts as the probe's current texture from the
    // moment of the request.
    EXPECT_EQ(probe->GetCurrentTexture(), target->GetInstanceID());
    DeleteObjectInternal(target);
}

// [SECTION] Refusals
TEST_F(ReflectionProbeManagerTest, WithRealtimeProbesOffInTheQualityLevelNothingRuns)
{
    ReflectionProbe* probe = MakeProbe("P", ReflectionProbe::kRefreshOnRequest);
    Manager().RequestProbeUpdate(*probe, ReflectionProbe::kSliceFacesTogether, 0, 0);
    // The switch is turned off after queueing, so this covers requests that were accepted while
    // realtime probes were still allowed.
    SetQualityFlag(false);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(Manager().ProcessRefreshRequests());
    EXPECT_EQ(m_Steps.Take(), Trace{});
    EXPECT_EQ(Manager().GetTimeSlicedRequests().size(), 3u) << "kept for later";
    SetQualityFlag(true);
    // The sequence starts from its first step, so the three idle rounds consumed nothing.
    EXPECT_EQ(Frame(), Trace{"P.faces63"});
}

TEST_F(ReflectionProbeManagerTest, ADisabledProbeCannotBeUpdated)
{
    ReflectionProbe* probe = MakeProbe("P", ReflectionProbe::kRefreshOnRequest);
    // A recognisable ID set in advance: the refused request returns the probe's existing ID
    // instead of a new frame count, and the force flag does not change that.
    probe->SetRenderID(12);
    probe->SetEnabled(false);
    threads_test::LogCapture log;
    EXPECT_EQ(Manager().RequestProbeUpdate(*probe, ReflectionProbe::kSliceNone, 0, ReflectionProbeManager::kRequestForce), 12);
    EXPECT_TRUE(log.Contains("Attempting to update a disabled Reflection Probe. Action will be ignored."));
    EXPECT_TRUE(Manager().GetImmediateRequests().empty());
}

TEST_F(ReflectionProbeManagerTest, ARequestMadeWhileRequestsRunIsRefused)
{
    ReflectionProbe* probe = MakeProbe("Mirror", ReflectionProbe::kRefreshOnRequest);
    Manager().RequestProbeUpdate(*probe, ReflectionProbe::kSliceNone, 0, 0);
    // Asks for another refresh from inside the faces step, at a moment when the manager is working
    // through its requests.
    m_Steps.onRender = [](ReflectionProbe& rendering) {
        GetReflectionProbeManagerPtr()->ScheduleRefresh(ReflectionProbeRequest::kRenderFaces, rendering, 1);
    };
    threads_test::LogCapture log;
    // All four steps of the running update are still traced, so the refusal drops the nested
    // request and leaves the outer one alone.
    EXPECT_EQ(Frame().size(), 4u);
    EXPECT_TRUE(log.Contains("Reflection Probe 'Mirror' cannot schedule a refresh at this point. Recursive rendering "
                             "has been detected."));
    EXPECT_TRUE(Manager().GetTimeSlicedRequests().empty());
    m_Steps.onRender = nullptr;
    Manager().ScheduleRefresh(ReflectionProbeRequest::kRenderFaces, *probe, 1);
    EXPECT_EQ(Manager().GetTimeSlicedRequests().size(), 1u) << "allowed again afterwards";
}

TEST_F(ReflectionProbeManagerTest, DisablingAProbeMidUpdateLeavesTheOthersInOrder)
{
    ReflectionProbe* a = MakeProbe("A", ReflectionProbe::kRefreshOnRequest);
    ReflectionProbe* b = MakeProbe("B", ReflectionProbe::kRefreshOnRequest);
    Manager().RequestProbeUpdate(*a, ReflectionProbe::kSliceFacesTogether, 0, 0);
    Manager().RequestProbeUpdate(*b, ReflectionProbe::kSliceFacesTogether, 0, 0);
    // One sliced request runs per frame, taken from the front of a queue shared by both probes. B
    // therefore waits until A has no requests left.
    EXPECT_EQ(Frame(), Trace{"A.faces63"});
    a->SetEnabled(false);
    // A's blur and mips were dropped when it was disabled, so B starts in the very next frame and
    // not two frames later.
    EXPECT_EQ(Frame(), Trace{"B.faces63"});
    EXPECT_EQ(Frame(), Trace{"B.blur"});
    EXPECT_EQ(Frame(), (Trace{"B.mips", "B.finish"}));
    EXPECT_EQ(Frame(), Trace{});
}

// [SECTION] Render data pool
TEST_F(ReflectionProbeManagerTest, APurgeFreesOnlyFreeEntriesAndDestroysOwnedTexturesWhenAsked)
{
    // Hands out IDs instead of pointers, because a purge may destroy the object and an ID can
    // still be looked up afterwards to find that out.
    auto makeTexture = [] {
        Object* texture =
            Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemTexture, kCreateObjectDefault);
        return texture->GetInstanceID();
    };
    dynamic_array<ReflectionProbeRenderData*>& pool = Manager().GetRenderDataPool();
    ReflectionProbeRenderData* entries[4];
    // Together the two tables cover a free entry with its own textures, one in use, and a free one
    // whose textures belong to someone else. The last entry begins as free and is marked as in use
    // just before the first purge.
    const bool free[4] = {true, false, true, true};
    const bool owns[4] = {true, true, false, true};
    for (int i = 0; i < 4; ++i)
    {
        entries[i] = MORVA_NEW(ReflectionProbeRenderData, kMemRenderer)();
        entries[i]->textures[0] = makeTexture();
        entries[i]->textures[1] = makeTexture();
        entries[i]->free = free[i];
        entries[i]->ownsTextures = owns[i];
        pool.push_back(entries[i]);
    }
    // The IDs are copied beforehand because the purge removes entries 0 and 2, after which they
    // can no longer be read.
    const InstanceID owned = entries[0]->textures[0], shared[2] = {entries[2]->textures[0], entries[2]->textures[1]};
    const InstanceID inUse = entries[1]->textures[0];
    const InstanceID kept[2] = {entries[3]->textures[0], entries[3]->textures[1]};
    entries[3]->free = false;
    Manager().PurgeFreeRenderData(true);
    ASSERT_EQ(pool.size(), 2u);
    // The survivors keep their relative order, with entry 1 ahead of entry 3.
    EXPECT_EQ(pool[0], entries[1]);
    EXPECT_EQ(pool[1], entries[3]);
    EXPECT_EQ(Object::IDToPointer(owned), nullptr);
    EXPECT_NE(Object::IDToPointer(shared[1]), nullptr) << "not the entry's own";
    EXPECT_NE(Object::IDToPointer(inUse), nullptr);

    entries[3]->free = true;
    // Entry 3 owns its textures, but passing false removes the entry alone. Its textures then have
    // no owner, so the loop below deletes them by hand.
    Manager().PurgeFreeRenderData(false);
    ASSERT_EQ(pool.size(), 1u);
    for (InstanceID id : kept)
    {
        EXPECT_NE(Object::IDToPointer(id), nullptr) << "a purge without textures keeps them";
        DeleteObjectInternal(Object::IDToPointer(id));
    }
    for (InstanceID id : shared)
        DeleteObjectInternal(Object::IDToPointer(id));
    const InstanceID lastOwned[2] = {inUse, entries[1]->textures[1]};
    // With the last entry free, the scene change has something to purge. Its two textures must
    // disappear with it, as they do when true is passed.
    entries[1]->free = true;
    ReflectionProbeManager::OnActiveSceneChanged(nullptr, nullptr);
    EXPECT_TRUE(pool.empty()) << "a scene change purges";
    for (InstanceID id : lastOwned)
        EXPECT_EQ(Object::IDToPointer(id), nullptr) << "with its textures";
}

}  // namespace reflection_probe_manager_tests
