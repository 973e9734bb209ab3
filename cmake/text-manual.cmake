# The man page as plain text with CR LF line ends, for the Windows zip, where
# no man reader is at hand:
#   cmake -DMANDOC=mandoc -DSOURCE=doortally.1 -DOUTPUT=doortally.txt -P text-manual.cmake
execute_process(COMMAND ${MANDOC} -Tascii ${SOURCE} OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
# mandoc marks bold and underlined letters by overstriking (X BS X, _ BS X),
# which a text editor shows as they are: the letter alone stays.
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
