# Device logins: time from a user's login until N simulated devices of the
# maker are online (N = 100 and 1000, every tenth refusing the client), per
# device, at the relogin worker's own pace, as a ratio to the login path one
# device after the other with the turn's pause taken out.
torvin_add_bench(NAME LoginBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoginBench.cpp LIBS HalvoClientStatic)
