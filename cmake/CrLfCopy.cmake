# Copies a text file with CR LF line ends, for the Windows package:
#   cmake -DINPUT=packaging/windows/README.txt -DOUTPUT=README.txt -P CrLfCopy.cmake
# The input must be plain ASCII with LF line ends, so that every Windows console shows it.

file(READ ${INPUT} text)
if(text MATCHES "\r")
  message(FATAL_ERROR "${INPUT} has CR bytes: it must end its lines with LF alone")
endif()
string(ASCII 9 tab)
if(NOT text MATCHES "^[${tab}\n -~]*$")
  message(FATAL_ERROR "${INPUT} has bytes beyond plain ASCII")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
