# Flags shared by the library's own code; tests, benchmarks and tools take the
# warnings but keep exceptions (GoogleTest needs them).
add_library(vozarezaz_warnings INTERFACE)
target_compile_options(vozarezaz_warnings INTERFACE
  $<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:-Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion>
  $<$<COMPILE_LANG_AND_ID:C,GNU,Clang>:-Wall -Wextra>
  # g++ 12 reports std::string concatenation as overlapping copies (a known
  # false positive of its -Wrestrict at -O2 and above).
  $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-restrict>)
if(VOZAREZAZ_WERROR)
  target_compile_options(vozarezaz_warnings INTERFACE -Werror)
endif()

# The library never throws across its C interface: it is built without
# exceptions and RTTI, so nothing in it can throw at all.
add_library(vozarezaz_library_flags INTERFACE)
target_compile_options(vozarezaz_library_flags INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
target_link_libraries(vozarezaz_library_flags INTERFACE vozarezaz_warnings)
