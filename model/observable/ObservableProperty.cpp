/*
 * Holds the single instantiations that the header's extern template declarations rely on.
 */
#include "model/observable/ObservableProperty.h"

namespace Model::Observable {

template class ObservableProperty<bool>;
template class ObservableProperty<std::int32_t>;

} // namespace Model::Observable
