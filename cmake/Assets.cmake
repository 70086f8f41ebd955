# Assets live beside the executables: bin/assets/...
# Our own data is copied from assets/; the boundary data set is staged from outside the repository.
file(GLOB_RECURSE ZORVIK_OWN_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set(ZORVIK_STAGED_ASSETS "")
foreach(src IN LISTS ZORVIK_OWN_ASSETS)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/assets ${src})
  set(dst ${ZORVIK_ASSETS_DIR}/${rel})
  add_custom_command(OUTPUT ${dst}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${dst}
    DEPENDS ${src} VERBATIM)
  list(APPEND ZORVIK_STAGED_ASSETS ${dst})
endforeach()

set(ZORVIK_STAGED_BOUNDARY ${ZORVIK_ASSETS_DIR}/geo/tamaulipas_municipios.geojson)
if(EXISTS "${ZORVIK_BOUNDARY_SOURCE}")
  add_custom_command(OUTPUT ${ZORVIK_STAGED_BOUNDARY}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZORVIK_BOUNDARY_SOURCE} ${ZORVIK_STAGED_BOUNDARY}
    DEPENDS ${ZORVIK_BOUNDARY_SOURCE} VERBATIM)
  list(APPEND ZORVIK_STAGED_ASSETS ${ZORVIK_STAGED_BOUNDARY})
else()
  message(WARNING "Boundary data set not found at ${ZORVIK_BOUNDARY_SOURCE}: the app will run without municipalities (set ZORVIK_BOUNDARY_SOURCE).")
endif()

add_custom_target(zorvik_assets ALL DEPENDS ${ZORVIK_STAGED_ASSETS})
