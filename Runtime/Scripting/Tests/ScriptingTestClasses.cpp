/*
 * Enters the test classes declared in the header into two registries, which lookups by class ID or
 * by managed name then draw on. The first three rows describe engine classes. The registrations
 * further down put each managed class in an image, Game.dll or MorvaEngine.dll, and list the
 * fields, constructors and methods it exposes. The few bodies defined here just throw.
 */
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

#include "Runtime/Objects/BaseObjects/ClassList.h"

// The first number must equal the class's kClassID in the header and the second is its base's ID:
// the gadget's row names 900200, the widget.
MORVA_ADD_CLASS_ROW(ScriptingTestWidget, "", 900200, 130, false);
MORVA_ADD_CLASS_ROW(ScriptingTestGadget, "", 900201, 900200, false);
MORVA_ADD_CLASS_ROW(ScriptingTestPlain, "", 900202, 130, false);

namespace Game
{
    bool Echo::ThrowsInsteadOfTrue()
    {
        // The throw leaves the method, so a caller that receives true has missed the exception.
        Throw(New<System::InvalidOperationException>(QUORAX_STR("no true today")));
        return true;
    }

    int32_t Echo::ThrowsInsteadOfSeven()
    {
        Throw(New<System::InvalidOperationException>(QUORAX_STR("no seven today")));
        return 7;
    }

    ThrowingConstructed::ThrowingConstructed() { Throw(New<System::InvalidOperationException>(QUORAX_STR("not built"))); }
}

namespace
{
    constexpr const char* kGame = "Game.dll";
    constexpr const char* kEngine = "MorvaEngine.dll";
}

QUORAX_REGISTER_TYPE(Game::Shade, kGame);
QUORAX_REGISTER(Game::Pair, kGame)
{
    // Sum shows the field order: a = 3, b = 4 gives 34, swapped fields 43.
    QUORAX_FIELD(a);
    QUORAX_FIELD(b);
    QUORAX_METHOD(Sum);
}
QUORAX_REGISTER(Game::Echo, kGame)
{
    QUORAX_FIELD(m_Calls);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(EchoBool);
    QUORAX_METHOD(EchoInt);
    QUORAX_METHOD(EchoFloat);
    QUORAX_METHOD(EchoDouble);
    QUORAX_METHOD(EchoString);
    QUORAX_METHOD(EchoObject);
    QUORAX_METHOD(EchoStruct);
    QUORAX_METHOD(EchoArray);
    QUORAX_METHOD(EchoEnum);
    QUORAX_METHOD(EchoInt64);
    QUORAX_METHOD(EchoPointer);
    QUORAX_METHOD(EchoUInt64);
    QUORAX_METHOD(EchoOut);
    QUORAX_METHOD(Combine);
    QUORAX_METHOD(NoArguments);
    QUORAX_METHOD(ThrowsInsteadOfTrue);
    QUORAX_METHOD(ThrowsInsteadOfSeven);
    QUORAX_METHOD(StaticTwice);
    // The name alone is ambiguous, so each overload is picked by its signature.
    QUORAX_OVERLOAD(Overloaded, int32_t());
    QUORAX_OVERLOAD(Overloaded, int32_t(int32_t));
    // Registered for double, where Pick returns sizeof(double), 8.
    QUORAX_GENERIC_METHOD(Pick, (double));
}
QUORAX_REGISTER(Game::EchoDerived, kGame)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OwnMethod);
}
// Each level lists just its direct child; Deepest is reached through Inner.
QUORAX_REGISTER(Game::Outer, kGame) { QUORAX_NESTED(Game::Outer::Inner); }
QUORAX_REGISTER(Game::Outer::Inner, kGame) { QUORAX_NESTED(Game::Outer::Inner::Deepest); }
QUORAX_REGISTER(Game::Outer::Inner::Deepest, kGame) {}
QUORAX_REGISTER(Game::Constructed, kGame) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(Game::ThrowingConstructed, kGame) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER_TYPE(Game::Abstract, kGame);
QUORAX_REGISTER_TYPE(Game::Script, kGame);
QUORAX_REGISTER_TYPE(Game::Transform, kGame);
QUORAX_REGISTER_TYPE(Game::CustomTransform, kGame);

QUORAX_REGISTER_TYPE(ScriptingTestEngine::ScriptingTestWidget, kEngine);
QUORAX_REGISTER_TYPE(ScriptingTestEngine::ScriptingTestPlain, kEngine);
QUORAX_REGISTER_TYPE(ScriptingTestEngine::Audio::Spatial, kEngine);
QUORAX_REGISTER_TYPE(ScriptingTestEngine::Video::Spatial, kEngine);
