# Request pipeline: round trip from posting a request to its reply reaching
# the client callback, against a pipeline of the same shape that polls with a
# bare 10 ms sleep; idle CPU of the running pipeline.
torvin_add_bench(NAME PipelineBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PipelineBench.cpp LIBS HalvoClientStatic)
