# A backup of a user folder with a large logs.db through the backup set
# (SQLite's own copy of each database), against a plain copy of the same
# files, with the longest stall of the event loop the backup runs on.
torvin_add_bench(NAME BackupBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/BackupBench.cpp LIBS TorvinBackupSet)
