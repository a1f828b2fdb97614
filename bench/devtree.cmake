# Device models: 1000 devices logging in (events per second and the longest
# single event, the GUI stall), device look-ups through the id index against
# a walk of every row, and 30,000 alarms appended then cleared.
torvin_add_bench(NAME DevTreeBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/DevTreeBench.cpp LIBS TorvinDevices)
