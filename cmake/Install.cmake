# `cmake --install` and `cpack -G DEB`: the program in bin, its assets in share/zorvik5/assets
# (see Assets.cmake) and the desktop entry, icons and metainfo where desktops look for them.
set(ZORVIK_APP_ID com.example.zorvik5)
set(ZORVIK_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/desktop)

install(TARGETS zorvik5 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ZORVIK_DESKTOP_DIR}/${ZORVIK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZORVIK_DESKTOP_DIR}/${ZORVIK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ZORVIK_DESKTOP_DIR}/${ZORVIK_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Bitmap sizes of the icon for desktops that do not draw SVG, when rsvg-convert is installed.
find_program(ZORVIK_RSVG_CONVERT rsvg-convert)
if(ZORVIK_RSVG_CONVERT)
  set(icons "")
  foreach(size IN ITEMS 16 24 32 48 64 128 256)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${ZORVIK_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${ZORVIK_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${ZORVIK_DESKTOP_DIR}/${ZORVIK_APP_ID}.svg
      DEPENDS ${ZORVIK_DESKTOP_DIR}/${ZORVIK_APP_ID}.svg VERBATIM)
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    list(APPEND icons ${png})
  endforeach()
  add_custom_target(zorvik_icons ALL DEPENDS ${icons})
else()
  message(STATUS "rsvg-convert not found: only the scalable icon is installed")
endif()

set(CPACK_PACKAGE_NAME zorvik5)
set(CPACK_PACKAGE_VENDOR "ZORVIK-5 developers")
set(CPACK_PACKAGE_CONTACT "ZORVIK-5 developers <zorvik5@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Map of the municipalities of Tamaulipas")
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the 43 municipalities of Tamaulipas over a street map, with search and an information card for each one.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Library dependencies come from dpkg-shlibdeps; these are what the program loads without linking:
# Qt's platform plugins (a Recommends of Qt's GUI library only) and the text font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-roboto")
include(CPack)
