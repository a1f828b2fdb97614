# The configure handle's network search and address change without login
# (their tests run with the login tests against the simulated fleet).
list(APPEND HALVO_SOURCES
  connectors/CConfigureHandleSearch.cpp
)
