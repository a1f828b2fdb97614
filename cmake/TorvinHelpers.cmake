# Shared shapes for targets, so every component looks the same.

# What ThreadSanitizer must not report (QtCore is not built for it); the
# file says why for each entry.
get_filename_component(TORVIN_TSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/../tests/support/tsan.supp ABSOLUTE)
# What LeakSanitizer must not report (system libraries' own buffers); the
# file says why for each entry.
get_filename_component(TORVIN_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/../tests/support/lsan.supp ABSOLUTE)

# Mesa's GL driver is loaded when a program opens its first GL context and
# unloaded when the last one goes; what it keeps for its life is then reported
# as leaked from an unknown module, which no suppression can name. In ASan
# builds the programs that need a display keep it loaded from the start (see
# TestMainDisplay.cpp), so that lsan.supp names it.
if(TORVIN_ASAN)
  find_file(TORVIN_MESA_GL_DRIVER swrast_dri.so PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib/dri
            NO_DEFAULT_PATH)
endif()

# A program that the build itself runs (a generator) is built without the
# sanitizers: their reports about the uninstrumented Qt it links would end the
# build rather than tell anything about the product.
function(torvin_build_time_tool target)
  foreach(_prop COMPILE_OPTIONS LINK_OPTIONS)
    get_target_property(_opts ${target} ${_prop})
    if(_opts)
      list(FILTER _opts EXCLUDE REGEX "sanitize")
      set_property(TARGET ${target} PROPERTY ${_prop} ${_opts})
    endif()
  endforeach()
endfunction()

# torvin_executables(<var> <folder>): every program target defined in the
# folder or below it.
function(torvin_executables out dir)
  set(_found)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    if(_type STREQUAL "EXECUTABLE")
      list(APPEND _found ${_t})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d ${_subdirs})
    torvin_executables(_below ${_d})
    list(APPEND _found ${_below})
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# In a ThreadSanitizer build every program starts its child processes with a
# copy of its memory rather than in it (tests/support/TsanClone.cpp says why).
# The object is built without the tool, and goes into every program built
# with it, the deliverables included, since tests start those as processes.
# Called once, after every folder.
function(torvin_tsan_clone_without_shared_memory dir)
  add_library(torvin_tsan_clone OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tests/support/TsanClone.cpp)
  torvin_build_time_tool(torvin_tsan_clone)
  torvin_executables(_programs ${dir})
  foreach(_t ${_programs})
    get_target_property(_links ${_t} LINK_OPTIONS)
    if("${_links}" MATCHES "sanitize=thread")
      target_link_libraries(${_t} PRIVATE torvin_tsan_clone ${CMAKE_DL_LIBS})
    endif()
  endforeach()
endfunction()

# Only the deliverables carry debug information (unless asked for with
# -DTORVIN_DEBUG_INFO_EVERYWHERE=ON): a hundred and fifty test, benchmark and
# screenshot programs that each carry the whole library's DWARF take the build
# from about 5 to about 17 GB, and nothing reads it. Sanitizer builds keep it
# for the line numbers of their reports. Called once, after every folder.
option(TORVIN_DEBUG_INFO_EVERYWHERE "Keep debug information in test, benchmark and tool programs" OFF)
function(torvin_strip_helper_programs dir)
  torvin_executables(_programs ${dir})
  foreach(_t ${_programs})
    if(NOT _t STREQUAL "Torvin" AND NOT _t STREQUAL "Selvane")
      target_link_options(${_t} PRIVATE "-Wl,--strip-debug")
    endif()
  endforeach()
endfunction()

