# Torvin's start-up on the real library and the default simulated fleet: the
# time from start to the login dialog, from the login to the shown main
# window, and the resident memory once the main window is up; in this
# process, and as the real program: exec to the login dialog mapped and the
# login to the main window mapped (an X server, e.g. under xvfb-run), against
# a bare Qt Widgets program showing one window, and against that program
# linked against Torvin's libraries.
add_executable(StartupBareWindow ${CMAKE_CURRENT_LIST_DIR}/StartupBareWindow.cpp)
target_link_libraries(StartupBareWindow PRIVATE Qt6::Widgets)
set_target_properties(StartupBareWindow PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
# The same window, loading every library Torvin loads (kept even where the
# linker drops libraries the program does not call).
add_executable(StartupBareWindowLinked ${CMAKE_CURRENT_LIST_DIR}/StartupBareWindow.cpp)
target_link_options(StartupBareWindowLinked PRIVATE LINKER:--no-as-needed)
target_link_libraries(StartupBareWindowLinked PRIVATE TorvinProgram)
set_target_properties(StartupBareWindowLinked PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
torvin_add_bench(NAME StartupBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp LIBS TorvinProgram xcb xcb-xtest)
add_dependencies(StartupBench StartupBareWindow StartupBareWindowLinked Torvin)
target_compile_definitions(StartupBench PRIVATE TORVIN_PROGRAM="$<TARGET_FILE:Torvin>"
  BARE_PROGRAM="$<TARGET_FILE:StartupBareWindow>" LINKED_BARE_PROGRAM="$<TARGET_FILE:StartupBareWindowLinked>")
