// The 2D colliders and their messages end to end in the headless player: a data folder
// whose first scene holds a ground box, falling boxes and circles, an L-shaped polygon, an
// edge ramp, a trigger capsule and a composite of two overlapping boxes, every object with
// a test script that logs each 2D collision and trigger message it receives with what its
// Collision2D carries (the contacts' points, normals, separations and impulses, the colliders
// and bodies they name). 240 frames on the virtual clock are compared with the reviewed golden
// log beside this file (each frame's messages ordered by receiver and other collider), and two
// runs of the player, each in a process of its own, must give the same text.
//
// With MORVA_UPDATE_GOLDEN set the first run's log is written as the new golden.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Managed/Api/Physics/Physics2D.h"
#include "Managed/Api/Components/Components.h"
#include "Runtime/Core/Geometry/Polygon2D.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Colliders/CapsuleCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Colliders/CompositeCollider2D.h"
#include "Runtime/Physics2D/Colliders/EdgeCollider2D.h"
#include "Runtime/Physics2D/Colliders/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

using quorax::Ref;

namespace scenario_colliders2d
{
    // Runs the same program in two roles. Without --play, main hands Options and Play to the
    // scenario support, and Play starts this program twice with --play; that child run steps the
    // frames in PlayAndPrint. The script ScenarioContactLog and the frame loop share two pieces of
    // state: the loop sets CurrentFrame() before a frame, and the script stamps that number on the
    // lines it appends to Log(). After the last frame FrameOrdered parses those lines again to
    // sort them, so the text layout in Prefix, LogTrigger and LogCollision must change together
    // with the parsing.
    constexpr int kFrames = 240;

    // Returned by reference so that the frame loop can assign it and the script, which has no
    // other link to the loop, can read it.
    int& CurrentFrame()
    {
        static int s_Frame = 0;
        return s_Frame;
    }

    // A function-local static is built on the first call, so the log exists whenever a script
    // first writes, whatever the order of static initialisation. Lines stay in arrival order.
    std::vector<std::string>& Log()
    {
        static std::vector<std::string> s_Log;
        return s_Log;
    }

    // The name of the game object of the component with that instance ID ("-" for none).
    std::string NameOfComponent(int32_t instanceID)
    {
        // ID 0 is taken as no component without a lookup. A lookup that yields null ends in the
        // same "-" as a component without a game object, so a line keeps its number of fields.
        Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
        // The type test has to come before the static_cast below, which checks nothing by itself.
        if (object == nullptr || !object->Is<Morva::Component>())
            return "-";
        GameObject* go = static_cast<Morva::Component*>(object)->GetGameObjectPtr();
        return go != nullptr ? go->GetName() : "-";
    }

    std::string Format2(float x, float y)
    {
        // Text beyond 63 characters is cut by snprintf instead of overrunning the buffer.
        char text[64];
        // Adding 0.0f turns a negative zero into a positive one, so an exact zero prints as 0.000
        // whatever its sign and does not make a difference in the compared text.
        snprintf(text, sizeof(text), "(%.3f %.3f)", x + 0.0f, y + 0.0f);
        return text;
    }
}

// [SECTION] The scenario's script
class ScenarioContactLog : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioContactLog, "", "ScenarioContactLog", MorvaEngine::ManagedBehaviour)

public:
    ScenarioContactLog() {}
    void OnCollisionEnter2D(Ref<MorvaEngine::Collision2D> collision) { LogCollision("OnCollisionEnter2D", collision); }
    void OnCollisionStay2D(Ref<MorvaEngine::Collision2D> collision) { LogCollision("OnCollisionStay2D", collision); }
    void OnCollisionExit2D(Ref<MorvaEngine::Collision2D> collision) { LogCollision("OnCollisionExit2D", collision); }
    void OnTriggerEnter2D(Ref<MorvaEngine::Collider2D> other) { LogTrigger("OnTriggerEnter2D", other); }
    void OnTriggerStay2D(Ref<MorvaEngine::Collider2D> other) { LogTrigger("OnTriggerStay2D", other); }
    void OnTriggerExit2D(Ref<MorvaEngine::Collider2D> other) { LogTrigger("OnTriggerExit2D", other); }

