# cmake -DPROGRAMA=... -DHELP2MAN=... -DINCLUIR=... -DRESUMEN=... -DSALIDA=....1.gz -P manual.cmake
# The manual page from the program's --help. The default work folder it prints depends on the
# builder's HOME: the page shows it as ~ and without WINEPREFIX.
set(ENV{HOME} "~")
unset(ENV{WINEPREFIX})
set(ENV{LC_ALL} es_ES.UTF-8)
string(REGEX REPLACE "\\.gz$" "" pagina "${SALIDA}")
get_filename_component(carpeta "${SALIDA}" DIRECTORY)
file(MAKE_DIRECTORY "${carpeta}")
execute_process(
  COMMAND "${HELP2MAN}" --no-info --section=1 --locale=es_ES.UTF-8 "--name=${RESUMEN}"
          "--include=${INCLUIR}" "--output=${pagina}" "${PROGRAMA}"
  RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAMA}")
endif()
execute_process(COMMAND gzip -9nf "${pagina}" RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${pagina}")
endif()
