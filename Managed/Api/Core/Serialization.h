#pragma once
// [SECTION] What the engine's managed-field serializer looks up by name:
// MorvaEngine.ISerializationCallbackReceiver (OnBeforeSerialize runs before an object is
// written, OnAfterDeserialize after it has been read), MorvaEngine.SerializeField (a
// non-public field that is serialized) and
// MorvaEngine.Serialization.FormerlySerializedAsAttribute (an earlier name the reader also
// accepts for a field).

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class ISerializationCallbackReceiver
    {
        QUORAX_INTERFACE(ISerializationCallbackReceiver, "MorvaEngine", "ISerializationCallbackReceiver")

    public:
        struct Table
        {
            void (*OnBeforeSerialize)(QuoraxObject* self);
            void (*OnAfterDeserialize)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self) { Self<C>(self)->OnBeforeSerialize(); },
                                          [](QuoraxObject* self) { Self<C>(self)->OnAfterDeserialize(); } };
        void OnBeforeSerialize() { QuoraxTable().OnBeforeSerialize(QuoraxThis()); }
        void OnAfterDeserialize() { QuoraxTable().OnAfterDeserialize(QuoraxThis()); }
    };

    class SerializeField final : public System::Attribute
    {
        QUORAX_CLASS(SerializeField, "MorvaEngine", "SerializeField", System::Attribute)
    };

    namespace Serialization
    {
        class FormerlySerializedAsAttribute final : public System::Attribute
        {
            QUORAX_CLASS(FormerlySerializedAsAttribute, "MorvaEngine.Serialization", "FormerlySerializedAsAttribute", System::Attribute)

        public:
            explicit FormerlySerializedAsAttribute(Ref<System::String> oldName) { m_oldName = oldName; }
            Ref<System::String> get_oldName() const { return m_oldName; }

        private:
            Ref<System::String> m_oldName;
        };
    }
}