private:
    std::string Prefix(const char* message)
    {
        // Gives for example "f12 OnTriggerEnter2D @BallA". FrameOrdered cuts the frame at the
        // first space and the receiver from the @ to the next space, so both separators are part
        // of the format.
        return "f" + std::to_string(scenario_colliders2d::CurrentFrame()) + " " + message + " @" +
               scenario::Utf8(get_gameObject()->get_name());
    }

    void LogTrigger(const char* message, Ref<MorvaEngine::Collider2D> other)
    {
        // The message and " other=" stand on one line here, with no indented lines after it;
        // FrameOrdered then reads the other collider from this line itself.
        scenario_colliders2d::Log().push_back(Prefix(message) + " other=" +
                                              (other == nullptr ? "<null>" : scenario::Utf8(other->get_gameObject()->get_name())));
    }

    void LogCollision(const char* message, Ref<MorvaEngine::Collision2D> collision)
    {
        using scenario_colliders2d::Format2;
        using scenario_colliders2d::NameOfComponent;
        std::string line = Prefix(message);
        if (collision == nullptr)
        {
            // Logged and left before the first member access. The line has no " other=", so it is
            // sorted by its receiver alone.
            scenario_colliders2d::Log().push_back(line + " <null>");
            return;
        }
        const MorvaEngine::Vector2 relative = collision->get_relativeVelocity();
        Ref<MorvaEngine::Collision2D::ContactArray> contacts = collision->get_contacts();
        // -1 marks a null array and 0 an empty one, so the log tells them apart. The loop below
        // runs zero times for both.
        const int32_t count = contacts == nullptr ? -1 : contacts->get_Length();
        line += " rv=" + Format2(relative.x, relative.y) + " enabled=" + (collision->get_enabled() ? "1" : "0") +
                " contacts=" + std::to_string(count);
        // The message line must go in before its contact lines, because FrameOrdered attaches an
        // indented line to the latest unindented one.
        scenario_colliders2d::Log().push_back(line);
        for (int32_t i = 0; i < count; ++i)
        {
            const MorvaEngine::ContactPoint2D& c = contacts->at(i);
            char numbers[96];
            snprintf(numbers, sizeof(numbers), " s=%.3f ni=%.3f ti=%.3f", c.m_Separation + 0.0f, c.m_NormalImpulse + 0.0f,
                     c.m_TangentImpulse + 0.0f);
            // The four leading spaces mark a contact line for FrameOrdered. "own" is read from
            // m_OtherCollider and "other" from m_Collider, and likewise for the bodies; swapping
            // them would also change the sort key, which takes " other=" from the first contact.
            scenario_colliders2d::Log().push_back("    p=" + Format2(c.m_Point.x, c.m_Point.y) + " n=" +
                                                  Format2(c.m_Normal.x, c.m_Normal.y) + numbers +
                                                  " own=" + NameOfComponent(c.m_OtherCollider) +
                                                  " other=" + NameOfComponent(c.m_Collider) + " body=" +
                                                  NameOfComponent(c.m_OtherRigidbody) + " otherBody=" +
                                                  NameOfComponent(c.m_Rigidbody));
        }
    }
};

QUORAX_REGISTER(ScenarioContactLog, "ScenarioScripts.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnCollisionEnter2D);
    QUORAX_METHOD(OnCollisionStay2D);
    QUORAX_METHOD(OnCollisionExit2D);
    QUORAX_METHOD(OnTriggerEnter2D);
    QUORAX_METHOD(OnTriggerStay2D);
    QUORAX_METHOD(OnTriggerExit2D);
}

namespace scenario_colliders2d
{
    // [SECTION] The data folder
    enum Piece : int
    {
        // The values travel through the void* userData: Native() stores them and SetPiece() casts
        // them back. This one is 0, so the ground's userData is a null pointer and null must not
        // be read as "no piece".
        kGround,
        kBox,
        kBall,
        kLShape,
        kRamp,
        kTrigger,
        kComposite,
        kCompositePart,
        kCompositeOtherPart,
    };

    Polygon2D::Path PathOf(std::initializer_list<Vector2f> points)
    {
        // The points keep the order of the list, which is the order in which the outline is
        // walked.
        Polygon2D::Path path;
        for (const Vector2f& p : points)
            path.push_back(p);
        return path;
    }

