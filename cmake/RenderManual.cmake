# Renders the manual page as plain UTF-8 text with CR LF line ends, for the Windows package:
#   cmake -DRENDERER=mandoc|groff -DINPUT=stockscreen.1 -DOUTPUT=stockscreen.txt \
#         -P RenderManual.cmake
# The terminal output's bold and underline (backspace overstrikes, escape sequences) are removed.

get_filename_component(renderer_name ${RENDERER} NAME_WE)
if(renderer_name STREQUAL "mandoc")
  set(command ${RENDERER} -Tutf8 ${INPUT})
else()
  set(command ${RENDERER} -man -Tutf8 -P-cbou ${INPUT})
endif()
execute_process(COMMAND ${command} OUTPUT_VARIABLE text RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${command} failed: ${result}")
endif()

string(ASCII 8 backspace)
string(ASCII 27 escape)
string(ASCII 128 first_continuation)
string(ASCII 191 last_continuation)
set(continuation "${first_continuation}-${last_continuation}")
# Underline is "_" backspace character; bold is character backspace character, where a character
# may take several UTF-8 bytes: a lead byte and its continuation bytes.
string(REGEX REPLACE "_${backspace}" "" text "${text}")
string(REGEX REPLACE "[^${backspace}${continuation}][${continuation}]*${backspace}" "" text "${text}")
string(REGEX REPLACE "${escape}\\[[0-9;]*m" "" text "${text}")
if(text MATCHES "[${backspace}${escape}]")
  message(FATAL_ERROR "${RENDERER} left control bytes in the manual text")
endif()

string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
