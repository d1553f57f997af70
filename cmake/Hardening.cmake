# The hardening flags of an optimised Linux build with GCC or Clang, the ones Debian builds its
# packages with: checked string and memory functions, stack protector and stack clash checks,
# control-flow protection on x86, a read-only relocation table bound at start, a PIE binary.
# Off in sanitized (also ThreadSanitizer), fuzzing and debug builds, and with STOCKSCREEN_HARDENING=OFF.

option(STOCKSCREEN_HARDENING "Build optimised Linux binaries with the hardening flags" ON)

include(CheckCXXCompilerFlag)

# True when this build takes the hardening flags.
function(stockscreen_hardened output)
  set(hardened OFF)
  if(STOCKSCREEN_HARDENING AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
     AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$"
     AND NOT STOCKSCREEN_SANITIZE AND NOT STOCKSCREEN_TSAN AND NOT STOCKSCREEN_FUZZ
     AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    set(hardened ON)
  endif()
  set(${output} ${hardened} PARENT_SCOPE)
endfunction()

stockscreen_hardened(STOCKSCREEN_HARDENED)
if(STOCKSCREEN_HARDENED)
  # Some compilers define _FORTIFY_SOURCE themselves; undefining it first avoids a redefinition.
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong
                      -Wformat -Werror=format-security)
  check_cxx_compiler_flag(-fstack-clash-protection STOCKSCREEN_HAS_STACK_CLASH_PROTECTION)
  if(STOCKSCREEN_HAS_STACK_CLASH_PROTECTION)
    add_compile_options(-fstack-clash-protection)
  endif()
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
    check_cxx_compiler_flag(-fcf-protection STOCKSCREEN_HAS_CF_PROTECTION)
    if(STOCKSCREEN_HAS_CF_PROTECTION)
      add_compile_options(-fcf-protection)
    endif()
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)

  include(CheckPIESupported)
  check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
  if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  else()
    message(WARNING "no PIE binaries with this compiler: ${pie_output}")
  endif()
endif()
