#pragma once
// The bridge's own units only: engine handles and the runtime's records are the same
// pointers under two names. Q() gives the runtime's view of an engine handle, the short
// functions (C, M, O, S, A, F, T, I, D, Th) the engine's view of a runtime pointer.

#include "Platform/Quorax/QuoraxTypes.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace scripting_detail
{
    inline const QuoraxClass* Q(ScriptingClassPtr p) { return reinterpret_cast<const QuoraxClass*>(p); }
    inline const MethodInfo* Q(ScriptingMethodPtr p) { return reinterpret_cast<const MethodInfo*>(p); }
    inline QuoraxObject* Q(ScriptingObjectPtr p) { return reinterpret_cast<QuoraxObject*>(p); }
    inline QuoraxString* Q(ScriptingStringPtr p) { return reinterpret_cast<QuoraxString*>(p); }
    inline QuoraxArray* Q(ScriptingArrayPtr p) { return reinterpret_cast<QuoraxArray*>(p); }
    inline const QuoraxField* Q(ScriptingFieldPtr p) { return reinterpret_cast<const QuoraxField*>(p); }
    inline const QuoraxType* Q(ScriptingTypePtr p) { return reinterpret_cast<const QuoraxType*>(p); }
    inline const QuoraxImage* Q(ScriptingImagePtr p) { return reinterpret_cast<const QuoraxImage*>(p); }
    inline QuoraxDomain* Q(ScriptingDomainPtr p) { return reinterpret_cast<QuoraxDomain*>(p); }
    inline QuoraxThread* Q(ScriptingThreadPtr p) { return reinterpret_cast<QuoraxThread*>(p); }

    inline ScriptingClassPtr C(const QuoraxClass* p) { return reinterpret_cast<ScriptingClassPtr>(const_cast<QuoraxClass*>(p)); }
    inline ScriptingMethodPtr M(const MethodInfo* p) { return reinterpret_cast<ScriptingMethodPtr>(const_cast<MethodInfo*>(p)); }
    inline ScriptingObjectPtr O(QuoraxObject* p) { return reinterpret_cast<ScriptingObjectPtr>(p); }
    inline ScriptingStringPtr S(QuoraxString* p) { return reinterpret_cast<ScriptingStringPtr>(p); }
    inline ScriptingArrayPtr A(QuoraxArray* p) { return reinterpret_cast<ScriptingArrayPtr>(p); }
    inline ScriptingFieldPtr F(const QuoraxField* p) { return reinterpret_cast<ScriptingFieldPtr>(const_cast<QuoraxField*>(p)); }
    inline ScriptingTypePtr T(const QuoraxType* p) { return reinterpret_cast<ScriptingTypePtr>(const_cast<QuoraxType*>(p)); }
    inline ScriptingImagePtr I(const QuoraxImage* p) { return reinterpret_cast<ScriptingImagePtr>(const_cast<QuoraxImage*>(p)); }
    inline ScriptingDomainPtr D(QuoraxDomain* p) { return reinterpret_cast<ScriptingDomainPtr>(p); }
    inline ScriptingThreadPtr Th(QuoraxThread* p) { return reinterpret_cast<ScriptingThreadPtr>(p); }
}
