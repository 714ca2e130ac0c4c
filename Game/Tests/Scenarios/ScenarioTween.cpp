// The tween engine end to end in the headless player, on the engine's own transforms, GUI
// textures, messages and coroutines, with frames of the virtual clock at 60 and at 30 frames
// per second: a card's move (move to, ease 17, 0.3 s) position by position with its callbacks
// in order, a move looping back and forth, a path move that faces its motion, and a colour
// tween over a hierarchy.
#include <math.h>

#include <string>
#include <vector>

#include "Game/Common/Tween.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Rendering/GUIElements.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

using quorax::Ref;
using game::Tween;
using MorvaEngine::Color;
using MorvaEngine::Vector3;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

namespace
{
    // The frame the scenario is in, and the callbacks received as "frame:name" (plain values:
    // no managed reference kept here).
    int g_Frame = 0;
    std::vector<std::string>& Received()
    {
        static std::vector<std::string> received;
        return received;
    }
}

// Receives the tweens' callbacks.
class TweenProbe : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(TweenProbe, "", "TweenProbe", MorvaEngine::ManagedBehaviour)

public:
    TweenProbe() {}
    void Began() { Received().push_back(std::to_string(g_Frame) + ":began"); }
    void Stepped() { Received().push_back(std::to_string(g_Frame) + ":stepped"); }
    void Done() { Received().push_back(std::to_string(g_Frame) + ":done"); }
};

QUORAX_REGISTER(TweenProbe, "ScenarioScripts.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Began);
    QUORAX_METHOD(Stepped);
    QUORAX_METHOD(Done);
}

