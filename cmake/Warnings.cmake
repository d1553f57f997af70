# The compiler warnings: a set every target gets and a stricter set (STOCKSCREEN_STRICT) that the
# program's own code adds. STOCKSCREEN_WERROR turns warnings into errors.

if(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
  add_compile_options(-Wall -Wextra -Wpedantic)
  if(STOCKSCREEN_WERROR)
    add_compile_options(-Werror)
  endif()
  # The program's own code also keeps clear of implicit conversions and shadowing, and declares
  # every function it defines outside an anonymous namespace in a header.
  # (GCC's -Wmissing-declarations; Clang calls that check -Wmissing-prototypes.)
  set(STOCKSCREEN_STRICT -Wconversion -Wsign-conversion -Wshadow -Wmissing-declarations)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(APPEND STOCKSCREEN_STRICT -Wmissing-prototypes)
    # Clang checks the lock rules that src/threads/ writes as annotations (platform/compiler.h).
    add_compile_options(-Wthread-safety)
  endif()
elseif(MSVC)
  add_compile_options(/W4)
  if(STOCKSCREEN_WERROR)
    add_compile_options(/WX)
  endif()
  set(STOCKSCREEN_STRICT)
else()
  message(WARNING "no warning flags known for the compiler ${CMAKE_CXX_COMPILER_ID}")
  set(STOCKSCREEN_STRICT)
endif()
