// The 2D joints, effectors and queries end to end in the headless player: a data folder
// whose first scene holds a hinge chain hanging from the world, a one-way platform (a box
// lands on it from above, a rising one passes it from below), a conveyor carrying a crate,
// a buoyancy pool with a floating box, an area of wind pushing a falling ball, a particle
// system that does not play on awake, and a camera. A test script on the camera asks the
// world through the managed API at fixed frames (the first hit of Physics2D.Raycast, the hits
// of Raycast into a results array, GetRayIntersectionAll at the crate, the camera's 2D
// picking at the crate) and starts the particle system with ParticleSystem.Play(); another
// logs the 2D collision messages of the moving bodies. 300 frames on the virtual clock: the
// bodies' poses every tenth frame, the messages and the query results are compared with the
// reviewed golden file beside this one, and two runs, each in a process of its own, must
// give the same text.
//
// With MORVA_UPDATE_GOLDEN set the first run's record is written as the new golden.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Particles/ParticleSystem.h"
#include "Managed/Api/Physics/Physics2D.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Effectors/AreaEffector2D.h"
#include "Runtime/Physics2D/Effectors/BuoyancyEffector2D.h"
#include "Runtime/Physics2D/Effectors/PlatformEffector2D.h"
#include "Runtime/Physics2D/Effectors/SurfaceEffector2D.h"
#include "Runtime/Physics2D/Joints/HingeJoint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

using quorax::Ref;

namespace scenario_physics2d_play
{
    // Plays the scene in a child run and records it as text for comparison. main sends a --play
    // call to PlayAndPrint and any other call to the scenario support, which gets Options to build
    // the data folder and Play to start the two child runs. In the child, both scripts and the
    // frame loop append through Add() to one shared log, stamped with the frame number the loop
    // has set beforehand. A pose block is added after its frame has run, so it follows that
    // frame's messages and query results. The log is written out in arrival order, so a change in
    // the order of calls shows up as a difference.
    constexpr int kFrames = 300;
    constexpr int kPoseEvery = 10;
    // Falls after the pose blocks of frames 9, 19 and 29, so the record covers the particle system
    // both before and after the call to Play().
    constexpr int kPlayFrame = 30;
    // 299 is the last frame, kFrames - 1; a larger number here would never be reached and would
    // drop its queries without a message.
    const int kQueryFrames[] = {20, 120, 200, 299};
    // The names must match objects in Options(). One that is not found gives a "no" line in the
    // record instead of ending the run.
    const char* const kBodies[] = {"Link0", "Link1", "Link2", "Lander", "Riser", "Crate", "Floater", "Leaf"};

    // Written by the loop in PlayAndPrint and read by Add() and by the probe, which picks its
    // actions by this number.
    int& CurrentFrame()
    {
        static int s_Frame = 0;
        return s_Frame;
    }

    std::vector<std::string>& Log()
    {
        static std::vector<std::string> s_Log;
        return s_Log;
    }

    // Gives lines such as "f30 Play Sparks". The frame is read at the time of the call, so the
    // loop must have set it already.
    void Add(const std::string& line) { Log().push_back("f" + std::to_string(CurrentFrame()) + " " + line); }

    std::string Number(float value)
    {
        char text[32];
        // Adding 0.0f removes the sign of a negative zero, so that an exact zero has one spelling
        // in the compared text.
        snprintf(text, sizeof(text), "%.3f", value + 0.0f);
        return text;
    }

    std::string NameOf(Ref<MorvaEngine::Collider2D> collider)
    {
        // A null collider becomes "-", so a ray that hits nothing still leaves a full line in the
        // record.
        return collider == nullptr ? "-" : scenario::Utf8(collider->get_gameObject()->get_name());
    }

    std::string HitText(const MorvaEngine::RaycastHit2D& hit)
    {
        return NameOf(hit.m_Collider) + " p=(" + Number(hit.m_Point.x) + " " + Number(hit.m_Point.y) + ") n=(" +
               Number(hit.m_Normal.x) + " " + Number(hit.m_Normal.y) + ") d=" + Number(hit.m_Distance) +
               " f=" + Number(hit.m_Fraction);
    }
}

