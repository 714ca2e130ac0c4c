#pragma once
// [SECTION] System.ObsoleteAttribute: marks a type or member that should no longer be used,
// with the text a compiler shows and whether using it is an error. Reflection reads it; nothing
// acts on it at run time.

#include "Platform/Quorax/Quorax.h"

namespace System
{
    class ObsoleteAttribute final : public Attribute
    {
        QUORAX_CLASS(ObsoleteAttribute, "System", "ObsoleteAttribute", Attribute)

    public:
        ObsoleteAttribute() {}
        explicit ObsoleteAttribute(quorax::Ref<String> message) { _message = message; }
        ObsoleteAttribute(quorax::Ref<String> message, bool error)
        {
            _message = message;
            _error = error;
        }
        quorax::Ref<String> get_Message() const { return _message; }
        bool get_IsError() const { return _error; }

    private:
        quorax::Ref<String> _message;
        bool _error;
    };
}
