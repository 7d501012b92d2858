# The browser build's libraries: compiled by tools/web.sh from Debian's source packages into GK_WEB_PREFIX,
# header-only ones linked there from the installed -dev packages. The targets carry the desktop's names, so
# that the layers link the same way on both targets.
set(GK_WEB_PREFIX "$ENV{GK_WEB_PREFIX}" CACHE PATH "Libraries built for the browser by tools/web.sh")
if(NOT EXISTS "${GK_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "GK_WEB_PREFIX (\"${GK_WEB_PREFIX}\") holds no libraries built for the browser: build "
                      "through tools/web.sh, which makes them and passes the folder on.")
endif()

# Exceptions are part of the game's error handling; emscripten leaves them off unless asked.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
include_directories(SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web-include)
add_link_options(-fexceptions)

function(gk_web_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES;INCLUDES;DEFINITIONS;LINK")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(includes)
  foreach(folder ${arg_INCLUDES})
    list(APPEND includes ${GK_WEB_PREFIX}/include/${folder})
  endforeach()
  set(libraries)
  foreach(library ${arg_LIBRARIES})
    list(APPEND libraries ${GK_WEB_PREFIX}/lib/lib${library}.a)
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                           INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${includes}"
                                           INTERFACE_LINK_LIBRARIES "${libraries};${arg_LINK}"
                                           INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINITIONS}")
endfunction()

gk_web_library(glm::glm INCLUDES .)
gk_web_library(fmt::fmt INCLUDES . DEFINITIONS FMT_HEADER_ONLY)
gk_web_library(spdlog::spdlog INCLUDES . LINK fmt::fmt)
gk_web_library(nlohmann_json::nlohmann_json INCLUDES .)
gk_web_library(CLI11::CLI11 INCLUDES .)
gk_web_library(SQLite3 INCLUDES . LIBRARIES sqlite3)
gk_web_library(SQLiteCpp INCLUDES . LIBRARIES SQLiteCpp LINK SQLite3)
gk_web_library(PkgConfig::BULLET INCLUDES bullet LIBRARIES Bullet)
gk_web_library(SDL2::SDL2 INCLUDES SDL2 LIBRARIES SDL2)
gk_web_library(PkgConfig::EPOXY)
gk_web_library(PkgConfig::IMGUI INCLUDES imgui LIBRARIES imgui)
gk_web_library(PkgConfig::STB INCLUDES stb LIBRARIES stb)
set(TWEENY_INCLUDE_DIR ${GK_WEB_PREFIX}/include)

add_library(gk_deps INTERFACE)
target_include_directories(gk_deps SYSTEM INTERFACE ${TWEENY_INCLUDE_DIR})
target_link_libraries(gk_deps INTERFACE glm::glm spdlog::spdlog fmt::fmt SQLiteCpp PkgConfig::BULLET nlohmann_json::nlohmann_json)
target_compile_definitions(gk_deps INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

add_library(gk_window_deps INTERFACE)
target_link_libraries(gk_window_deps INTERFACE SDL2::SDL2 PkgConfig::IMGUI PkgConfig::STB)
