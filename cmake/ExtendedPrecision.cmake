# Prices are computed on in the 80-bit extended format: ON computes it in software, OFF uses the
# native long double (which must have that format), AUTO natively where long double has it. The
# check only compiles, so it also works when cross-compiling.
set(STOCKSCREEN_SOFTWARE_EXTENDED AUTO CACHE STRING "Extended precision in software: ON, OFF or AUTO")
set_property(CACHE STOCKSCREEN_SOFTWARE_EXTENDED PROPERTY STRINGS AUTO ON OFF)
include(CheckCXXSourceCompiles)
block()
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  check_cxx_source_compiles([[
#include <limits>
static_assert(std::numeric_limits<long double>::digits == 64 &&
              std::numeric_limits<long double>::max_exponent == 16384);
int main() { return 0; }]] STOCKSCREEN_NATIVE_EXTENDED)
endblock()
if(STOCKSCREEN_SOFTWARE_EXTENDED STREQUAL "AUTO" OR STOCKSCREEN_SOFTWARE_EXTENDED STREQUAL "")
  if(STOCKSCREEN_NATIVE_EXTENDED)
    set(software_extended 0)
  else()
    set(software_extended 1)
  endif()
elseif(STOCKSCREEN_SOFTWARE_EXTENDED)
  set(software_extended 1)
elseif(STOCKSCREEN_NATIVE_EXTENDED)
  set(software_extended 0)
else()
  message(FATAL_ERROR "STOCKSCREEN_SOFTWARE_EXTENDED=OFF needs long double in the 80-bit "
                      "extended format, which this compiler's long double is not")
endif()
add_compile_definitions(STOCKSCREEN_SOFTWARE_EXTENDED=${software_extended})
message(STATUS "Extended precision in software: ${software_extended}")