// [SECTION] The scenario's scripts
class ScenarioQueryProbe : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioQueryProbe, "", "ScenarioQueryProbe", MorvaEngine::ManagedBehaviour)

public:
    ScenarioQueryProbe() {}

    void Update()
    {
        using namespace scenario_physics2d_play;
        using MorvaEngine::Vector2;
        using MorvaEngine::Vector3;
        const int frame = CurrentFrame();
        // Stands before the early return below, because frame 30 is not one of the query frames
        // and would otherwise never start the system.
        if (frame == kPlayFrame)
        {
            // Used without a null test: PlayAndPrint has already refused to run the frames unless
            // this object and its particle system were found.
            Ref<MorvaEngine::GameObject> sparks = MorvaEngine::GameObject::Find(QUORAX_STR("Sparks"));
            sparks->GetComponent<MorvaEngine::ParticleSystem>()->Play();
            Add("Play Sparks");
        }
        bool query = false;
        for (int at : kQueryFrames)
            query = query || at == frame;
        if (!query)
            return;

        // Along the platform's height from the far left.
        Add("Raycast " + HitText(MorvaEngine::Physics2D::Raycast(Vector2(-14.0f, 0.0f), Vector2(1.0f, 0.0f))));

        // Straight down through the middle of the scene, into a results array of 8.
        Ref<quorax::Array<MorvaEngine::RaycastHit2D>> results = quorax::Array<MorvaEngine::RaycastHit2D>::New(8);
        MorvaEngine::ContactFilter2D filter = MorvaEngine::ContactFilter2D::CreateLegacyFilter(-5, -INFINITY, INFINITY);
        // At x 3 the ray runs down over the belt, which covers x -0.5 to 4.5, and over the ground
        // beneath it. The array is filled in place and the returned count says how many entries
        // are hits.
        const int32_t count = MorvaEngine::Physics2D::Raycast(Vector2(3.0f, 6.0f), Vector2(0.0f, -1.0f), filter, results);
        Add("RaycastNonAlloc " + std::to_string(count));
        // Bounded by the count and not by the 8 slots, as the slots past the count hold no hit of
        // this query.
        for (int32_t i = 0; i < count; ++i)
            Add("  " + HitText(results->at(i)));

        // Into the screen at the crate: the colliders under it, then the camera's pick.
        Ref<MorvaEngine::GameObject> crate = MorvaEngine::GameObject::Find(QUORAX_STR("Crate"));
        // Read anew at each query, since the crate falls and is carried along; a fixed point would
        // soon miss it.
        const Vector3 at = crate->get_transform()->get_position();
        const MorvaEngine::Ray ray(Vector3(at.x, at.y, -10.0f), Vector3(0.0f, 0.0f, 1.0f));
        Ref<quorax::Array<MorvaEngine::RaycastHit2D>> all = MorvaEngine::Physics2D::GetRayIntersectionAll(ray);
        // -1 stands for a null array, so it cannot be mistaken for a query that found nothing.
        Add("GetRayIntersectionAll " + std::to_string(all == nullptr ? -1 : all->get_Length()));
        for (int32_t i = 0; all != nullptr && i < all->get_Length(); ++i)
            Add("  " + HitText(all->at(i)));
        // Into the screen where nothing is: an empty array, not null.
        const MorvaEngine::Ray miss(Vector3(0.0f, 7.5f, -10.0f), Vector3(0.0f, 0.0f, 1.0f));
        // No collider starts near (0, 7.5): the highest one, Leaf, has its top at y 4.25, and
        // Riser, which does climb, starts at x -4.5.
        Ref<quorax::Array<MorvaEngine::RaycastHit2D>> none = MorvaEngine::Physics2D::GetRayIntersectionAll(miss);
        Add("GetRayIntersectionAll at nothing " + std::to_string(none == nullptr ? -1 : none->get_Length()));
        // Uses the same ray as the crate query above, so both answers can be held against each
        // other. The camera is taken from the script's own object, so this script has to sit on
        // the one with the Camera.
        Ref<MorvaEngine::GameObject> picked =
            get_gameObject()->GetComponent<MorvaEngine::Camera>()->RaycastTry2D(ray, INFINITY, -1);
        Add("RaycastTry2D " + (picked == nullptr ? std::string("-") : scenario::Utf8(picked->get_name())));
    }
};

