# The alarm centre under an alarm storm: GUI-thread time per alarm with the
# e-map page open (hundreds of camera markers, many blinking) against the
# alarm list alone, in one run, over the facade with a scripted library.
if(TARGET TorvinFacadeTestSupport)
  torvin_add_bench(NAME AlarmCentreBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/AlarmCentreBench.cpp
    LIBS TorvinAlarm TorvinFacadeTestSupport)
endif()
