#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace Model::Abstract {

// What the model asks of a persistent state serializer: one key and the one value kept under it, as a text or a
// 32-bit int. The persistence layer implements it, so the model never sees the repository behind it.
// Implementers are Objects: a handle to one reads empty once it is destroyed.
class IPersistentStateSerializer {
public:
    virtual ~IPersistentStateSerializer() = default;

    virtual const std::string& Key() const = 0;
    virtual void SetKey(std::string value) = 0;
    // Test this before reading: a removed state reads back as the default, not as "nothing saved".
    virtual bool StateSerialized() const = 0;
    virtual void RemoveState() = 0;

    // T is std::string or std::int32_t, always named: it is the declared type the saved record keeps.
    template <class T>
    T GetStateGeneric() const
    {
        if constexpr (std::is_same_v<T, std::string>)
            return GetStateText();
        else if constexpr (std::is_same_v<T, std::int32_t>)
            return GetStateInt();
        else
            static_assert(sizeof(T) == 0, "the model keeps texts and ints only");
    }
    template <class T>
    void SetStateGeneric(const std::type_identity_t<T>& data)
    {
        if constexpr (std::is_same_v<T, std::string>)
            SetStateText(data);
        else if constexpr (std::is_same_v<T, std::int32_t>)
            SetStateInt(data);
        else
            static_assert(sizeof(T) == 0, "the model keeps texts and ints only");
    }

protected:
    virtual std::string GetStateText() const = 0;
    virtual std::int32_t GetStateInt() const = 0;
    virtual void SetStateText(const std::string& data) = 0;
    virtual void SetStateInt(std::int32_t data) = 0;
};

} // namespace Model::Abstract
