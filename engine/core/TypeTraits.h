/*
 * Tells at compile time whether a type is a std::vector, and its element type.
 */
#pragma once

#include <type_traits>
#include <vector>

namespace Engine::Detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

} // namespace Engine::Detail
