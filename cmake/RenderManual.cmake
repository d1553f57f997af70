# Renders the manual page as plain ASCII text with CR LF line ends, for the Windows package, so
# that every Windows console shows it alike, with the page's Windows lines instead of its
# Linux-only ones:
#   cmake -DRENDERER=mandoc|groff -DINPUT=stockscreen.1 -DOUTPUT=stockscreen.txt \
#         -P RenderManual.cmake
# The terminal output's bold and underline (backspace overstrikes, escape sequences) are removed.

cmake_minimum_required(VERSION 3.25)

# The page's Linux-only lines, from a comment line "linux-only" to one "end", are left out, and
# its comment lines that start with "windows: " are taken in as lines of the page.
file(READ ${INPUT} page)
set(linux_only "\n.\\\" linux-only\n")
set(linux_end "\n.\\\" end\n")
while(TRUE)
  string(FIND "${page}" "${linux_only}" begin)
  if(begin EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${page}" ${begin} -1 rest)
  string(FIND "${rest}" "${linux_end}" length)
  if(length EQUAL -1)
    message(FATAL_ERROR "${INPUT}: a linux-only block without its end")
  endif()
  string(LENGTH "${linux_end}" end_length)
  math(EXPR after "${begin} + ${length} + ${end_length} - 1")
  string(SUBSTRING "${page}" 0 ${begin} before)
  string(SUBSTRING "${page}" ${after} -1 behind)
  set(page "${before}${behind}")
endwhile()
string(REPLACE "\n.\\\" windows: " "\n" page "${page}")
set(windows_page ${OUTPUT}.man)
file(WRITE ${windows_page} "${page}")

get_filename_component(renderer_name ${RENDERER} NAME_WE)
if(renderer_name STREQUAL "mandoc")
  set(command ${RENDERER} -Tascii ${windows_page})
else()
  set(command ${RENDERER} -man -Tascii -P-cbou ${windows_page})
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
