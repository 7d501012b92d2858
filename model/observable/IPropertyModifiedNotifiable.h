/*
 * The typed entry through which a new value is pushed into its holder.
 */
#pragma once

namespace Model::Observable {

template <class T>
class IPropertyModifiedNotifiable {
public:
    virtual ~IPropertyModifiedNotifiable() = default;
    virtual void NotifyPropertyChanged(T value) = 0;
};

} // namespace Model::Observable
