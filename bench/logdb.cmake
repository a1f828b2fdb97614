# Log database: inserts per second during an alarm storm (and queue depth)
# against a one-entry-per-transaction writer; page, next page and export time
# at 100,000 and 1,000,000 rows against a whole-table scan.
torvin_add_bench(NAME LogDbBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogDbBench.cpp LIBS TorvinShellStatic)
