// The two card views on the fake engine's script runner: the card index and sprite number
// rules of each (10010 special only to the drop mover), the drop onto a stacked slot with
// its tween and arrival, the tinted face, the sprite face by name, and a flight from launch to landing, reused, or
// never started when it begins on its target.
#include "Game/Common/Tests/Support/CardRig.h"

#include <string>
#include <tuple>

#include "Game/Common/CardMesh.h"
#include "Game/Common/Panels/CardEffectViews.h"
#include "Game/Common/Tween.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"

namespace card_effect_views_tests
{
    using namespace game_test;
    using game::CardDropMover;
    using game::CardFlight;
    using game::CardMesh;
    using MorvaEngine::GameObject;
    using MorvaEngine::Vector3;
    using fake_engine::ScriptRunner;

    // The views take a card value as text and parse it, so the tests pass numbers as managed
    // decimal strings.
    Ref<System::String> ValueText(int32_t v) { return Ref<System::String>(QuoraxStringNew(std::to_string(v).c_str())); }

    // Common ground for both views: a runner that steps frames by hand, a 13 by 5 atlas, and one
    // card mesh that receives the face a view shows.
    class CardViewTest : public CardRigTest
    {
    protected:
        void SetUp() override
        {
            CardRigTest::SetUp();
            // The fakes are reset and the runner installed first, so that the atlas, the face and
            // the scripts a test adds are all created against them.
            fake_engine::SpatialFakes::Get().Reset();
            fake_engine::SettingsFakes::Get().Install();
            ScriptRunner::Install();
            atlas = MakeAtlas(CardMesh::kThirteenColumns, 13, 5);
            face = MakeCard(atlas, "face");
            // The face starts switched off, so finding it active later proves that a view switched
            // it on.
            face->get_gameObject()->SetActive(false);
        }
        void TearDown() override
        {
            atlas = nullptr;
            face = nullptr;
            CardRigTest::TearDown();
        }
        // The simulated time is count times deltaTime, so 20 frames of 0.05 make one second.
        static void Frames(int32_t count, float deltaTime)
        {
            for (int32_t i = 0; i < count; ++i)
                ScriptRunner::Frame(deltaTime);
        }
        static Vector3 At(const Ref<GameObject>& go) { return go->get_transform()->get_position(); }
        Ref<MorvaEngine::Transform> Point(const char* name, Vector3 position)
        {
            Ref<GameObject> go = Engine().CreateGameObject(name);
            go->get_transform()->set_position(position);
            return go->get_transform();
        }
        // The face the card mesh shows: its 13-column cell as a card index.
        int32_t Shown() { return CellOf(face, atlas).second * CardMesh::kSuitColumns + CellOf(face, atlas).first; }
        // Counts the recorded SendMessage calls that match both the method and the target object's
        // name; each match adds a bool, that is 1.
        static int32_t Sent(const char* method, const char* target)
        {
            int32_t n = 0;
            for (const fake_engine::MessageCall& m : FakeEngine::Get().messages)
                n += m.call == "GameObject.SendMessage" && m.method == method && m.target == target;
            return n;
        }

        Ref<game::MeshUVGrid> atlas;
        Ref<CardMesh> face;
    };

    // The shared rule is value mod 54, less 1, with remainder 0 taken as 53: 55 gives 1 and so
    // index 0, while 54 and 108 give 53. The values 10000 to 10002 skip it and map to 54 to 56.
    // The views differ at 10010: the drop mover has a fixed 58, the flight takes the remainder 20
    // and gives 19.
    TEST_F(CardViewTest, EachViewHasItsCardIndexAndSpriteNumber)
    {
        // value, drop mover index, flight index
        const std::tuple<int32_t, int32_t, int32_t> cases[] = {
            { 10010, 58, 19 },  // 10010 mod 54 = 20
            { 0, 53, 53 },      { 54, 53, 53 },      { 108, 53, 53 },
            { 10000, 54, 54 },  { 10001, 55, 55 },   { 10002, 56, 56 },
            { 10003, 12, 12 },  // past the backs: the rank rule (10003 mod 54 = 13)
            { 1, 0, 0 },        { 53, 52, 52 },      { 55, 0, 0 },
        };
        for (const auto& [value, drop, flight] : cases)
        {
            EXPECT_EQ(CardDropMover::CardIndex(value), drop) << value;
            EXPECT_EQ(CardFlight::CardIndex(value), flight) << value;
            // Sprite numbers count from 1 and card indexes from 0, so 10010 is sprite 59 in one
            // view and 20 in the other.
            EXPECT_EQ(CardDropMover::SpriteNumber(value), drop + 1) << value;
            EXPECT_EQ(CardFlight::SpriteNumber(value), flight + 1) << value;
        }
    }

