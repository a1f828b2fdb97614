# Torvin's start-up on the real library and the default simulated fleet: the
# time from start to the login dialog, from the login to the shown main
# window, and the resident memory once the main window is up.
torvin_add_bench(NAME StartupBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp LIBS TorvinProgram)
