# Adding 1000 devices through the data center's rules and loading them back
# at start-up (restart of the library), as time per device.
torvin_add_bench(NAME StoresBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoresBench.cpp LIBS HalvoClientStatic)
