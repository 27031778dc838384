# Sanitizers apply to every target of the build, library and tests alike, so
# that instrumented and plain code never mix.
if(VOZAREZAZ_SANITIZE)
  string(REPLACE "," ";" _zrn_sanitizers "${VOZAREZAZ_SANITIZE}")
  foreach(_s IN LISTS _zrn_sanitizers)
    if(NOT _s MATCHES "^(address|undefined|thread|memory|leak)$")
      message(FATAL_ERROR "VOZAREZAZ_SANITIZE: unknown sanitizer '${_s}'")
    endif()
  endforeach()
  if("thread" IN_LIST _zrn_sanitizers AND "address" IN_LIST _zrn_sanitizers)
    message(FATAL_ERROR "VOZAREZAZ_SANITIZE: thread and address cannot be combined")
  endif()
  add_compile_options(-fsanitize=${VOZAREZAZ_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${VOZAREZAZ_SANITIZE} -fno-sanitize-recover=all)
endif()
