/*
 * Gives each Object a slot in a shared table and turns C++ type names into cached dotted ones. The
 * constructor takes a slot, MarkDestroyed moves its generation on, and the destructor frees it for
 * another object.
 */
#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace Engine {

std::vector<std::uint32_t>& ObjectTable::freeList()
{
    // Built on first use, within an Object's constructor, so it outlives even Objects of static
    // storage.
    static std::vector<std::uint32_t> list;
    return list;
}

std::uint32_t ObjectTable::Acquire(std::uint32_t& generation)
{
    auto& table = entries();
    auto& free = freeList();
    std::uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(table.size());
        table.push_back(1);
    }
    // A reused slot keeps its count: taken at generation 1, marked destroyed (2) and released (3),
    // it starts its next owner at 3, so handles holding 1 stay empty.
    generation = table[index];
    return index;
}

void ObjectTable::Release(std::uint32_t index)
{
    entries()[index]++;
    freeList().push_back(index);
}

// Members initialise in declaration order, so the zero is written before Acquire stores the real
// generation; swapped, the zero would overwrite it.
Object::Object() : handleGeneration(0), handleIndex(ObjectTable::Acquire(handleGeneration)) {}

Object::~Object()
{
    // A destroyed object already moved its generation on; releasing moves it once more, which is harmless.
    ObjectTable::Release(handleIndex);
}

void Object::MarkDestroyed()
{
    if (destroyed)
        return;
    destroyed = true;
    ObjectTable::Invalidate(handleIndex);
}

std::string_view Object::FullTypeName() const { return DottedTypeName(std::type_index(typeid(*this))); }

std::string Object::LogName() const { return std::string(FullTypeName()); }

std::string_view Object::ShortTypeName() const { return ShortName(FullTypeName()); }

std::string_view DottedTypeName(std::type_index type)
{
    static std::unordered_map<std::type_index, std::string> cache;
    auto found = cache.find(type);
    if (found != cache.end())
        return found->second;

    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free; on failure the raw name stands in.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    std::string dotted;
    dotted.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            dotted += '.';
            ++i;
        } else {
            dotted += name[i];
        }
    }
    // Map nodes stay put through rehashing and no entry is erased, so returned views remain valid.
    return cache.emplace(type, std::move(dotted)).first->second;
}

std::string_view ShortName(std::string_view fullName)
{
    // Template arguments may hold dots of their own; cut before them.
    std::size_t end = fullName.find('<');
    std::string_view head = fullName.substr(0, end);
    std::size_t dot = head.rfind('.');
    // "A.Box<B.C>" has its last dot before '<' at 1, giving "Box<B.C>".
    return dot == std::string_view::npos ? fullName : fullName.substr(dot + 1);
}

} // namespace Engine
