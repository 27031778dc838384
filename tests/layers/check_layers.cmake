# Fails when a file under SOURCE_DIR includes a header of a folder in a layer
# above its own: cmake -DSOURCE_DIR=<src> -P check_layers.cmake
#
# The layers, lowest first. A folder may include headers of its own folder and
# of lower layers; folders sharing a row are siblings and include neither each
# other nor anything above. Every folder must appear here, so a new one is
# placed deliberately.
set(layers
  core
  text
  scalar
  json
  engine
  ytape
  "doc stream"
  emit
  "extract cbor")

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR '${SOURCE_DIR}' is not a folder")
endif()

set(rank 0)
foreach(row IN LISTS layers)
  string(REPLACE " " ";" row_folders "${row}")
  foreach(folder IN LISTS row_folders)
    set(rank_of_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(faults "")
file(GLOB folders LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
    continue()
  endif()
  if(NOT DEFINED rank_of_${folder})
    list(APPEND faults "${folder}/: folder missing from the layer table")
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.c")
  list(SORT sources)
  foreach(source IN LISTS sources)
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      # A bare name is the public header or a file beside the includer.
      if(NOT header MATCHES "/")
        continue()
      endif()
      if(header MATCHES "\\.\\.")
        list(APPEND faults "${source}: includes \"${header}\" by a relative path")
        continue()
      endif()
      string(REGEX REPLACE "/.*" "" target "${header}")
      if(target STREQUAL folder)
        continue()
      endif()
      if(NOT DEFINED rank_of_${target})
        list(APPEND faults "${source}: includes \"${header}\" of a folder missing from the layer table")
      elseif(NOT rank_of_${target} LESS rank_of_${folder})
        list(APPEND faults "${source}: ${folder} includes \"${header}\", not of a layer below it")
      endif()
    endforeach()
  endforeach()
endforeach()

# One line per fault, unwrapped, so that each can be read and matched.
foreach(fault IN LISTS faults)
  message(NOTICE "layer order: ${fault}")
endforeach()
if(faults)
  message(FATAL_ERROR "includes above break the layer order")
endif()
