# Renders the manual page as plain ASCII text with CR LF line ends, for the Windows package, so
# that every Windows console shows it alike:
#   cmake -DRENDERER=mandoc|groff -DINPUT=stockscreen.1 -DOUTPUT=stockscreen.txt \
#         -P RenderManual.cmake
# The terminal output's bold and underline (backspace overstrikes, escape sequences) are removed.

get_filename_component(renderer_name ${RENDERER} NAME_WE)
if(renderer_name STREQUAL "mandoc")
  set(command ${RENDERER} -Tascii ${INPUT})
else()
  set(command ${RENDERER} -man -Tascii -P-cbou ${INPUT})
endif()
execute_process(COMMAND ${command} OUTPUT_VARIABLE text RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${command} failed: ${result}")
endif()

string(ASCII 8 backspace)
string(ASCII 27 escape)
string(ASCII 9 tab)
# Underline is "_" backspace character; bold is character backspace character.
string(REGEX REPLACE "_${backspace}" "" text "${text}")
string(REGEX REPLACE ".${backspace}" "" text "${text}")
string(REGEX REPLACE "${escape}\\[[0-9;]*m" "" text "${text}")
if(NOT text MATCHES "^[${tab}\n -~]*$")
  message(FATAL_ERROR "${RENDERER} left bytes in the manual text that are not plain ASCII")
endif()

string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
