# Assets live beside the executables in the build tree (bin/assets/...) and under
# share/zorvik5/assets once installed; the program looks in both places.
# Our own data is copied from assets/; the boundary data set and the icon fonts come from outside
# the repository, each with its licence beside it in the build tree. Installed, the licences are in
# share/doc/zorvik5/copyright instead (see Install.cmake).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/BoundaryData.cmake)
set(ZORVIK_INSTALL_ASSETS_DIR ${CMAKE_INSTALL_DATADIR}/zorvik5/assets)
set(ZORVIK_STAGED_ASSETS "")

# Copies `src` to bin/assets/<rel> at build time and installs it as share/zorvik5/assets/<rel>,
# unless BUILD_TREE_ONLY is given.
function(zorvik_stage_asset src rel)
  set(dst ${ZORVIK_ASSETS_DIR}/${rel})
  add_custom_command(OUTPUT ${dst}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${dst}
    DEPENDS ${src} VERBATIM)
  get_filename_component(dir ${rel} DIRECTORY)
  get_filename_component(name ${rel} NAME)
  if(NOT ARGV2 STREQUAL "BUILD_TREE_ONLY")
    install(FILES ${src} DESTINATION ${ZORVIK_INSTALL_ASSETS_DIR}/${dir} RENAME ${name})
  endif()
  set(ZORVIK_STAGED_ASSETS ${ZORVIK_STAGED_ASSETS} ${dst} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE ZORVIK_OWN_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
foreach(src IN LISTS ZORVIK_OWN_ASSETS)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/assets ${src})
  if(rel MATCHES "(^|/)LICENSE[^/]*$")
    zorvik_stage_asset(${src} ${rel} BUILD_TREE_ONLY)
  else()
    zorvik_stage_asset(${src} ${rel})
  endif()
endforeach()

zorvik_boundary_file(ZORVIK_BOUNDARY_FILE)
if(ZORVIK_BOUNDARY_FILE)
  zorvik_stage_asset(${ZORVIK_BOUNDARY_FILE} geo/tamaulipas_municipios.geojson)
endif()

# Material icon fonts: the regular one from Debian's fonts-material-design-icons-iconfont, which
# the program loads from where that package puts it (the package depends on it; the build tree
# keeps a copy so that it runs as it is elsewhere), the outlined one from the npm package that
# tools/fetch-fonts.sh downloads (configure runs it when npm is there).
set(ZORVIK_ICON_FONT_REGULAR /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf
    CACHE FILEPATH "Regular Material Icons font")
set(ZORVIK_ICON_FONT_REGULAR_LICENSE /usr/share/doc/fonts-material-design-icons-iconfont/copyright
    CACHE FILEPATH "Licence of the regular Material Icons font")
set(ZORVIK_FETCHED_FONTS ${CMAKE_SOURCE_DIR}/.cache/fonts)
set(ZORVIK_ICON_FONT_OUTLINED ${ZORVIK_FETCHED_FONTS}/material-icons-outlined.woff
    CACHE FILEPATH "Outlined Material Icons font")
get_filename_component(outlined_dir ${ZORVIK_ICON_FONT_OUTLINED} DIRECTORY)
set(ZORVIK_ICON_FONT_OUTLINED_LICENSE ${outlined_dir}/LICENSE
    CACHE FILEPATH "Licence of the outlined Material Icons font")

if(NOT EXISTS "${ZORVIK_ICON_FONT_REGULAR}")
  message(WARNING "Material Icons font not found at ${ZORVIK_ICON_FONT_REGULAR}: install the Debian package fonts-material-design-icons-iconfont (or set ZORVIK_ICON_FONT_REGULAR); unless fontconfig finds the font elsewhere, the regular icons will be missing.")
endif()
find_program(ZORVIK_NPM npm)
if(NOT EXISTS "${ZORVIK_ICON_FONT_OUTLINED}" AND ZORVIK_NPM
   AND ZORVIK_ICON_FONT_OUTLINED STREQUAL "${ZORVIK_FETCHED_FONTS}/material-icons-outlined.woff")
  message(STATUS "Fetching the outlined Material Icons font with npm")
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/tools/fetch-fonts.sh)
endif()
if(NOT EXISTS "${ZORVIK_ICON_FONT_OUTLINED}")
  message(WARNING "Outlined Material Icons font not found at ${ZORVIK_ICON_FONT_OUTLINED}: install npm and configure again, or run tools/fetch-fonts.sh; outlined icons will be missing.")
endif()

foreach(font IN ITEMS REGULAR OUTLINED)
  set(file ${ZORVIK_ICON_FONT_${font}})
  if(EXISTS "${file}")
    get_filename_component(name ${file} NAME)
    get_filename_component(stem ${file} NAME_WE)
    set(only "")
    if(font STREQUAL "REGULAR")
      set(only BUILD_TREE_ONLY)
    endif()
    zorvik_stage_asset(${file} fonts/${name} ${only})
    if(EXISTS "${ZORVIK_ICON_FONT_${font}_LICENSE}")
      zorvik_stage_asset(${ZORVIK_ICON_FONT_${font}_LICENSE} fonts/LICENSE-${stem}.txt BUILD_TREE_ONLY)
    endif()
  endif()
endforeach()

add_custom_target(zorvik_assets ALL DEPENDS ${ZORVIK_STAGED_ASSETS})