QUORAX_REGISTER(ScenarioQueryProbe, "ScenarioScripts.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Update);
}

// Records enter and exit but not stay, so a body at rest adds no line per frame and the record
// shows just the changes.
class ScenarioContact2DLog : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioContact2DLog, "", "ScenarioContact2DLog", MorvaEngine::ManagedBehaviour)

public:
    ScenarioContact2DLog() {}
    void OnCollisionEnter2D(Ref<MorvaEngine::Collision2D> collision) { LogCollision("OnCollisionEnter2D", collision); }
    void OnCollisionExit2D(Ref<MorvaEngine::Collision2D> collision) { LogCollision("OnCollisionExit2D", collision); }
    void OnTriggerEnter2D(Ref<MorvaEngine::Collider2D> other) { LogOther("OnTriggerEnter2D", other); }
    void OnTriggerExit2D(Ref<MorvaEngine::Collider2D> other) { LogOther("OnTriggerExit2D", other); }

private:
    void LogOther(const char* message, Ref<MorvaEngine::Collider2D> other, const char* tail = "")
    {
        // Common end of trigger and collision messages. The tail is empty for triggers and carries
        // the enabled flag or the null mark for collisions.
        scenario_physics2d_play::Add(std::string(message) + " @" + scenario::Utf8(get_gameObject()->get_name()) +
                                     " other=" + scenario_physics2d_play::NameOf(other) + tail);
    }

    // A one-way platform's contact from below is reported disabled.
    void LogCollision(const char* message, Ref<MorvaEngine::Collision2D> collision)
    {
        // The tail is needed because NameOf already prints "-" for a null collider; " <null>"
        // shows that the whole collision was missing.
        if (collision == nullptr)
            LogOther(message, nullptr, " <null>");
        else
            LogOther(message, collision->get_collider(), collision->get_enabled() ? " enabled=1" : " enabled=0");
    }
};

QUORAX_REGISTER(ScenarioContact2DLog, "ScenarioScripts.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnCollisionEnter2D);
    QUORAX_METHOD(OnCollisionExit2D);
    QUORAX_METHOD(OnTriggerEnter2D);
    QUORAX_METHOD(OnTriggerExit2D);
}

namespace scenario_physics2d_play
{
    // [SECTION] The data folder
    enum Piece : int
    {
        // These numbers pass through the void* userData from Native() to SetPiece(). The ground is
        // 0 and therefore arrives as a null pointer.
        kGround,
        kLink,
        kPlatform,
        kLander,
        kRiser,
        kBelt,
        kCrate,
        kPool,
        kFloater,
        kWind,
        kLeaf,
        kSparks,
        kView,
    };

    BoxCollider2D& Box(GameObject& gameObject, float width, float height)
    {
        // Dereferenced without a test, so the piece's component list in Options() must hold a
        // BoxCollider2D. The reference is returned so that callers can set the trigger and
        // effector flags on the same box.
        BoxCollider2D& box = *gameObject.QueryComponent<BoxCollider2D>();
        box.SetSize(Vector2f(width, height));
        return box;
    }

