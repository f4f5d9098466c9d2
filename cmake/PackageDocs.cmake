# The documents the package carries, compressed as Debian keeps them: the two manual pages (the
# tool's written from its own usage text, so the two never disagree) and the changelog.
#   cmake -DTOOL=zorel8z -DVERSION=1.3.7 -DSOURCE=<project> -DDIR=<out> -P PackageDocs.cmake
# DIR must already hold zorel8z-configurator.1 (configured by CMake).
execute_process(COMMAND ${TOOL} --help OUTPUT_VARIABLE usage RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} --help failed: ${rc}")
endif()
# Troff: a backslash is written doubled, and a line may not begin with a dot or an apostrophe.
string(REPLACE "\\" "\\e" usage "${usage}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" usage "${usage}")
file(WRITE ${DIR}/zorel8z.1 ".TH ZOREL8Z 1 \"December 2026\" \"${VERSION}\" \"Zorel-8Z Configurator\"
.SH NAME
zorel8z \\- the Zorel-8Z configurator's command-line tool
.SH SYNOPSIS
.B zorel8z
.I COMMAND
.RI [ OPTIONS ]
.SH DESCRIPTION
Reads, shows, compares and writes Zorel-8Z panel configurations over the panel's
USB serial port or through the monitoring station's server, keeps reads in the
archive and operations in the journal it shares with
.BR zorel8z-configurator (1),
and draws the configuration sheet. The commands and their options, as
.B zorel8z --help
prints them:
.PP
.nf
${usage}.fi
.SH EXIT STATUS
0 done; 1 refused input or a failed operation; 2 a usage error; 3 the panel,
the reader or the station could not be reached; 4 a write whose read-back
differs.
.SH SEE ALSO
.BR zorel8z-configurator (1)
")

foreach(page ${DIR}/zorel8z.1 ${DIR}/zorel8z-configurator.1 ${SOURCE}/packaging/debian/changelog)
  get_filename_component(name ${page} NAME)
  execute_process(COMMAND gzip -9nc ${page} OUTPUT_FILE ${DIR}/${name}.gz RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${page} failed: ${rc}")
  endif()
endforeach()
