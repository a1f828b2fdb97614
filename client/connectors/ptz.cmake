# PTZ tasks of the configure module.
torvin_add_test(NAME HalvoPtzTests SOURCES connectors/tests/ptz/ConfigurePtzTests.cpp LIBS HalvoClientStatic
  TIMEOUT 30)
