#pragma once
// The classes the scripting bridge's tests call and look up:
//   managed, image "Game.dll" (namespace "Game"): Echo (one echoing method per argument
//   kind, throwing and counting methods), EchoDerived, the generic class Box<T>,
//   Outer with nested Inner, the value type Pair, the enum Shade, Constructed (counting and
//   throwing constructors), Abstract, Script (a script class), Transform (a script class
//   that shares an engine class's name), CustomTransform;
//   managed, image "MorvaEngine.dll" beside the managed API and the test engine assembly:
//   ScriptingTestWidget (an engine-object wrapper class), ScriptingTestPlain (same name as an
//   engine class but no MorvaEngine.Object), Spatial in "MorvaEngine.Audio" and
//   "MorvaEngine.Video";
//   engine classes (class IDs 900200 to 900202): ScriptingTestWidget, ScriptingTestGadget
//   (no managed class of its own), ScriptingTestPlain.
// The engine's own managed classes are the API's (Managed/Api, namespace MorvaEngine), with
// the few it lacks from the test engine assembly (namespace TestEngine).

#include "Managed/Api/Animation/AnimationEvent.h"
#include "Managed/Api/Animation/AnimationTypes.h"
#include "Managed/Api/Animation/Playables.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Assets/AssetBundle.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Attributes.h"
#include "Managed/Api/Core/MorvaException.h"
#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Core/SetupCoroutine.h"
#include "Managed/Api/Core/UnhandledExceptionHandler.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Math/Bounds.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Gradient.h"
#include "Managed/Api/Math/Matrix4x4.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/CullingGroup.h"
#include "Managed/Api/Rendering/Display.h"
#include "Managed/Api/Rendering/RenderPipeline.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/Api/iOS/Notifications.h"
#include "Platform/ClassLibrary/Tests/EngineAssembly/EngineAssembly.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"

class ManagedBehaviour;

namespace Game
{
    using namespace quorax;

    enum class Shade : int32_t
    {
        Light = 1,
        Dark = 7,
    };
    QUORAX_ENUM(Shade, "Game", "Shade")

    struct Pair
    {
        QUORAX_STRUCT(Pair, "Game", "Pair")
        int32_t a, b;
        int32_t Sum() const { return a * 10 + b; }
    };

    class Echo : public System::Object
    {
        QUORAX_CLASS(Echo, "Game", "Echo", System::Object)

    public:
        virtual bool EchoBool(bool value) { return value; }
        virtual int32_t EchoInt(int32_t value) { return value; }
        virtual float EchoFloat(float value) { return value; }
        virtual double EchoDouble(double value) { return value; }
        virtual Ref<System::String> EchoString(Ref<System::String> value) { return value; }
        virtual Ref<System::Object> EchoObject(Ref<System::Object> value) { return value; }
        virtual Pair EchoStruct(Pair value) { return value; }
        virtual Ref<quorax::Array<int32_t>> EchoArray(Ref<quorax::Array<int32_t>> value) { return value; }
        virtual Shade EchoEnum(Shade value) { return value; }
        virtual int64_t EchoInt64(int64_t value) { return value; }
        virtual System::IntPtr EchoPointer(System::IntPtr value) { return value; }
        virtual uint64_t EchoUInt64(uint64_t value) { return value; }
        virtual void EchoOut(int32_t& value) { value = value * 2 + 1; }
        // Two arguments: a * 1000 + b.
        int32_t Combine(int32_t a, int32_t b) { return a * 1000 + b; }

        void NoArguments() { ++m_Calls; }
        bool ThrowsInsteadOfTrue();
        int32_t ThrowsInsteadOfSeven();
        static int32_t StaticTwice(int32_t value) { return value * 2; }
        int32_t Overloaded() { return 0; }
        int32_t Overloaded(int32_t value) { return value; }
        template<class T>
        int32_t Pick() { return (int32_t)sizeof(T); }

        int32_t m_Calls;
    };

    class EchoDerived : public Echo
    {
        QUORAX_CLASS(EchoDerived, "Game", "EchoDerived", Echo)

    public:
        void OwnMethod() {}
    };

    template<class T>
    class Box : public Echo
    {
        QUORAX_GENERIC_CLASS(Box, "Game.dll", "Game", "Box`1", Echo)

    public:
        T m_Value;
    };
    template<class T>
    QUORAX_DESCRIBE(Box<T>)
    {
        QUORAX_FIELD(m_Value);
    }

    class Outer : public System::Object
    {
        QUORAX_CLASS(Outer, "Game", "Outer", System::Object)

    public:
        class Inner : public System::Object
        {
            QUORAX_CLASS(Inner, "Game", "Inner", System::Object)

        public:
            class Deepest : public System::Object
            {
                QUORAX_CLASS(Deepest, "Game", "Deepest", System::Object)
            };
        };
    };

    class Constructed : public System::Object
    {
        QUORAX_CLASS(Constructed, "Game", "Constructed", System::Object)

    public:
        Constructed() { ++s_Constructions; }
        static inline int32_t s_Constructions;
    };

    class ThrowingConstructed : public System::Object
    {
        QUORAX_CLASS(ThrowingConstructed, "Game", "ThrowingConstructed", System::Object)

    public:
        ThrowingConstructed();
    };

    class Abstract : public System::Object
    {
        QUORAX_CLASS(Abstract, "Game", "Abstract", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
    };

    class Script : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Script, "Game", "Script", MorvaEngine::ManagedBehaviour)
    };

    class Transform : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Transform, "Game", "Transform", MorvaEngine::ManagedBehaviour)
    };

    class CustomTransform : public MorvaEngine::Transform
    {
        QUORAX_CLASS(CustomTransform, "Game", "CustomTransform", MorvaEngine::Transform)
    };
}

namespace ScriptingTestEngine
{
    using namespace quorax;

    class ScriptingTestWidget : public MorvaEngine::Object
    {
        QUORAX_CLASS(ScriptingTestWidget, "MorvaEngine", "ScriptingTestWidget", MorvaEngine::Object)
    };

    class ScriptingTestPlain : public System::Object
    {
        QUORAX_CLASS(ScriptingTestPlain, "MorvaEngine", "ScriptingTestPlain", System::Object)
    };

    namespace Audio
    {
        class Spatial : public System::Object
        {
            QUORAX_CLASS(Spatial, "MorvaEngine.Audio", "Spatial", System::Object)
        };
    }
    namespace Video
    {
        class Spatial : public System::Object
        {
            QUORAX_CLASS(Spatial, "MorvaEngine.Video", "Spatial", System::Object)
        };
    }
}

// [SECTION] Engine classes
class ScriptingTestWidget : public NamedObject
{
    MORVA_OBJECT_CLASS(ScriptingTestWidget, NamedObject)
public:
    enum { kClassID = 900200 };
    ScriptingTestWidget(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
};

class ScriptingTestGadget : public ScriptingTestWidget
{
    MORVA_OBJECT_CLASS(ScriptingTestGadget, ScriptingTestWidget)
public:
    enum { kClassID = 900201 };
    ScriptingTestGadget(MemLabelIdentifier label, CreationMode mode) : ScriptingTestWidget(label, mode) {}
};

class ScriptingTestPlain : public NamedObject
{
    MORVA_OBJECT_CLASS(ScriptingTestPlain, NamedObject)
public:
    enum { kClassID = 900202 };
    ScriptingTestPlain(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
};

