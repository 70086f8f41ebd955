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

# Material icon fonts: the regular one from Debian's fonts-material-design-icons-iconfont, the
# outlined one from the npm package that tools/fetch-fonts.sh downloads.
set(ZORVIK_ICON_FONT_REGULAR /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf
    CACHE FILEPATH "Regular Material Icons font")
set(ZORVIK_ICON_FONT_OUTLINED ${CMAKE_SOURCE_DIR}/.cache/fonts/material-icons-outlined.woff
    CACHE FILEPATH "Outlined Material Icons font")
if(NOT EXISTS "${ZORVIK_ICON_FONT_REGULAR}")
  message(FATAL_ERROR "Material Icons font not found at ${ZORVIK_ICON_FONT_REGULAR}: install the Debian package fonts-material-design-icons-iconfont (or set ZORVIK_ICON_FONT_REGULAR).")
endif()
if(NOT EXISTS "${ZORVIK_ICON_FONT_OUTLINED}")
  message(WARNING "Outlined Material Icons font not found at ${ZORVIK_ICON_FONT_OUTLINED}: run tools/fetch-fonts.sh; outlined icons will be missing.")
endif()
foreach(font IN ITEMS ${ZORVIK_ICON_FONT_REGULAR} ${ZORVIK_ICON_FONT_OUTLINED})
  if(EXISTS "${font}")
    get_filename_component(font_name ${font} NAME)
    add_custom_command(OUTPUT ${ZORVIK_ASSETS_DIR}/fonts/${font_name}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${font} ${ZORVIK_ASSETS_DIR}/fonts/${font_name}
      DEPENDS ${font} VERBATIM)
    list(APPEND ZORVIK_STAGED_ASSETS ${ZORVIK_ASSETS_DIR}/fonts/${font_name})
  endif()
endforeach()

add_custom_target(zorvik_assets ALL DEPENDS ${ZORVIK_STAGED_ASSETS})
