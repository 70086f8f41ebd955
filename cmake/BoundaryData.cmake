# The municipal boundary data set is not kept in this repository. It is taken from
# ZORVIK_BOUNDARY_SOURCE, or, only when asked with -DZORVIK_BOUNDARY_DOWNLOAD=ON, downloaded from
# the commit of PhantomInsights/mexico-geojson (MIT) it was checked against.
set(ZORVIK_BOUNDARY_SOURCE "${CMAKE_SOURCE_DIR}/../shared/data/tamaulipas_municipios_2023.geojson"
    CACHE FILEPATH "Boundary data set staged as assets/geo/tamaulipas_municipios.geojson")
option(ZORVIK_BOUNDARY_DOWNLOAD
       "Download the boundary data set when ZORVIK_BOUNDARY_SOURCE does not exist" OFF)

set(ZORVIK_BOUNDARY_REPOSITORY PhantomInsights/mexico-geojson)
set(ZORVIK_BOUNDARY_COMMIT 76c66f27edd2e1b905308992b1a608df9230b7ef)
set(ZORVIK_BOUNDARY_PATH 2023/states/Tamaulipas.json)
set(ZORVIK_BOUNDARY_SHA256 f0c634e97c721cf849181e2838aae90612351aea7e9d90e3a4f84caf9ec49baf)
set(ZORVIK_BOUNDARY_URL
    "https://raw.githubusercontent.com/${ZORVIK_BOUNDARY_REPOSITORY}/${ZORVIK_BOUNDARY_COMMIT}/${ZORVIK_BOUNDARY_PATH}"
    CACHE STRING "Where -DZORVIK_BOUNDARY_DOWNLOAD=ON fetches the boundary data set")

# Sets `out` to the boundary file to stage, or to "" after one warning saying how to provide it.
function(zorvik_boundary_file out)
  if(EXISTS "${ZORVIK_BOUNDARY_SOURCE}")
    set(${out} "${ZORVIK_BOUNDARY_SOURCE}" PARENT_SCOPE)
    return()
  endif()
  set(how "set ZORVIK_BOUNDARY_SOURCE to a copy of ${ZORVIK_BOUNDARY_PATH} of github.com/${ZORVIK_BOUNDARY_REPOSITORY} at commit ${ZORVIK_BOUNDARY_COMMIT} (SHA-256 ${ZORVIK_BOUNDARY_SHA256})")
  set(${out} "" PARENT_SCOPE)
  if(NOT ZORVIK_BOUNDARY_DOWNLOAD)
    message(WARNING "Boundary data set not found at ${ZORVIK_BOUNDARY_SOURCE}: the app will run without municipalities. To provide it, ${how}, or configure with -DZORVIK_BOUNDARY_DOWNLOAD=ON to download it.")
    return()
  endif()

  set(file "${CMAKE_BINARY_DIR}/downloads/tamaulipas_municipios.geojson")
  if(EXISTS "${file}")
    file(SHA256 "${file}" hash)
    if(hash STREQUAL ZORVIK_BOUNDARY_SHA256)
      set(${out} "${file}" PARENT_SCOPE)
      return()
    endif()
  endif()
  # Downloaded beside the final name and renamed only once it is the right file, so a broken
  # download never stays where the next configure would take it.
  set(partial "${file}.part")
  file(DOWNLOAD "${ZORVIK_BOUNDARY_URL}" "${partial}" STATUS status TLS_VERIFY ON
       INACTIVITY_TIMEOUT 30 TIMEOUT 300)
  list(GET status 0 code)
  if(code EQUAL 0)
    file(SHA256 "${partial}" hash)
    if(hash STREQUAL ZORVIK_BOUNDARY_SHA256)
      file(RENAME "${partial}" "${file}")
      message(STATUS "Boundary data set downloaded from ${ZORVIK_BOUNDARY_URL}")
      set(${out} "${file}" PARENT_SCOPE)
      return()
    endif()
    set(problem "its SHA-256 is ${hash}, expected ${ZORVIK_BOUNDARY_SHA256}")
  else()
    list(GET status 1 problem)
  endif()
  file(REMOVE "${partial}")
  message(WARNING "Boundary data set could not be downloaded from ${ZORVIK_BOUNDARY_URL} (${problem}): the app will run without municipalities. To provide it, ${how}.")
endfunction()