    // Fields only: nothing is woken in the builder.
    void SetPiece(GameObject& gameObject, void* userData)
    {
        // The cast goes through intptr_t because an integer as wide as the pointer is needed
        // before narrowing to the enum. The cases use the queried component without a null test,
        // so a piece must be paired in Options() with the component its case asks for.
        switch ((Piece)(intptr_t)userData)
        {
        case kGround: gameObject.QueryComponent<BoxCollider2D>()->SetSize(Vector2f(24.0f, 1.0f)); break;
        case kBox: gameObject.QueryComponent<BoxCollider2D>()->SetSize(Vector2f(0.8f, 0.8f)); break;
        // Shared by the four balls; 0.4 is a radius, so they are as wide as the 0.8 boxes.
        case kBall: gameObject.QueryComponent<CircleCollider2D>()->SetRadius(0.4f); break;
        case kLShape:
        {
            // Six corners, counter-clockwise, with an inward corner at (0.5, 0.5), which makes the
            // outline concave. The foot is 2 wide and 0.5 high, the upright 0.5 wide and 2 high.
            Polygon2D l;
            l.SetPath(0, PathOf({Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 0.5f), Vector2f(0.5f, 0.5f), Vector2f(0.5f, 2),
                                 Vector2f(0, 2)}));
            gameObject.QueryComponent<PolygonCollider2D>()->SetPaths(l);
            break;
        }
        case kRamp:
        {
            // Descends to the right in two slopes: 1 down over 2 across, then 0.5 down over 2.
            // With the ramp at x -6, RampBall at x -7.5 starts above the steeper part, whose
            // height there is 1.75.
            const Vector2f points[] = {Vector2f(-2.0f, 2.0f), Vector2f(0.0f, 1.0f), Vector2f(2.0f, 0.5f)};
            // The count is passed by hand and must follow the length of the array above.
            gameObject.QueryComponent<EdgeCollider2D>()->SetPoints(points, 3);
            break;
        }
        case kTrigger:
        {
            CapsuleCollider2D* capsule = gameObject.QueryComponent<CapsuleCollider2D>();
            capsule->SetSize(Vector2f(1.0f, 2.5f));
            // As a trigger it reports overlaps without stopping the ball that falls through it.
            capsule->SetIsTrigger(true);
            break;
        }
        // The composite has a Rigidbody2D of its own; static keeps it and its parts from falling
        // with the boxes and balls.
        case kComposite: gameObject.QueryComponent<Rigidbody2D>()->SetBodyType(kRigidbodyStatic); break;
        case kCompositePart:
        case kCompositeOtherPart:
        {
            // Both parts are 2 by 1 and differ by (1, 0.5) in Options(), so they overlap in an
            // area of 1 by 0.5. That overlap is what lets the composite merge them into the single
            // shape PlayAndPrint() checks for.
            BoxCollider2D* box = gameObject.QueryComponent<BoxCollider2D>();
            box->SetSize(Vector2f(2.0f, 1.0f));
            box->SetUsedByComposite(true);
            break;
        }
        }
    }

    DataFolderNativeObject Native(const char* path, float x, float y, std::vector<core::string> components, Piece piece)
    {
        DataFolderNativeObject native;
        native.path = path;
        native.x = x;
        native.y = y;
        // The list was taken by value, so it can be moved on without touching the caller's.
        native.components = std::move(components);
        native.setFields = &SetPiece;
        // The piece number itself is stored in the pointer, so there is nothing to keep alive or
        // to free.
        native.userData = (void*)(intptr_t)piece;
        return native;
    }

    // These must match the paths given in Options(), children with their parent's name in front.
    // Static pieces are listed too, so a contact can be logged from both sides.
    const char* const kLogged[] = {"Ground", "BoxA", "BoxB", "BallA", "BallB", "LShape", "Ramp", "RampBall",
                                   "Trigger", "Composite", "Composite/PartA", "Composite/PartB", "CompositeBall"};

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        // Centred at y -0.5 and 1 high, the ground has its top at y 0, from which the other
        // heights can be read directly.
        options.m_NativeObjects.push_back(Native("Ground", 0.0f, -0.5f, {"BoxCollider2D"}, kGround));
        options.m_NativeObjects.push_back(Native("BoxA", -1.0f, 2.0f, {"Rigidbody2D", "BoxCollider2D"}, kBox));
        // Spans x -1.1 to -0.3 against -1.4 to -0.6 for BoxA below it, so the two share 0.5 of
        // width and the upper box comes down off centre on the lower one.
        options.m_NativeObjects.push_back(Native("BoxB", -0.7f, 3.5f, {"Rigidbody2D", "BoxCollider2D"}, kBox));
        options.m_NativeObjects.push_back(Native("BallA", 0.6f, 5.0f, {"Rigidbody2D", "CircleCollider2D"}, kBall));
        // Its centre at x 3.4 lies over the upright of the LShape, which covers x 3.0 to 3.5 and
        // ends at y 2.
        options.m_NativeObjects.push_back(Native("BallB", 3.4f, 4.0f, {"Rigidbody2D", "CircleCollider2D"}, kBall));
        options.m_NativeObjects.push_back(Native("LShape", 3.0f, 0.0f, {"PolygonCollider2D"}, kLShape));
        options.m_NativeObjects.push_back(Native("Ramp", -6.0f, 0.0f, {"EdgeCollider2D"}, kRamp));
        options.m_NativeObjects.push_back(Native("RampBall", -7.5f, 4.0f, {"Rigidbody2D", "CircleCollider2D"}, kBall));
        // Reaches from y 0.25 to 2.75 at the x of BallA, which starts above it. A ball lying on
        // the ground still reaches up to y 0.8, inside the capsule, so stay messages can go on
        // after the fall.
        options.m_NativeObjects.push_back(Native("Trigger", 0.6f, 1.5f, {"CapsuleCollider2D"}, kTrigger));
        options.m_NativeObjects.push_back(Native("Composite", 8.0f, 0.5f, {"Rigidbody2D", "CompositeCollider2D"}, kComposite));
        options.m_NativeObjects.push_back(Native("Composite/PartA", 0.0f, 0.0f, {"BoxCollider2D"}, kCompositePart));
        options.m_NativeObjects.push_back(Native("Composite/PartB", 1.0f, 0.5f, {"BoxCollider2D"}, kCompositeOtherPart));
        options.m_NativeObjects.push_back(Native("CompositeBall", 8.5f, 4.0f, {"Rigidbody2D", "CircleCollider2D"}, kBall));
        // The first and only script of the list, so the 0 passed to ScriptComponent below refers
        // to it.
        options.m_Scripts.push_back(DataFolderScript{"ScenarioContactLog", "", "ScenarioScripts.dll", 0});
        for (const char* path : kLogged)
            options.m_ScriptComponents.push_back(scenario::ScriptComponent(path, 0));
        return options;
    }

    // The log with each frame's entries (a message line and its contact lines) stably ordered
    // by receiver and other collider. The engine reports pairs in instance-ID order, which
    // any object added to the data folder shifts; one pair's messages keep their order.
    std::vector<std::string> FrameOrdered(const std::vector<std::string>& log)
    {
        // One message with the lines that belong to it, moved as a block so that contacts never
        // part from their message.
        struct Entry
        {
            std::string frame, key;
            std::vector<std::string> lines;
        };
        std::vector<Entry> entries;
        for (const std::string& line : log)
        {
            // The empty test keeps back() from being called on an empty vector; an indented line
            // at the very start would open an entry of its own.
            if (line.compare(0, 4, "    ") == 0 && !entries.empty())
            {
                entries.back().lines.push_back(line);
                continue;
            }
            Entry entry;
            entry.frame = line.substr(0, line.find(' '));
            const size_t at = line.find('@');
            // Yields for example "@BoxA". When no space follows, find returns npos and the
            // oversized length makes substr take the rest of the line.
            entry.key = at != std::string::npos ? line.substr(at, line.find(' ', at) - at) : std::string();
            entry.lines.push_back(line);
            entries.push_back(entry);
        }
        for (Entry& entry : entries)
        {
            // The other collider: on the trigger line, or on the first contact line.
            const std::string& named = entry.lines.size() > 1 ? entry.lines[1] : entry.lines[0];
            // The space before and the equals sign after keep " otherBody=" from matching. A
            // trigger gives a key such as "@BallA other=Trigger". A collision logged without
            // contacts finds nothing, keeps the bare receiver as its key, and so sorts ahead of
            // that receiver's longer keys.
            const size_t other = named.find(" other=");
            if (other != std::string::npos)
                entry.key += named.substr(other, named.find(' ', other + 1) - other);
        }
        std::vector<std::string> ordered;
        for (size_t first = 0; first < entries.size();)
        {
            // Entries of one frame are neighbours because the log is written in frame order, so a
            // run of equal frame texts is the whole frame. The run holds at least the entry at
            // first, so the outer loop always advances.
            size_t end = first;
            while (end < entries.size() && entries[end].frame == entries[first].frame)
                ++end;
            // Equal keys must keep their arrival order, which std::sort would not promise;
            // otherwise an exit and an enter of the same pair could change places between runs.
            std::stable_sort(entries.begin() + first, entries.begin() + end,
                             [](const Entry& a, const Entry& b) { return a.key < b.key; });
            for (size_t i = first; i < end; ++i)
                ordered.insert(ordered.end(), entries[i].lines.begin(), entries[i].lines.end());
            first = end;
        }
        return ordered;
    }

    // [SECTION] One run: the log of every frame
    int PlayAndPrint(int argc, char** argv)
    {
        // Opened before the player starts, so an unwritable path ends the run with 1 at once
        // instead of after all the frames.
        FILE* out = fopen(argv[3], "wb");
        if (out == nullptr)
            return 1;
        scenario::StartPlayer(argv[2], argc, argv);
        // The composite holds its two parts' outline as one shape.
        GameObject* composite = scenario::FindGameObject("Composite");
        // Looked up after StartPlayer, since the scene's objects come from the data folder it is
        // given.
        CompositeCollider2D* union2D = composite != nullptr ? composite->QueryComponent<CompositeCollider2D>() : nullptr;
        // Checked ahead of the frames so that a failed union is reported by its cause and not as a
        // long difference in the log.
        if (union2D == nullptr || union2D->GetShapeCount() != 1 || union2D->GetSubColliders().size() != 2)
        {
            fprintf(stderr, "the composite did not unite its parts\n");
            return 1;
        }
        for (int frame = 0; frame < kFrames; ++frame)
        {
            // Set before the frame is run, because the messages sent during it read the number.
            CurrentFrame() = frame;
            scenario::Frame();
        }
        // Sorted once over the whole log after the last frame, so the script can append freely
        // while the frames run.
        for (const std::string& line : FrameOrdered(Log()))
            fprintf(out, "%s\n", line.c_str());
        fclose(out);
        return 0;
    }

    // [SECTION] The comparison
    bool RunChild(const std::string& bundle, const std::string& path, std::string& output)
    {
        // The child sees --play as argv[1], the bundle as argv[2] and the output path as argv[3].
        // The quotes keep a path with spaces in one argument.
        return scenario::RunSelf("--play '" + bundle + "' '" + path + "'", path, output, "the play child");
    }

    void Play(const std::string& bundle, int, char**)
    {
        std::string first, second;
        // The two runs write to different files beside the bundle, so the second cannot overwrite
        // or stand in for the first.
        CHECK(RunChild(bundle, bundle + "/../contacts-1.txt", first));
        CHECK(RunChild(bundle, bundle + "/../contacts-2.txt", second));
        // Two empty texts would be equal and pass the next check, so emptiness is tested on its
        // own.
        CHECK(!first.empty());
        CHECK(first == second);
        // One comparison with the golden is enough, because the second text has just been checked
        // against the first.
        scenario::CheckGolden(first, MORVA_COLLIDERS2D_GOLDEN);
    }
}

int main(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[1], "--play") == 0)
        return scenario_colliders2d::PlayAndPrint(argc, argv);
    return scenario::Run(argc, argv,
                         {"morva_colliders2d", &scenario_colliders2d::Options, &scenario_colliders2d::Play,
                          "2D colliders scenario passed"});
}