namespace
{
    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{"TweenProbe", "", "ScenarioScripts.dll", 0});
        options.m_Scripts.push_back(DataFolderScript{"Tween", "", game::kGameImage, 0});
        options.m_ScriptComponents.push_back(scenario::ScriptComponent("Probe", 0));
        return options;
    }

    Ref<System::String> Text(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    Tween::Table Table(std::initializer_list<std::pair<const char*, Ref<System::Object>>> pairs)
    {
        Tween::Table table = quorax::New<System::Collections::Hashtable>();
        for (const auto& [key, value] : pairs)
            table->set_Item(Text(key), value);
        return table;
    }

    GameObjectRef NewObject(const char* name, GameObjectRef parent)
    {
        GameObjectRef go = quorax::New<MorvaEngine::GameObject>(Text(name));
        if (parent.Get() != nullptr)
            go->get_transform()->SetParent(parent->get_transform(), false);
        return go;
    }

    GameObjectRef Probe() { return MorvaEngine::GameObject::Find(Text("Probe")); }

    // One frame of the rate; the game time it advanced.
    float Step(double seconds)
    {
        ++g_Frame;
        scenario::Frame(seconds);
        return MorvaEngine::Time::get_deltaTime();
    }

    bool Near(float a, float b, float tolerance = 1e-4f) { return fabsf(a - b) <= tolerance; }
    bool Near(Vector3 a, Vector3 b, float tolerance = 1e-4f) { return Near(a.x, b.x, tolerance) && Near(a.y, b.y, tolerance) && Near(a.z, b.z, tolerance); }
    float Yaw(GameObjectRef go)
    {
        const float y = go->get_transform()->get_eulerAngles().y;
        return y > 180.0f ? y - 360.0f : y;
    }

    // [SECTION] The card move
    // Positions x of a move from 0 to 3 with ease 17 (2 to the power 10 (t - 1)) over 0.3 s:
    // each frame's step eases at the progress the frames before reached; the run's end writes
    // exactly 3. The callbacks: began and the first step in the first frame, a step a frame,
    // done (and no step) in the frame that ends the run.
    void CheckCardMove(double rate)
    {
        Received().clear();
        GameObjectRef card = NewObject("Card", nullptr);
        Tween::MoveTo(card, Table({ { Tween::kPosition, quorax::Box(Vector3(3, 0, 0)) },
                                    { Tween::kEase, quorax::Box(Tween::EaseKind::ExpoIn) },
                                    { Tween::kTime, quorax::Box(0.3f) },
                                    { Tween::kStart, Text("Began") },
                                    { Tween::kUpdate, Text("Stepped") },
                                    { Tween::kComplete, Text("Done") },
                                    { "startcalltarget", Probe() },
                                    { "updatecalltarget", Probe() },
                                    { "completecalltarget", Probe() } }));
        const int first = g_Frame + 1;
        float elapsed = 0.0f;
        std::vector<std::string> expected{ std::to_string(first) + ":began" };
        bool ended = false;
        int frames = 0;
        while (!ended && frames < 100)
        {
            const float progress = elapsed / 0.3f;
            const float dt = Step(rate);
            ++frames;
            CHECK(Near(dt, (float)rate, 1e-5f));
            const float x = card->get_transform()->get_position().x;
            if (progress < 1.0f)
            {
                CHECK(Near(x, 3.0f * exp2f(10.0f * (progress - 1.0f))));
                expected.push_back(std::to_string(g_Frame) + ":stepped");
                elapsed += dt;
            }
            else
            {
                CHECK(x == 3.0f);
                expected.push_back(std::to_string(g_Frame) + ":done");
                ended = true;
            }
        }
        CHECK(ended);
        // 0.3 s of frames, and the one that ends the run.
        CHECK(frames == (int)lround(0.3 / rate) + 1 || frames == (int)lround(0.3 / rate) + 2);
        if (Received() != expected)
            scenario::Print("received", Received());
        CHECK(Received() == expected);
        Step(rate);
        CHECK(Tween::Count() == 0);
        CHECK(!MorvaEngine::Object::op_Implicit(card->GetComponent<Tween>()));
        MorvaEngine::Object::Destroy(card);
    }

    // [SECTION] Back and forth
    // A linear move over 0.1 s that reverses without end: every run ends exactly on one end,
    // moves one way only, and each end sends done.
    void CheckReverseLoop(double rate)
    {
        Received().clear();
        GameObjectRef shuttle = NewObject("Shuttle", nullptr);
        Tween::MoveTo(shuttle, Table({ { Tween::kPosition, quorax::Box(Vector3(1, 0, 0)) },
                                       { Tween::kEase, Text("linear") },
                                       { Tween::kTime, quorax::Box(0.1f) },
                                       { Tween::kLoop, Text("reverse") },
                                       { Tween::kComplete, Text("Done") },
                                       { "completecalltarget", Probe() } }));
        std::vector<float> xs;
        for (int i = 0; i < (int)lround(0.75 / rate); ++i)
        {
            Step(rate);
            xs.push_back(shuttle->get_transform()->get_position().x);
        }
        int turns = 0, ends = 0;
        float direction = 1.0f;
        for (size_t i = 1; i < xs.size(); ++i)
        {
            CHECK(xs[i] >= 0.0f && xs[i] <= 1.0f);
            const float change = xs[i] - xs[i - 1];
            ends += xs[i] == 1.0f || xs[i] == 0.0f;
            if (change * direction < 0.0f)
            {
                CHECK(xs[i - 1] == (direction > 0 ? 1.0f : 0.0f));  // turned only at an end, exactly on it
                direction = -direction;
                ++turns;
            }
        }
        CHECK(turns >= 5);
        CHECK(ends >= turns);
        int done = 0;
        for (const std::string& r : Received())
            done += r.find(":done") != std::string::npos;
        CHECK(done == turns || done == turns + 1);
        CHECK(Tween::Count() == 1);
        Tween::Stop();
        Step(rate);
        MorvaEngine::Object::Destroy(shuttle);
    }

    // [SECTION] A path that faces its motion
    // Along +x, then round the corner along +z: the object turns to face its way (+x is a yaw
    // of 90, +z of 0) and ends on the last point.
    void CheckPathMove(double rate)
    {
        GameObjectRef runner = NewObject("Runner", nullptr);
        Ref<quorax::Array<Vector3>> path = quorax::Array<Vector3>::New(3);
        path->at(0) = Vector3(0, 0, 0);
        path->at(1) = Vector3(10, 0, 0);
        path->at(2) = Vector3(10, 0, 10);
        Tween::MoveTo(runner, Table({ { Tween::kPath, path },
                                      { Tween::kFaceMotion, quorax::Box(true) },
                                      { Tween::kEase, Text("linear") },
                                      { Tween::kTime, quorax::Box(0.5f) } }));
        float elapsed = 0.0f;
        bool facedX = false, facedZ = false;
        while (elapsed < 0.5f + 0.1f)
        {
            elapsed += Step(rate);
            const Vector3 at = runner->get_transform()->get_position();
            if (elapsed > 0.1f && elapsed < 0.2f)
                facedX = facedX || (at.x < 8.0f && Near(Yaw(runner), 90.0f, 10.0f));
            if (elapsed > 0.42f && elapsed < 0.5f)
                facedZ = facedZ || (at.z > 5.0f && Near(Yaw(runner), 0.0f, 10.0f));
        }
        CHECK(facedX);
        CHECK(facedZ);
        CHECK(Near(runner->get_transform()->get_position(), Vector3(10, 0, 10)));
        CHECK(Tween::Count() == 0);
        MorvaEngine::Object::Destroy(runner);
    }

    // [SECTION] Colours on a hierarchy
    // Every object with a GUI texture tweens to the colour together; only the object's own
    // tween calls back.
    void CheckHierarchyColour(double rate)
    {
        Received().clear();
        GameObjectRef root = NewObject("Panel", nullptr);
        GameObjectRef child = NewObject("Badge", root);
        GameObjectRef grandchild = NewObject("Glow", child);
        GameObjectRef levels[] = { root, child, grandchild };
        for (GameObjectRef& go : levels)
        {
            go->AddComponent(quorax::TypeOf<MorvaEngine::GUITexture>());
            go->GetComponent<MorvaEngine::GUITexture>()->set_color(Color(0, 0, 0, 1));
        }
        Tween::ColorTo(root, Table({ { Tween::kColor, quorax::Box(Color(1, 0.5f, 0, 1)) },
                                     { Tween::kEase, Text("linear") },
                                     { Tween::kTime, quorax::Box(0.2f) },
                                     { Tween::kComplete, Text("Done") },
                                     { "completecalltarget", Probe() } }));
        CHECK(Tween::Count() == 3);
        // Steps at progress 0, then at the progress the first frame reached, then the second's.
        const float first = Step(rate), second = Step(rate);
        Step(rate);
        const float reached = (first + second) / 0.2f;
        for (GameObjectRef& go : levels)
        {
            const Color c = go->GetComponent<MorvaEngine::GUITexture>()->get_color();
            CHECK(Near(c.r, reached) && Near(c.g, reached * 0.5f) && c.b == 0.0f && c.a == 1.0f);
        }
        for (int i = 0; i < (int)lround(0.3 / rate); ++i)
            Step(rate);
        for (GameObjectRef& go : levels)
        {
            const Color c = go->GetComponent<MorvaEngine::GUITexture>()->get_color();
            CHECK(c.r == 1.0f && c.g == 0.5f && c.b == 0.0f && c.a == 1.0f);
        }
        CHECK(Received().size() == 1);
        CHECK(Tween::Count() == 0);
        MorvaEngine::Object::Destroy(root);
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        CHECK(Probe().Get() != nullptr);
        scenario::Frame();
        for (double rate : { 1.0 / 60.0, 1.0 / 30.0 })
        {
            Step(rate);  // the first frame at a new rate still reports the old one's time
            CheckCardMove(rate);
            CheckReverseLoop(rate);
            CheckPathMove(rate);
            CheckHierarchyColour(rate);
        }
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_game_tween", &ScenarioOptions, &Play, "tween scenario passed" });
}
