#include "Managed/Api/Core/Serialization.h"

QUORAX_REGISTER(MorvaEngine::ISerializationCallbackReceiver, MorvaEngine::kImage)
{
    QUORAX_METHOD(OnBeforeSerialize);
    QUORAX_METHOD(OnAfterDeserialize);
}

QUORAX_REGISTER(MorvaEngine::SerializeField, MorvaEngine::kImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::Field);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::Serialization::FormerlySerializedAsAttribute, MorvaEngine::kImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::Field, true, false);
    QUORAX_FIELD(m_oldName, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::String>);
    QUORAX_METHOD(get_oldName);
}
