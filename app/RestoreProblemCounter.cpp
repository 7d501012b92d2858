/*
 * Puts itself in front of the log's current sink, counts the error lines whose object leads to a
 * node with a state serializer, and hands each line on.
 */
#include "app/RestoreProblemCounter.h"

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "persistence/PersistentStateSerializer.h"

namespace App {

namespace {

// A line without an object gives null here and is not counted.
const Engine::Node* NodeOf(const Engine::Object* context)
{
    if (const auto* node = dynamic_cast<const Engine::Node*>(context))
        return node;
    if (const auto* component = dynamic_cast<const Engine::Component*>(context))
        return &component->GetNode();
    return nullptr;
}

} // namespace

// The sink must be read before SetSink replaces it; afterwards forwardTo would be this object and
// Write would call itself endlessly.
RestoreProblemCounter::RestoreProblemCounter() : forwardTo(Engine::Log::Sink())
{
    previous = Engine::Log::SetSink(this);
}

RestoreProblemCounter::~RestoreProblemCounter() { Engine::Log::SetSink(previous); }

void RestoreProblemCounter::Write(Engine::ELogLevel level, std::string_view text, const Engine::Object* context)
{
    if (level == Engine::ELogLevel::Error)
        if (const Engine::Node* node = NodeOf(context); node && node->GetComponent<Persistence::PersistentStateSerializer>())
            ++count;
    forwardTo->Write(level, text, context);
}

} // namespace App
