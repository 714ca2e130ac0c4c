#pragma once
// Helpers of the platform-service bindings' tests: managed texts in and out.
#include <string>

#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace platform_bindings_test
{
    using quorax_test::RaisedMessage;

    inline ScriptingStringPtr SStr(const char* utf8) { return ScriptingStringNew(utf8); }
    // "<null>" for a null string.
    inline std::string Text(ScriptingStringPtr string)
    {
        return quorax_test::Utf8(reinterpret_cast<const QuoraxString*>(string));
    }
    inline std::string Text(ScriptingObjectPtr string) { return Text(reinterpret_cast<ScriptingStringPtr>(string)); }
    template<class T>
    ScriptingObjectPtr Obj(const quorax::Ref<T>& object)
    {
        return reinterpret_cast<ScriptingObjectPtr>(object.GetObject());
    }
}
