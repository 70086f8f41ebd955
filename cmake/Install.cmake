# `cmake --install` and `cpack -G DEB`: the program in bin, its assets in share/zorvik5/assets
# (see Assets.cmake) and the desktop entry, icons and metainfo where desktops look for them.
set(ZORVIK_APP_ID com.example.zorvik5)
set(ZORVIK_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/desktop)

install(TARGETS zorvik5 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# As Debian's dh_strip does: the compilers' version strings are of no use in the program.
if(CMAKE_OBJCOPY)
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zorvik5\" COMMAND_ERROR_IS_FATAL ANY)")
endif()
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
    # Laid out as installed, where the program finds them for its window icon (AppIcon.cpp).
    set(dir ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
    set(png ${dir}/${ZORVIK_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${ZORVIK_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${ZORVIK_DESKTOP_DIR}/${ZORVIK_APP_ID}.svg
      DEPENDS ${ZORVIK_DESKTOP_DIR}/${ZORVIK_APP_ID}.svg VERBATIM)
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    list(APPEND icons ${png})
  endforeach()
  add_custom_target(zorvik_icons ALL DEPENDS ${icons})
else()
  message(STATUS "rsvg-convert not found: only the scalable icon is installed")
endif()

# Documentation: the copyright file (which also carries the data's and fonts' licences), the
# changelog and the manual page, the last two compressed without a timestamp so that the same
# commit gives the same package.
set(ZORVIK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zorvik5)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${ZORVIK_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zorvik5)
set(docs "")
foreach(pair IN ITEMS "CHANGELOG=changelog.gz" "doc/zorvik5.1=zorvik5.1.gz")
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 src)
  list(GET pair 1 gz)
  set(out ${CMAKE_BINARY_DIR}/doc/${gz})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/${src} > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/${src} VERBATIM)
  list(APPEND docs ${out})
endforeach()
add_custom_target(zorvik_docs ALL DEPENDS ${docs})
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${ZORVIK_DOC_DIR})
install(FILES ${CMAKE_BINARY_DIR}/doc/zorvik5.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME zorvik5)
set(CPACK_PACKAGE_VENDOR "ZORVIK-5 developers")
set(CPACK_PACKAGE_CONTACT "ZORVIK-5 developers <zorvik5@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Map of the municipalities of Tamaulipas")
set(CPACK_PACKAGE_DESCRIPTION [=[
ZORVIK-5 shows the 43 municipalities of the Mexican state of Tamaulipas
over an OpenStreetMap street map. Moving the pointer over the map
highlights a municipality and a click selects it; a side drawer searches
and lists them by name.
.
An information card tells each municipality's population, area,
description and history, with sections on its economy, education and
health, festivities, climate, culture and tourism. Map tiles come from
the OpenStreetMap tile server or any server of the same layout, and are
kept in a disk cache for use without network.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Library dependencies come from dpkg-shlibdeps; these are what the program loads without linking:
# Qt's platform plugins (a Recommends of Qt's GUI library only) and the text font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-roboto, fonts-material-design-icons-iconfont")
# The https tile server is verified against the system's certificate authorities.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)
# The same commit gives the same package: file times are the last commit's unless
# SOURCE_DATE_EPOCH says otherwise.
configure_file(${CMAKE_SOURCE_DIR}/cmake/CPackProject.cmake.in ${CMAKE_BINARY_DIR}/CPackProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProject.cmake)
include(CPack)
