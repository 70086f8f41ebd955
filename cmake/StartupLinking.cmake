# Start-up spends much of its time in the dynamic loader: link only the libraries that are used
# and let the linker optimise the symbol tables.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_link_options(LINKER:--as-needed LINKER:-O1)
endif()