    // Follows one drop from the request to the shown face: Update takes the pending flag and adds
    // a tween, the tween moves the object and sends the arrival message, and OnArrived swaps the
    // moving object for the card mesh.
    TEST_F(CardViewTest, TheDropMoverTweensToItsStackedSlotThenShowsTheFace)
    {
        Ref<CardDropMover> mover = AddScript<CardDropMover>("mover");
        EXPECT_FLOAT_EQ(mover->moveTime, 1.0f);
        mover->targets = Array<Ref<MorvaEngine::Transform>>::New(2);
        mover->targets->at(0) = Point("slot1", Vector3(5, 5, 5));
        mover->targets->at(1) = Point("slot2", Vector3(1, 2, 3));
        // The target index counts from 1, so 2 picks element 1, slot2. slot1 lies far off at (5,
        // 5, 5), so a slip by one would show clearly in the end position.
        mover->targetIndex = 2;
        mover->stackIndex = 3;
        mover->moveTime = 0.2f;
        mover->cardValue = ValueText(10010);
        mover->cardMesh = face;
        mover->get_gameObject()->SetActive(false);
        mover->pending = true;
        mover->Update();  // its own object is off, so the runner would not update it
        EXPECT_FALSE(mover->pending);
        EXPECT_TRUE(mover->get_gameObject()->get_activeSelf()) << "the moved object is switched on";

        Ref<Array<Ref<game::Tween>>> tweens = mover->get_gameObject()->GetComponents<game::Tween>();
        // One Update must leave exactly one tween; a second would move the object twice and send a
        // second arrival.
        ASSERT_EQ(tweens->get_Length(), 1);
        EXPECT_FLOAT_EQ(tweens->at(0)->duration, 0.2f);
        EXPECT_FLOAT_EQ(tweens->at(0)->delay, CardDropMover::kMoveDelay);
        EXPECT_EQ(tweens->at(0)->easeKind, (int32_t)game::Tween::EaseKind::ExpoIn);

        // One second in all, which has to outlast the start delay plus the 0.2 of the move itself;
        // otherwise the end position would be read in mid-flight.
        Frames(20, 0.05f);
        const Vector3 end = At(mover->get_gameObject());
        EXPECT_NEAR(end.x, 1.0f - 0.24f, 1e-4f);  // two cards down the stack
        EXPECT_NEAR(end.y, 2.0f + 0.02f, 1e-4f);
        EXPECT_NEAR(end.z, 3.0f, 1e-4f);
        EXPECT_EQ(Sent(CardDropMover::kArrivedMethod, "mover"), 1) << "the arrival is called on the mover's own object";

        // The arrival is called by hand here, since the check above only counts the message that
        // was sent.
        mover->OnArrived(mover->get_gameObject());
        EXPECT_FALSE(mover->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(face->get_gameObject()->get_activeSelf());
        // Index 58 is column 6 of row 4 (4 * 13 + 6), which is why the atlas needs its fifth row.
        EXPECT_EQ(Shown(), 58);
    }

    // Value 3 is index 2. The dim shade goes into the colour channels while alpha stays 1, so a
    // dimmed card is darker but not see-through.
    TEST_F(CardViewTest, ATintedFaceIsGreyWhenDimmed)
    {
        CardDropMover::ShowCardTinted(ValueText(3), face, true);
        EXPECT_EQ(Shown(), 2);
        EXPECT_FLOAT_EQ(face->get_Color().r, CardDropMover::kDimShade);
        EXPECT_FLOAT_EQ(face->get_Color().a, 1.0f);
        // The same mesh shown undimmed must return to full colour, so the tint is set anew on
        // every call and does not build up.
        CardDropMover::ShowCardTinted(ValueText(3), face, false);
        EXPECT_FLOAT_EQ(face->get_Color().g, 1.0f);
        // A value text that is no number ends the call.
        EXPECT_TRUE(Raises<System::FormatException>([&] { CardDropMover::ShowCard(Ref<System::String>(QuoraxStringNew("3x")), face); }));
    }

    TEST_F(CardViewTest, TheSpriteFaceIsLoadedByItsNumberFromTheCardAtlas)
    {
        // Static because the loader lambda captures nothing and can reach only statics; cleared
        // because a static keeps its content if the test runs again in one process.
        static std::vector<std::string> s_Loads;
        s_Loads.clear();
        Ref<MorvaEngine::Sprite> sprite = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "face"));
        static Ref<MorvaEngine::Object> s_Sprite;
        s_Sprite = sprite;
        // Records each request as bundle name and inner name joined by a bar, and answers all of
        // them with the same sprite.
        game::BundleManager::resourceLoader = game::ResourceLoader::Create(
            [](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String> inner) {
                s_Loads.push_back(Utf8(name) + "|" + (inner.Get() != nullptr ? Utf8(inner) : std::string()));
                return s_Sprite;
            });
        Ref<GameObject> go = Engine().CreateGameObject("sprite");
        Ref<MorvaEngine::SpriteRenderer> renderer = Cast<MorvaEngine::SpriteRenderer>(Engine().AddComponent(go, ClassOf<MorvaEngine::SpriteRenderer>()));
        // Switched off beforehand, so the active check below shows that setting a sprite face also
        // switches its object on.
        go->SetActive(false);
        // The three calls must ask for 59 (58 + 1), 20 (19 + 1) and 54 (53 + 1), in this order.
        CardDropMover::ShowCardSprite(ValueText(10010), renderer);
        CardFlight::ShowCardSprite(ValueText(10010), renderer);
        CardFlight::ShowCardSprite(ValueText(54), renderer);
        // The loader is a static shared by the whole program, so it is taken out before the
        // checks; the static sprite reference is dropped as well, so it does not outlive the test.
        game::BundleManager::resourceLoader = nullptr;
        s_Sprite = nullptr;
        EXPECT_TRUE(go->get_activeSelf());
        // This local string hides the fixture's atlas member for the rest of the test.
        const std::string atlas = std::string(CardDropMover::kSpriteAtlas) + "|" + CardDropMover::kSpritePrefix;
        EXPECT_EQ(s_Loads, (std::vector<std::string> { atlas + "59", atlas + "20", atlas + "54" }));
        EXPECT_EQ(fake_engine::Recorder().Count("MorvaEngine.SpriteRenderer::SetSprite_INTERNAL(MorvaEngine.Sprite)"), 3u);
    }

    // Adds a flight whose two ends are plain transforms, with the shared face as the mesh it shows
    // on landing.
    class CardFlightTest : public CardViewTest
    {
    protected:
        Ref<CardFlight> MakeFlight(Vector3 from, Vector3 to)
        {
            // Added by managed code, so the runner sends it Start and its updates.
            Ref<CardFlight> flight = New<GameObject>(Ref<System::String>(QuoraxStringNew("flight")))->AddComponent<CardFlight>();
            flight->start = Point("start", from);
            flight->target = Point("target", to);
            flight->cardMesh = face;
            flight->cardValue = ValueText(10010);
            // The card itself is put on its start point as well, because the checks measure its
            // way from there.
            flight->get_transform()->set_position(from);
            return flight;
        }
    };

    TEST_F(CardFlightTest, ALaunchedCardFliesSpinningLandsAndGoesBackToStart)
    {
        Ref<CardFlight> flight = MakeFlight(Vector3(0, 0, 0), Vector3(2, 0, 0));
        EXPECT_FLOAT_EQ(flight->duration, 0.4f);
        EXPECT_TRUE(flight->firstFlight);
        // The way is 2 long and the duration 0.4, so Start works out a speed of 5. Without a
        // request the card stays where it is.
        Frames(1, 0.1f);  // Start measures the way
        EXPECT_FLOAT_EQ(flight->speed, 5.0f);
        EXPECT_FALSE(flight->flying);

        // The second round proves that a landed flight can be launched again, now with firstFlight
        // already false.
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE(round);
            // Landing switches the object off, so it must be switched on again before the runner
            // can update it.
            flight->get_gameObject()->SetActive(true);
            flight->startRequested = true;
            Frames(1, 0.1f);  // the launch runs after the frame's update
            EXPECT_TRUE(flight->flying);
            EXPECT_FALSE(flight->startRequested);
            EXPECT_FALSE(flight->firstFlight);
            // The launch frame itself moves nothing. This first moving frame covers 5 * 0.1 = 0.5
            // and turns the card by 90 degrees.
            Frames(1, 0.1f);
            EXPECT_NEAR(At(flight->get_gameObject()).x, 0.5f, 1e-4f);
            EXPECT_NEAR(flight->elapsed, 0.1f, 1e-5f);
            EXPECT_NEAR(flight->get_transform()->get_localEulerAngles().z, 90.0f, 1e-2f);
            // Three more steps of 0.5 bring the card from 0.5 to 2.0, the target, where it lands.
            Frames(3, 0.1f);
            EXPECT_FALSE(flight->flying);
            EXPECT_FLOAT_EQ(flight->elapsed, flight->stopValue);
            EXPECT_FALSE(flight->get_gameObject()->get_activeSelf());
            EXPECT_NEAR(At(flight->get_gameObject()).x, 0.0f, 1e-5f) << "back at the start";
            EXPECT_EQ(Shown(), 19) << "10010 takes the rank rule here";
            // Puts another card on the mesh, so that the 19 expected in the second round has to
            // come from the second landing.
            face->SetCard(0);
        }
    }

    // The request is used up although no flight begins, so it cannot fire in a later frame. The
    // card stays on its start and the face stays off, as SetUp left it.
    TEST_F(CardFlightTest, AFlightStartingOnItsTargetNeverFlies)
    {
        Ref<CardFlight> flight = MakeFlight(Vector3(0, 0, 0), Vector3(0.05f, 0.04f, 0));  // 0.064 away
        flight->startRequested = true;
        Frames(3, 0.1f);
        EXPECT_FALSE(flight->flying);
        EXPECT_FALSE(flight->startRequested);
        EXPECT_FALSE(face->get_gameObject()->get_activeSelf()) << "no landing either";
        EXPECT_NEAR(At(flight->get_gameObject()).x, 0.0f, 1e-6f);
    }
}