    // Fields only: nothing is woken in the builder.
    void SetPiece(GameObject& gameObject, void* userData)
    {
        switch ((Piece)(intptr_t)userData)
        {
        case kGround: Box(gameObject, 30.0f, 1.0f); break;
        case kLink:
        {
            // Laid out to the right of the first link's left end; each hangs from the one
            // before, the first from the world.
            Box(gameObject, 0.9f, 0.3f);
            HingeJoint2D& hinge = *gameObject.QueryComponent<HingeJoint2D>();
            // The link is 0.9 wide, so -0.45 is the middle of its left edge. For Link0 at x -11.55
            // that puts the pivot at x -12.
            hinge.SetAnchor(Vector2f(-0.45f, 0.0f));
            hinge.SetAutoConfigureConnectedAnchor(true);
            const std::string name = gameObject.GetName();
            // Link0 gets no connected body, which is what ties it to the world.
            if (name != "Link0")
            {
                // Takes the last character as the number: "Link2" gives 2 - 1 and so "Link1". This
                // holds for a single digit, so a name such as "Link10" would need other parsing.
                const std::string previous = "Link" + std::to_string(name.back() - '0' - 1);
                // The earlier link must already exist when this runs, so the links have to be
                // listed in rising order in Options().
                GameObject* before = scenario::FindGameObject(previous.c_str());
                // A link that is not found leaves the joint without a body here; PlayAndPrint
                // checks the connected body of Link2 before the first frame.
                hinge.SetConnectedRigidbody(before != nullptr ? before->QueryComponent<Rigidbody2D>() : nullptr);
            }
            break;
        }
        case kPlatform: Box(gameObject, 3.0f, 0.3f).SetUsedByEffector(true); break;
        case kLander: Box(gameObject, 0.5f, 0.5f); break;
        case kRiser:
            Box(gameObject, 0.5f, 0.5f);
            // A negative scale turns gravity round, so this body accelerates upwards at 0.4 of its
            // strength and meets the platform from below.
            gameObject.QueryComponent<Rigidbody2D>()->SetGravityScale(-0.4f);
            break;
        case kBelt:
            // Without this flag the box would be plain ground and the surface effector's speed
            // would not act on the crate.
            Box(gameObject, 5.0f, 0.4f).SetUsedByEffector(true);
            gameObject.QueryComponent<SurfaceEffector2D>()->SetSpeed(2.0f);
            break;
        case kCrate: Box(gameObject, 0.6f, 0.6f); break;
        case kPool:
        {
            BoxCollider2D& water = Box(gameObject, 4.0f, 3.0f);
            // A trigger, so that the floater sinks in instead of landing on the box; the effector
            // flag then lets the buoyancy act on what overlaps it.
            water.SetIsTrigger(true);
            water.SetUsedByEffector(true);
            BuoyancyEffector2D& buoyancy = *gameObject.QueryComponent<BuoyancyEffector2D>();
            // Half of the box's height of 3, which is its top edge measured from its centre.
            buoyancy.SetSurfaceLevel(1.5f);
            buoyancy.SetDensity(2.0f);
            buoyancy.SetLinearDrag(1.0f);
            break;
        }
        case kFloater: Box(gameObject, 0.8f, 0.8f); break;
        case kWind:
        {
            BoxCollider2D& air = Box(gameObject, 3.0f, 6.0f);
            // Trigger and effector flag go together as for the pool: bodies pass through the area
            // and are pushed while inside.
            air.SetIsTrigger(true);
            air.SetUsedByEffector(true);
            AreaEffector2D& wind = *gameObject.QueryComponent<AreaEffector2D>();
            // Angle 0 points along x, so the push is sideways and can be told apart from the fall.
            wind.SetForceAngle(0.0f);
            wind.SetForceMagnitude(4.0f);
            break;
        }
        case kLeaf: gameObject.QueryComponent<CircleCollider2D>()->SetRadius(0.25f); break;
        case kSparks:
        {
            ParticleSystem& system = *gameObject.QueryComponent<ParticleSystem>();
            // Off, so that the probe's call at kPlayFrame is what starts the system.
            system.GetReadOnlyState().playOnAwake = false;
            // A fixed seed in place of an automatic one makes the particles repeat; the particle
            // counts in the pose blocks would otherwise differ between the two runs. The state is
            // written here through the returned reference in spite of the getter's name.
            system.GetReadOnlyState().autoRandomSeed = false;
            system.GetReadOnlyState().randomSeed = 228u;
            break;
        }
        case kView:
        {
            Camera& camera = *gameObject.QueryComponent<Camera>();
            camera.SetOrthographic(true);
            camera.SetOrthographicSize(8.0f);
            break;
        }
        }
    }

    DataFolderNativeObject Native(const char* path, float x, float y, std::vector<core::string> components, Piece piece,
                                  float z = 0.0f)
    {
        DataFolderNativeObject native;
        native.path = path;
        native.x = x;
        native.y = y;
        // Stays 0 for the pieces with colliders; the camera is the one object that passes another
        // depth.
        native.z = z;
        native.components = std::move(components);
        native.setFields = &SetPiece;
        native.userData = (void*)(intptr_t)piece;
        return native;
    }

