# The hardening Debian's dpkg-buildflags gives by default, for the builds that ship: Release and
# RelWithDebInfo (what a plain configure and CI build). Sanitizer and fuzz builds go without it:
# _FORTIFY_SOURCE's checked copies of the string functions hide accesses from ASan's interceptors.
include(CheckCXXCompilerFlag)
option(ZORVIK_HARDEN "Build Release and RelWithDebInfo with Debian's hardening flags" ON)
set(ZORVIK_HARDENED OFF)
if(ZORVIK_HARDEN AND NOT ZORVIK_SANITIZE AND NOT ZORVIK_FUZZ)
  # What the install test checks for; multi-config generators are not told.
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
    set(ZORVIK_HARDENED ON)
  endif()
  set(hardening -fstack-protector-strong -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  # Both are x86 or newer-compiler options, as in dpkg-buildflags.
  foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "ZORVIK_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      list(APPEND hardening ${flag})
    endif()
  endforeach()
  set(shipped $<CONFIG:Release,RelWithDebInfo>)
  add_compile_options("$<${shipped}:${hardening}>")
  add_link_options("$<${shipped}:LINKER:-z,relro;LINKER:-z,now>")
endif()