# torvin_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [WIDGETS])
# One GoogleTest program; each test case becomes a ctest test. WIDGETS links the
# widget test main (QApplication on the offscreen platform) instead of the core one.
function(torvin_add_test)
  cmake_parse_arguments(T "WIDGETS" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT TORVIN_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if("xvfb" IN_LIST T_LABELS)
    target_link_libraries(${T_NAME} PRIVATE torvin_testmain_display)
  elseif(T_WIDGETS)
    target_link_libraries(${T_NAME} PRIVATE torvin_testmain_widgets)
  else()
    target_link_libraries(${T_NAME} PRIVATE torvin_testmain)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  torvin_link_one_client_copy(${T_NAME} ${T_LIBS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  torvin_sanitizer_timeout(T_TIMEOUT)
  # One environment entry at most: a list here would be split into separate
  # property names by gtest_discover_tests. The test main itself sets the
  # offscreen platform and points TORVIN_APP_DIR at the application folder.
  set(props TIMEOUT ${T_TIMEOUT})
  torvin_sanitizer_environment(_san)
  if(_san)
    list(APPEND props ENVIRONMENT_MODIFICATION "${_san}")
  endif()
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if("xvfb" IN_LIST T_LABELS)
    # Without an X display the program says so and ends with this code (see
    # torvin_testmain_display), which ctest counts as skipped.
    list(APPEND props SKIP_RETURN_CODE 77)
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
endfunction()

# torvin_sanitizer_timeout(<var>): the test timeout in <var> scaled for a
# ThreadSanitizer build, whose every memory access and lock goes through the
# tool (five to fifteen times slower here); a hang still ends, just later.
function(torvin_sanitizer_timeout var)
  if(TORVIN_TSAN)
    math(EXPR _t "${${var}} * 4")
    set(${var} ${_t} PARENT_SCOPE)
  endif()
endfunction()

# torvin_sanitizer_environment(<var>): the ENVIRONMENT_MODIFICATION entry that
# gives a test of a sanitizer build the suppressions of tests/support (empty
# without a sanitizer). It appends to the *SAN_OPTIONS the caller set, so that
# options given on the command line (verbosity, log_path, ...) still count.
# The sanitizers take ':' between options and ignore an empty one, so the
# leading ':' is harmless when the caller set nothing.
function(torvin_sanitizer_environment out)
  set(_entry "")
  if(TORVIN_TSAN)
    # Some tests start tools (sqlite3, ffprobe) through QProcess, whose child
    # the tool takes for a multi-threaded fork; the child only runs exec.
    set(_entry "TSAN_OPTIONS=string_append::suppressions=${TORVIN_TSAN_SUPPRESSIONS}:die_after_fork=0")
  elseif(TORVIN_ASAN)
    set(_entry "LSAN_OPTIONS=string_append::suppressions=${TORVIN_LSAN_SUPPRESSIONS}")
  endif()
  set(${out} "${_entry}" PARENT_SCOPE)
endfunction()

# A program that links HalvoClientStatic takes that copy through the Torvin
# libraries too (HalvoClientLink), instead of the shared library as well.
function(torvin_link_one_client_copy target)
  if("HalvoClientStatic" IN_LIST ARGN)
    set_target_properties(${target} PROPERTIES TORVIN_HALVO_STATIC ON)
  endif()
endfunction()

# torvin_add_library(NAME <name> [SHARED] SOURCES <files...> [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDES ...])
# Builds the sources once as an object library <name>Obj and makes from it
#  - <name>Static: a static library that tests link to reach internal classes;
#  - <name>: the deliverable (shared when SHARED is given, else static), which
#    exports only what is marked with the library's export macro.
function(torvin_add_library)
  cmake_parse_arguments(L "SHARED" "NAME" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDES;DEFINES" ${ARGN})
  add_library(${L_NAME}Obj OBJECT ${L_SOURCES})
  target_include_directories(${L_NAME}Obj PUBLIC ${L_INCLUDES})
  target_link_libraries(${L_NAME}Obj PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  target_compile_definitions(${L_NAME}Obj PUBLIC ${L_DEFINES} PRIVATE ${L_NAME}_BUILDING)
  add_library(${L_NAME}Static STATIC)
  target_link_libraries(${L_NAME}Static PUBLIC ${L_NAME}Obj ${L_PUBLIC_LIBS} ${L_PRIVATE_LIBS})
  set_target_properties(${L_NAME}Static PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  if(L_SHARED)
    add_library(${L_NAME} SHARED)
  else()
    add_library(${L_NAME} STATIC)
    set_target_properties(${L_NAME} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  endif()
  target_link_libraries(${L_NAME} PUBLIC ${L_NAME}Obj PRIVATE ${L_PUBLIC_LIBS} ${L_PRIVATE_LIBS})
endfunction()

# Includes every <folder>/*.cmake fragment below the current source folder.
# Each component area owns its own fragment, which appends to the variables
# the including CMakeLists.txt declares.
macro(torvin_include_fragments)
  file(GLOB _frags RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cmake)
  list(SORT _frags)
  foreach(_f ${_frags})
    include(${CMAKE_CURRENT_SOURCE_DIR}/${_f})
  endforeach()
endmacro()

# Adds every immediate sub-folder that has a CMakeLists.txt.
macro(torvin_add_subdirs)
  file(GLOB _subs RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT _subs)
  foreach(_s ${_subs})
    get_filename_component(_d ${_s} DIRECTORY)
    add_subdirectory(${_d})
  endforeach()
endmacro()

# torvin_add_xvfb_test(NAME <name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program run as one ctest test with the label xvfb: on the xcb
# platform of the X display it is started on, with openbox as the window
# manager (scripts/with-openbox.sh starts one when the display has none).
function(torvin_add_xvfb_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT TORVIN_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE torvin_testmain_display ${T_LIBS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 180)
  endif()
  torvin_sanitizer_timeout(T_TIMEOUT)
  add_test(NAME ${T_NAME} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-openbox.sh $<TARGET_FILE:${T_NAME}>)
  set_tests_properties(${T_NAME} PROPERTIES LABELS xvfb TIMEOUT ${T_TIMEOUT} ENVIRONMENT QT_QPA_PLATFORM=xcb
                                            SKIP_RETURN_CODE 77)
  torvin_sanitizer_environment(_san)
  if(_san)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT_MODIFICATION "${_san}")
  endif()
endfunction()

# torvin_family_sources(<sources var> <dirs var>)
# The sources (.cpp, .h, .ui, .qrc) of every family sub-folder of the current
# folder, without their tests and tools, and the folders they lie in (the
# include folders of the library made from them).
function(torvin_family_sources out_sources out_dirs)
  # Matched below the current folder only: a checkout inside a folder named
  # tests or tools keeps its sources.
  file(GLOB _sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*/*.qrc)
  list(FILTER _sources EXCLUDE REGEX "(^|/)(tests|fleettests|xtests|tools)/")
  list(TRANSFORM _sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(_dirs)
  foreach(_f ${_sources})
    get_filename_component(_d ${_f} DIRECTORY)
    list(APPEND _dirs ${_d})
  endforeach()
  list(REMOVE_DUPLICATES _dirs)
  set(${out_sources} ${_sources} PARENT_SCOPE)
  set(${out_dirs} ${_dirs} PARENT_SCOPE)
endfunction()

# torvin_family_name(<var> <folder>): the folder's name with a capital first
# letter, the part of a family's test program names.
function(torvin_family_name out dir)
  get_filename_component(_family ${dir} NAME)
  string(SUBSTRING ${_family} 0 1 _first)
  string(TOUPPER ${_first} _first)
  string(SUBSTRING ${_family} 1 -1 _rest)
  set(${out} "${_first}${_rest}" PARENT_SCOPE)
endfunction()
