#pragma once

#include "engine/core/Errors.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <type_traits>

namespace Engine {

namespace Detail {
template <class T>
const Object* ObjectOf(const T* pointer)
{
    if constexpr (std::is_base_of_v<Object, T>)
        return pointer;
    else
        return dynamic_cast<const Object*>(pointer); // an interface implemented by a component
}
} // namespace Detail

// Non-owning handle to an Object, or to an interface an Object implements. It reads empty once the object
// has been destroyed, so nobody is left holding a dangling pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* pointer) { Assign(pointer); }
    Ref(T& object) { Assign(&object); }

    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other)
    {
        if (U* alive = other.Get()) {
            target = alive;
            index = other.Index();
            generation = other.Generation();
        }
    }

    T* Get() const { return ObjectTable::IsAlive(index, generation) ? target : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

    // The object pointed at when the handle was taken, alive or not; for identity only.
    const T* Identity() const { return target; }
    std::uint32_t Index() const { return index; }
    std::uint32_t Generation() const { return generation; }

    void Reset() { *this = Ref(); }

    // Two handles are equal when they name the same object; two empty ones are equal too.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    void Assign(T* pointer)
    {
        if (!pointer)
            return;
        const Object* object = Detail::ObjectOf(pointer);
        if (!object || object->Destroyed())
            return;
        target = pointer;
        index = object->HandleIndex();
        generation = object->HandleGeneration();
    }

    T& Checked() const
    {
        T* alive = Get();
        if (!alive)
            throw NullReferenceException("[Ref] The object has been destroyed or was never set");
        return *alive;
    }

    T* target = nullptr;
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

} // namespace Engine