    // Moving bodies alone carry the contact script, so a contact with the platform, belt or ground
    // is logged from the body's side. The chain links are left out and show up through their
    // poses.
    const char* const kLogged[] = {"Lander", "Riser", "Crate", "Floater", "Leaf"};

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        std::vector<DataFolderNativeObject>& o = options.m_NativeObjects;
        o.push_back(Native("Ground", 0.0f, -5.5f, {"BoxCollider2D"}, kGround));
        o.push_back(Native("Link0", -11.55f, 3.0f, {"Rigidbody2D", "BoxCollider2D", "HingeJoint2D"}, kLink));
        // The links are 0.95 apart and 0.9 wide, which leaves a gap of 0.05, so neighbours do not
        // overlap at the start.
        o.push_back(Native("Link1", -10.6f, 3.0f, {"Rigidbody2D", "BoxCollider2D", "HingeJoint2D"}, kLink));
        o.push_back(Native("Link2", -9.65f, 3.0f, {"Rigidbody2D", "BoxCollider2D", "HingeJoint2D"}, kLink));
        o.push_back(Native("Platform", -4.0f, 0.0f, {"BoxCollider2D", "PlatformEffector2D"}, kPlatform));
        // Spans x -3.75 to -3.25 while Riser covers -4.75 to -4.25. Both are within the platform's
        // -5.5 to -2.5 but clear of each other, so they can use it without colliding.
        o.push_back(Native("Lander", -3.5f, 2.5f, {"Rigidbody2D", "BoxCollider2D"}, kLander));
        o.push_back(Native("Riser", -4.5f, -3.0f, {"Rigidbody2D", "BoxCollider2D"}, kRiser));
        o.push_back(Native("Belt", 2.0f, -2.0f, {"BoxCollider2D", "SurfaceEffector2D"}, kBelt));
        // Starts near the left end of the belt with its bottom at y -1.3, 0.5 above the belt's
        // top, so it drops on before it is carried.
        o.push_back(Native("Crate", 0.5f, -1.0f, {"Rigidbody2D", "BoxCollider2D"}, kCrate));
        // Reaches from y -5 to -2, so its floor is the top of the ground, and the floater starts
        // well above it.
        o.push_back(Native("Pool", 8.0f, -3.5f, {"BoxCollider2D", "BuoyancyEffector2D"}, kPool));
        o.push_back(Native("Floater", 8.0f, 1.0f, {"Rigidbody2D", "BoxCollider2D"}, kFloater));
        o.push_back(Native("Wind", 12.5f, 0.0f, {"BoxCollider2D", "AreaEffector2D"}, kWind));
        // Its lowest point is y 3.75 and the wind area begins at y 3, so the record has a stretch
        // of free fall before the push.
        o.push_back(Native("Leaf", 12.0f, 4.0f, {"Rigidbody2D", "CircleCollider2D"}, kLeaf));
        o.push_back(Native("Sparks", 0.0f, 4.0f, {"ParticleSystem"}, kSparks));
        // Set back to z -10, the depth from which the probe's rays into the screen also start.
        o.push_back(Native("View", 0.0f, 0.0f, {"Camera"}, kView, -10.0f));
        // The order of these two entries fixes the numbers used below: 0 is the probe, given to
        // the camera, and 1 the contact log.
        options.m_Scripts.push_back(DataFolderScript{"ScenarioQueryProbe", "", "ScenarioScripts.dll", 0});
        options.m_Scripts.push_back(DataFolderScript{"ScenarioContact2DLog", "", "ScenarioScripts.dll", 0});
        options.m_ScriptComponents.push_back(scenario::ScriptComponent("View", 0));
        for (const char* path : kLogged)
            options.m_ScriptComponents.push_back(scenario::ScriptComponent(path, 1));
        return options;
    }

    // [SECTION] One run: poses, messages and query results
    void AddPoses()
    {
        for (const char* name : kBodies)
        {
            GameObject* gameObject = scenario::FindGameObject(name);
            if (gameObject == nullptr)
            {
                Add(std::string("no ") + name);
                continue;
            }
            Vector3f p;
            Quaternionf q;
            gameObject->QueryComponent<Transform>()->GetPositionAndRotation(p, q);
            // For a turn about z alone, z and w are the sine and cosine of half the angle, hence
            // the doubling; 57.29578 converts radians to degrees. With z and w both 0.7071, atan2f
            // gives 45 degrees and the result is 90.
            const float angle = 2.0f * atan2f(q.z, q.w) * 57.29578f;
            Add(std::string("  ") + name + " (" + Number(p.x) + " " + Number(p.y) + ") " + Number(angle));
        }
    }

    int PlayAndPrint(int argc, char** argv)
    {
        // Opened first, so that a bad path ends the run before the player is started.
        FILE* out = fopen(argv[3], "wb");
        if (out == nullptr)
            return 1;
        scenario::StartPlayer(argv[2], argc, argv);
        GameObject* sparksObject = scenario::FindGameObject("Sparks");
        ParticleSystem* sparks = sparksObject != nullptr ? sparksObject->QueryComponent<ParticleSystem>() : nullptr;
        GameObject* link2 = scenario::FindGameObject("Link2");
        HingeJoint2D* hinge = link2 != nullptr ? link2->QueryComponent<HingeJoint2D>() : nullptr;
        // The joint test covers the lookup by name in SetPiece: had Link1 not been found while
        // Link2 was built, its connected body would be null here.
        if (sparks == nullptr || hinge == nullptr || hinge->GetConnectedRigidbody() == nullptr)
        {
            fprintf(stderr, "the scene did not load as built\n");
            return 1;
        }
        for (int frame = 0; frame < kFrames; ++frame)
        {
            // Must come before Frame(), since the scripts run inside it and read this number.
            CurrentFrame() = frame;
            scenario::Frame();
            // True for frames 9, 19 and so on up to 299, so the last frame is included and the
            // record holds 30 pose blocks. It is tested after the frame, so the poses are those
            // the step ended with.
            if (frame % kPoseEvery == kPoseEvery - 1)
            {
                Add("poses, sparks " + std::string(sparks->IsPlaying() ? "playing " : "stopped ") +
                    std::to_string(sparks->GetParticleCount()));
                AddPoses();
            }
        }
        // Written out as collected, with no sorting, so the order of the messages within a frame
        // is compared as well.
        for (const std::string& line : Log())
            fprintf(out, "%s\n", line.c_str());
        fclose(out);
        return 0;
    }

    // [SECTION] The comparison
    void Play(const std::string& bundle, int, char**)
    {
        std::string first, second;
        // Separate files, so the second run cannot be compared with the first one's output by
        // mistake.
        const std::string firstPath = bundle + "/../play-1.txt", secondPath = bundle + "/../play-2.txt";
        CHECK(scenario::RunSelf("--play '" + bundle + "' '" + firstPath + "'", firstPath, first, "the first run"));
        CHECK(scenario::RunSelf("--play '" + bundle + "' '" + secondPath + "'", secondPath, second, "the second run"));
        // Needed beside the next check, because two empty records would be equal.
        CHECK(!first.empty());
        CHECK(first == second);
        // Adds the place of the first difference to the failed check above, as the check alone
        // does not tell which line went apart.
        if (first != second)
            scenario::PrintFirstDifference("the second run against the first", second, first);
        scenario::CheckGolden(first, MORVA_PHYSICS2D_PLAY_GOLDEN);
    }
}

int main(int argc, char** argv)
{
    // Four arguments are the program, --play, the bundle and the output path; PlayAndPrint reads
    // argv[2] and argv[3] without testing them.
    if (argc >= 4 && strcmp(argv[1], "--play") == 0)
        return scenario_physics2d_play::PlayAndPrint(argc, argv);
    return scenario::Run(argc, argv,
                         {"morva_physics2d_play", &scenario_physics2d_play::Options, &scenario_physics2d_play::Play,
                          "2D joints, effectors and queries scenario passed"});
}
