/*
 * Keeps the place, errors and postponed steps of one document load. A scope lengthens the current
 * JSON path while a value is read and cuts it back when destroyed, so scopes must end in reverse
 * order of their making. A deferred step is stored with the path of that moment and gets it back
 * when it runs.
 */
#include "engine/scene_data/SceneLoadContext.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace Engine {

void SceneLoadContext::Error(std::string_view message) { ErrorAt(path, message); }

void SceneLoadContext::ErrorAt(std::string_view jsonPath, std::string_view message)
{
    errors.push_back(fmt::format("{}: {}: {}", file, jsonPath.empty() ? "/" : jsonPath, message));
}

SceneLoadContext::Scope::Scope(SceneLoadContext& owner, std::string_view key)
    : context(owner), previousLength(owner.path.size())
{
    context.path += '/';
    context.path += key;
}

SceneLoadContext::Scope::Scope(SceneLoadContext& owner, std::size_t index)
    : context(owner), previousLength(owner.path.size())
{
    context.path += '/';
    context.path += std::to_string(index);
}

SceneLoadContext::Scope::Scope(SceneLoadContext& owner, std::size_t index, const nlohmann::json& node)
    : Scope(owner, index)
{
    // The shared constructor noted the length before the index was added, so the destructor
    // removes the index and this name together.
    constexpr std::size_t kLongest = 40;
    if (!node.is_object())
        return;
    auto name = node.find("name");
    if (name == node.end() || !name->is_string())
        return;
    const std::string& text = name->get_ref<const std::string&>();
    context.path += " (";
    if (text.size() <= kLongest) {
        context.path += text;
    } else {
        context.path.append(text, 0, kLongest);
        context.path += "...";
    }
    context.path += ')';
}

Node* SceneLoadContext::FindNode(std::string_view nodePath) const
{
    std::size_t slash = nodePath.find('/');
    std::string_view head = nodePath.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : nodePath.substr(slash + 1);
    // Top nodes may share a name, so a root without the rest of the path does not end the search.
    // For "Grave/Lid", each root named "Grave" is asked for "Lid".
    for (Node* root : roots)
        if (root->Name() == head)
            if (Node* found = root->Find(rest))
                return found;
    return nullptr;
}

void SceneLoadContext::Defer(std::function<void()> step) { deferred.emplace_back(path, std::move(step)); }

void SceneLoadContext::RunDeferred()
{
    std::string saved = path;
    // A step must not defer another one, as that would grow the list being walked.
    for (auto& [at, step] : deferred) {
        path = at;
        step();
    }
    deferred.clear();
    path = saved;
}

std::string DescribeJson(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "the number " + value.dump();
    case nlohmann::json::value_t::string: {
        // Quoted as JSON, so the cut keeps the quotes around what is shown.
        const std::string& text = value.get_ref<const std::string&>();
        const std::string shown = Abridged(text);
        if (shown.size() == text.size())
            return "the text " + value.dump();
        // Relies on Abridged marking its cut with "... (". The kept beginning is quoted again and
        // the marker follows outside the quotes.
        const std::size_t kept = shown.find("... (");
        return "the text " + nlohmann::json(text.substr(0, kept)).dump() + shown.substr(kept);
    }
    case nlohmann::json::value_t::array: return "an array of " + std::to_string(value.size());
    case nlohmann::json::value_t::object: return "an object";
    default: return "a value of another kind";
    }
}

} // namespace Engine
