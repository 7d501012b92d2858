#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "model/abstract/ICleanupable.h"
#include "model/observable/IObjectObservableProperty.h"
#include "model/observable/IObjectPropertyModifiedNotifiable.h"
#include "model/observable/IObservableProperty.h"
#include "model/observable/IPropertyModifiedNotifiable.h"
#include "model/observable/IValuePollable.h"
#include "model/observable/PollDelegate.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace Model::Observable {

namespace Detail {
// A reference kind is a pointer to an Object or to an interface an Object implements. It is held as a
// weak handle, so a destroyed object reads as none.
template <class T>
constexpr bool IsReferenceKind = std::is_pointer_v<T> && std::is_polymorphic_v<std::remove_pointer_t<T>>;

template <class T>
constexpr bool IsValueKind = std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
                             std::is_same_v<T, float> || std::is_same_v<T, std::string>;
} // namespace Detail

// A value holder that notifies on every write (there is no comparison with the previous value), can write
// each value back into a model, and can be polled to re-read a source. Instantiated for bool, int and
// object references such as ISlot*.
template <class T>
class ObservableProperty final : public IObservableProperty<T>,
                                 public IObjectObservableProperty,
                                 public IValuePollable,
                                 public IPropertyModifiedNotifiable<T>,
                                 public IObjectPropertyModifiedNotifiable,
                                 public Abstract::ICleanupable {
    static_assert(Detail::IsValueKind<T> || Detail::IsReferenceKind<T>,
                  "ObservableProperty holds bool, int, float, text or a pointer to a polymorphic type");
    using Storage = std::conditional_t<Detail::IsReferenceKind<T>, Engine::Ref<std::remove_pointer_t<T>>, T>;

public:
    // Raises nothing and calls nothing.
    explicit ObservableProperty(T value, PollDelegate<T> activePollDelegate = {},
                                ModelCallback<T> modifyModelDelegate = {})
        : activePollDelegate(std::move(activePollDelegate)),
          modifyModelDelegate(std::move(modifyModelDelegate)),
          value(value)
    {
        RemoveAllListeners();
    }

    // Polls the getter once to take its value, silently: the first result is ignored and nobody is told.
    template <class Getter>
        requires std::is_invocable_r_v<T, Getter&>
    explicit ObservableProperty(Getter pollDelegate, ModelCallback<T> modifyModelDelegate = {})
        : activePollDelegate(FromGetter(SourceGetter<T>(std::move(pollDelegate)))),
          modifyModelDelegate(std::move(modifyModelDelegate)),
          value(T{})
    {
        RemoveAllListeners();
        T newValue{};
        activePollDelegate(T{}, newValue);
        Store(newValue);
    }

    ObservableProperty(const ObservableProperty&) = delete;
    ObservableProperty& operator=(const ObservableProperty&) = delete;

    bool IsActivePollable() const { return static_cast<bool>(activePollDelegate); }
    bool IsModifyingModel() const { return static_cast<bool>(modifyModelDelegate); }

    T Value() const override
    {
        if constexpr (Detail::IsReferenceKind<T>)
            return value.Get();
        else
            return value;
    }
    void SetValue(T newValue) override { Write(std::move(newValue)); }

    Engine::Value ObjectValue() const override { return Engine::Value(Value()); }
    void SetObjectValue(const Engine::Value& untyped) override { Write(FromUntyped(untyped)); }

    void NotifyPropertyChanged(T newValue) override { Write(std::move(newValue)); }
    void NotifyPropertyChanged(const Engine::Value& untyped) override { Write(FromUntyped(untyped)); }

    Engine::Event<T>& OnValueChanged() override { return onValueChanged; }
    Engine::Event<const Engine::Value&>& OnObjectValueChanged() override { return onObjectValueChanged; }

    // The value comes from the model, so the model is not called back, and only the typed event reports it.
    void Poll() override
    {
        if (!IsActivePollable())
            return;
        T newValue{};
        const bool changed = activePollDelegate(Value(), newValue);
        Store(newValue);
        if (changed && !onValueChanged.Empty())
            onValueChanged.Raise(Value());
    }

    void RemoveAllListeners() override
    {
        onValueChanged.Clear();
        onObjectValueChanged.Clear();
    }

    void Cleanup() override
    {
        Store(T{});
        activePollDelegate = nullptr;
        modifyModelDelegate = nullptr;
        RemoveAllListeners();
    }

private:
    // In this order; a throwing subscriber or model callback ends the sequence with the value already stored.
    void Write(T newValue)
    {
        Store(newValue);
        if (IsModifyingModel())
            modifyModelDelegate(newValue);
        if (!onValueChanged.Empty())
            onValueChanged.Raise(Value());
        if (!onObjectValueChanged.Empty())
            onObjectValueChanged.Raise(ObjectValue());
    }

    void Store(const T& newValue) { value = Storage(newValue); }

    // Converts before anything is stored, so a failed cast leaves the holder untouched.
    static T FromUntyped(const Engine::Value& untyped)
    {
        if constexpr (Detail::IsReferenceKind<T>)
            return untyped.AsObjectOf<std::remove_pointer_t<T>>();
        else if constexpr (std::is_same_v<T, bool>)
            return untyped.AsBool();
        else if constexpr (std::is_same_v<T, std::int32_t>)
            return untyped.AsInt();
        else if constexpr (std::is_same_v<T, float>)
            return untyped.AsFloat();
        else
            return untyped.AsString();
    }

    // Values change by inequality, references by identity: an equal but distinct object is a change.
    static PollDelegate<T> FromGetter(SourceGetter<T> getter)
    {
        return [getter = std::move(getter)](T previousValue, T& newValue) {
            newValue = getter();
            return !(newValue == previousValue);
        };
    }

    PollDelegate<T> activePollDelegate;
    ModelCallback<T> modifyModelDelegate;
    Engine::Event<T> onValueChanged;
    Engine::Event<const Engine::Value&> onObjectValueChanged;
    Storage value;
};

extern template class ObservableProperty<bool>;
extern template class ObservableProperty<std::int32_t>;

} // namespace Model::Observable
