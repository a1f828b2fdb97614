# A burst of face records into the face panels over the facade with a
# scripted library: the longest stall of the GUI thread (a 1 ms timer's
# lateness) while 1,000 records arrive in batches, and how many batches the
# panels showed.
if(TARGET TorvinFacadeTestSupport)
  torvin_add_bench(NAME FaceBurstBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/FaceBurstBench.cpp
    LIBS TorvinDormant TorvinFacadeTestSupport)
endif()
