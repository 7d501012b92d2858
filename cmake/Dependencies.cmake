# Every library comes from Debian's packages (tools/debian-packages.txt); nothing is downloaded.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(SQLiteCpp CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
# The sanitizers and libFuzzer bring allocators of their own.
if(GK_MIMALLOC AND NOT GK_SANITIZE AND NOT GK_FUZZ)
  find_package(mimalloc 2.0 CONFIG REQUIRED)
  set(GK_USE_MIMALLOC ON)
endif()

add_library(gk_deps INTERFACE)
target_include_directories(gk_deps SYSTEM INTERFACE ${TWEENY_INCLUDE_DIR})
target_link_libraries(gk_deps INTERFACE glm::glm spdlog::spdlog fmt::fmt SQLiteCpp PkgConfig::BULLET nlohmann_json::nlohmann_json)
target_compile_definitions(gk_deps INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
# Linked into every program that links the engine, ahead of the C library, so that it serves all of the
# process's allocations, Bullet's and the standard library's too.
if(GK_USE_MIMALLOC)
  target_link_libraries(gk_deps INTERFACE mimalloc)
  target_compile_definitions(gk_deps INTERFACE GK_MIMALLOC=1)
endif()

# The window, renderer and interface live only in the executable.
add_library(gk_window_deps INTERFACE)
target_link_libraries(gk_window_deps INTERFACE SDL2::SDL2 PkgConfig::EPOXY PkgConfig::IMGUI PkgConfig::STB)
