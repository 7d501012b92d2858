#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine {

// Slot table behind Ref<T>: an object owns one slot; its generation moves on when the object is destroyed,
// so every handle taken before reads empty. Index 0 is never used, so a zeroed handle is null.
class ObjectTable {
public:
    static std::uint32_t Acquire(std::uint32_t& generation);
    static void Release(std::uint32_t index);
    static void Invalidate(std::uint32_t index) { entries()[index]++; }
    static bool IsAlive(std::uint32_t index, std::uint32_t generation)
    {
        return index != 0 && entries()[index] == generation;
    }

private:
    // Inline: every handle's check reads it.
    static std::vector<std::uint32_t>& entries()
    {
        static std::vector<std::uint32_t> table(1, 0);
        return table;
    }
    static std::vector<std::uint32_t>& freeList();
};

// The base of nodes and components: it knows its type's full dotted name and whether it has been destroyed.
class Object {
    friend class Scene;

public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // "Model.ItemCarrying.ItemStack" for Model::ItemCarrying::ItemStack.
    std::string_view FullTypeName() const;
    // The last dotted segment: "ItemStack".
    std::string_view ShortTypeName() const;

    bool Destroyed() const { return destroyed; }

    // How a log line names this object as its context; nodes and components say where they are.
    virtual std::string LogName() const;

    std::uint32_t HandleIndex() const { return handleIndex; }
    std::uint32_t HandleGeneration() const { return handleGeneration; }

protected:
    // Handles read empty from here on; the memory itself goes when the owner deletes the object.
    void MarkDestroyed();

private:
    std::uint32_t handleGeneration; // written by Acquire in the constructor, before handleIndex
    std::uint32_t handleIndex;
    bool destroyed = false;
};

// Dotted full name of a C++ type as the saved data and messages spell it.
std::string_view DottedTypeName(std::type_index type);

template <class T>
std::string_view DottedTypeName()
{
    return DottedTypeName(std::type_index(typeid(T)));
}

// "ItemStack" from "Model.ItemCarrying.ItemStack".
std::string_view ShortName(std::string_view fullName);

} // namespace Engine
