# The test-suite event notation, shared by the tool and the conformance runner;
# included from either, whichever is configured first.
if(NOT TARGET vozarezaz_event_text)
  add_library(vozarezaz_event_text STATIC ${CMAKE_CURRENT_LIST_DIR}/event_text.cpp)
  target_include_directories(vozarezaz_event_text PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(vozarezaz_event_text PRIVATE vozarezaz_warnings)
endif()
