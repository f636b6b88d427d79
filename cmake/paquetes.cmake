# What the packages hold and how they are made (TOV_PAQUETE=ON, see ./package):
#   Linux:   a .deb through CPack (cpack -G DEB), programs in /usr/bin;
#   Windows: a .zip through CPack (cpack -G ZIP) and the NSIS installer (target "instalador").
# The version is PROJECT_VERSION everywhere: file names, control file, resources, installer.
if(NOT WIN32)
  include("${CMAKE_CURRENT_LIST_DIR}/iconos.cmake")
endif()

set(TOV_MANTENEDOR "Equipo de TransOrvantVeluna <transorvant@example.org>"
  CACHE STRING "Who answers for the packages (the .deb's Maintainer field)")
set(TOV_RESUMEN "Conversor entre el XML del centro y las tablas del programa de horarios")
set(TOV_PROGRAMAS transorvant-cli)
if(TARGET transorvant)
  list(APPEND TOV_PROGRAMAS transorvant)
endif()
# Whatever the builder's umask, directories in the packages are rwxr-xr-x.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The user's guide the packages carry: the help page as text (scripts/ayuda-texto), beside the
# installation guide docs/instalar.md. Developer material (README, DEVELOPMENT) stays out.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TOV_AYUDA "${CMAKE_SOURCE_DIR}/docs/ayuda/ayuda.html")
set(TOV_GUIA "${CMAKE_BINARY_DIR}/guia/LEAME.txt")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/guia")
execute_process(COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/scripts/ayuda-texto"
                        "${TOV_AYUDA}" "${TOV_GUIA}"
  RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "scripts/ayuda-texto failed on ${TOV_AYUDA}")
endif()
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${TOV_AYUDA}" "${CMAKE_SOURCE_DIR}/scripts/ayuda-texto")

set(CPACK_PACKAGE_VENDOR "TransOrvantVeluna")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${TOV_RESUMEN}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/cpack")

if(NOT WIN32)
  # The changelog's newest entry names the version being packaged.
  set(TOV_CHANGELOG "${CMAKE_SOURCE_DIR}/paquetes/linux/changelog")
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TOV_CHANGELOG}")
  file(STRINGS "${TOV_CHANGELOG}" primera LIMIT_COUNT 1)
  if(NOT primera MATCHES "^transorvant \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "paquetes/linux/changelog does not start with version ${PROJECT_VERSION}: "
      "add its entry at the top")
  endif()
  set(TOV_DOC "${CMAKE_BINARY_DIR}/doc")
  file(MAKE_DIRECTORY "${TOV_DOC}")
  execute_process(COMMAND gzip -9nc "${TOV_CHANGELOG}" OUTPUT_FILE "${TOV_DOC}/changelog.gz"
    RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${TOV_CHANGELOG}")
  endif()

  # The command line's manual page, from its own --help, once the program is built.
  find_program(TOV_HELP2MAN help2man REQUIRED)
  set(TOV_MANUAL_CLI "${CMAKE_BINARY_DIR}/manual/transorvant-cli.1.gz")
  add_custom_command(OUTPUT "${TOV_MANUAL_CLI}"
    COMMAND "${CMAKE_COMMAND}" -DPROGRAMA=$<TARGET_FILE:transorvant-cli> -DHELP2MAN=${TOV_HELP2MAN}
            -DINCLUIR=${CMAKE_SOURCE_DIR}/paquetes/linux/transorvant-cli.h2m
            -DRESUMEN=${TOV_RESUMEN} -DSALIDA=${TOV_MANUAL_CLI}
            -P "${CMAKE_SOURCE_DIR}/cmake/manual.cmake"
    DEPENDS transorvant-cli "${CMAKE_SOURCE_DIR}/paquetes/linux/transorvant-cli.h2m"
            "${CMAKE_SOURCE_DIR}/cmake/manual.cmake"
    VERBATIM)
  set(TOV_MANUAL_VENTANA "${CMAKE_BINARY_DIR}/manual/transorvant.1")
  configure_file("${CMAKE_SOURCE_DIR}/paquetes/linux/transorvant.1.in" "${TOV_MANUAL_VENTANA}" @ONLY)
  execute_process(COMMAND gzip -9nf "${TOV_MANUAL_VENTANA}" RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${TOV_MANUAL_VENTANA}")
  endif()
  add_custom_target(tov_manual ALL DEPENDS "${TOV_MANUAL_CLI}")

  install(TARGETS ${TOV_PROGRAMAS} RUNTIME DESTINATION bin)
  install(FILES paquetes/linux/transorvant.desktop DESTINATION share/applications)
  install(FILES "${TOV_ICONO_SVG}" DESTINATION share/icons/hicolor/scalable/apps)
  foreach(tamano IN LISTS TOV_ICONO_TAMANOS)
    install(FILES "${TOV_ICONOS_DIR}/transorvant-${tamano}.png"
      DESTINATION share/icons/hicolor/${tamano}x${tamano}/apps RENAME transorvant.png)
  endforeach()
  install(FILES "${TOV_MANUAL_CLI}" "${TOV_MANUAL_VENTANA}.gz" DESTINATION share/man/man1)
  # The page F1 opens (app/ayuda.cpp looks for it in ../share/transorvant from the program).
  install(FILES "${TOV_AYUDA}" DESTINATION share/transorvant)
  install(FILES "${TOV_GUIA}" docs/instalar.md LICENSE paquetes/linux/copyright "${TOV_DOC}/changelog.gz"
    DESTINATION share/doc/transorvant)

  set(CPACK_GENERATOR DEB)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_PACKAGE_NAME transorvant)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOV_MANTENEDOR}")
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  # The long description; CPack puts the summary above it and indents it as Debian wants.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "TransOrvantVeluna pasa los datos de un centro entre el documento XML que
exporta Lumbra-Zetra y las tablas de trabajo dBase de Orvantis, en los dos
sentidos: una ventana (transorvant), que también funciona dentro de la de
Orvantis, y una herramienta de línea de órdenes para scripts (transorvant-cli).")
else()
  # Texts for Windows: CRLF line ends, and a UTF-8 mark so that old Notepads read the accents.
  function(tov_texto_windows origen destino)
    file(READ "${origen}" texto)
    string(REPLACE "\r\n" "\n" texto "${texto}")
    string(REPLACE "\n" "\r\n" texto "${texto}")
    string(ASCII 239 187 191 marca)
    file(WRITE "${destino}.nuevo" "${marca}${texto}")
    file(COPY_FILE "${destino}.nuevo" "${destino}" ONLY_IF_DIFFERENT)
    file(REMOVE "${destino}.nuevo")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${origen}")
  endfunction()
  set(TOV_WIN_TEXTOS "${CMAKE_BINARY_DIR}/textos-windows")
  # A licence removed from licencias/ must not stay behind in the packages.
  file(GLOB_RECURSE viejos "${TOV_WIN_TEXTOS}/*")
  tov_texto_windows("${TOV_GUIA}" "${TOV_WIN_TEXTOS}/LEAME.txt")
  tov_texto_windows("${CMAKE_SOURCE_DIR}/docs/instalar.md" "${TOV_WIN_TEXTOS}/instalar.txt")
  tov_texto_windows("${CMAKE_SOURCE_DIR}/LICENSE" "${TOV_WIN_TEXTOS}/LICENSE.txt")
  file(GLOB licencias CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/licencias/*.txt")
  set(nuevos "${TOV_WIN_TEXTOS}/LEAME.txt" "${TOV_WIN_TEXTOS}/instalar.txt" "${TOV_WIN_TEXTOS}/LICENSE.txt")
  foreach(licencia IN LISTS licencias)
    get_filename_component(nombre "${licencia}" NAME)
    tov_texto_windows("${licencia}" "${TOV_WIN_TEXTOS}/licencias/${nombre}")
    list(APPEND nuevos "${TOV_WIN_TEXTOS}/licencias/${nombre}")
  endforeach()
  list(REMOVE_ITEM viejos ${nuevos})
  if(viejos)
    file(REMOVE ${viejos})
  endif()

  # Stripped once, when linking, and without the link time stamp: stripping each copy would
  # stamp it with its own time, and the zip and the installer would not hold the same bytes.
  foreach(programa IN LISTS TOV_PROGRAMAS)
    target_link_options(${programa} PRIVATE -s -Wl,--no-insert-timestamp)
  endforeach()
  # The help compiled for Windows' own viewer, under the program's name: F1 opens it when the
  # school system's ZETRA.chm is not beside the program (a file no package of ours holds).
  # chmcmd writes the .chm into the folder it runs in, where its sources are copied.
  find_program(TOV_CHMCMD chmcmd REQUIRED)
  set(TOV_CHM_DIR "${CMAKE_BINARY_DIR}/ayuda-chm")
  set(TOV_CHM "${TOV_CHM_DIR}/transorvant.chm")
  file(MAKE_DIRECTORY "${TOV_CHM_DIR}")
  set(fuentes_chm ayuda.html transorvant.hhp transorvant.hhc)
  list(TRANSFORM fuentes_chm PREPEND "${CMAKE_SOURCE_DIR}/docs/ayuda/" OUTPUT_VARIABLE fuentes_chm)
  add_custom_command(OUTPUT "${TOV_CHM}"
    COMMAND "${CMAKE_COMMAND}" -E copy ${fuentes_chm} "${TOV_CHM_DIR}"
    COMMAND "${CMAKE_COMMAND}" -E rm -f "${TOV_CHM}"
    COMMAND "${TOV_CHMCMD}" --no-html-scan transorvant.hhp
    # chmcmd may end with 0 without writing anything: fail here if so.
    COMMAND "${CMAKE_COMMAND}" -E sha256sum "${TOV_CHM}"
    WORKING_DIRECTORY "${TOV_CHM_DIR}"
    DEPENDS ${fuentes_chm}
    VERBATIM)
  add_custom_target(tov_ayuda_chm ALL DEPENDS "${TOV_CHM}")

  install(TARGETS ${TOV_PROGRAMAS} RUNTIME DESTINATION .)
  install(FILES "${TOV_CHM}" "${TOV_AYUDA}" DESTINATION .)
  install(FILES "${TOV_WIN_TEXTOS}/LEAME.txt" "${TOV_WIN_TEXTOS}/instalar.txt" "${TOV_WIN_TEXTOS}/LICENSE.txt"
    DESTINATION .)
  install(DIRECTORY "${TOV_WIN_TEXTOS}/licencias/" DESTINATION licencias)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME TransOrvantVeluna)
  set(CPACK_PACKAGE_FILE_NAME "TransOrvantVeluna-${PROJECT_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

  # The installer is made from the same installed tree as the zip.
  find_program(TOV_MAKENSIS makensis REQUIRED)
  set(TOV_INSTALADOR_RAIZ "${CMAKE_BINARY_DIR}/instalador/raiz")
  set(TOV_INSTALADOR "${CMAKE_BINARY_DIR}/TransOrvantVeluna-${PROJECT_VERSION}-win64-setup.exe")
  add_custom_target(instalador
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${TOV_INSTALADOR_RAIZ}"
    COMMAND "${CMAKE_COMMAND}" --install "${CMAKE_BINARY_DIR}" --prefix "${TOV_INSTALADOR_RAIZ}"
    COMMAND "${TOV_MAKENSIS}" -V2 -INPUTCHARSET UTF8
            "-DTOV_VERSION=${PROJECT_VERSION}" "-DTOV_VERSION_WIN=${TOV_VERSION_WIN}"
            "-DTOV_ORIGEN=${TOV_INSTALADOR_RAIZ}" "-DTOV_ICONO=${TOV_ICONO_ICO}"
            "-DTOV_SALIDA=${TOV_INSTALADOR}"
            "${CMAKE_SOURCE_DIR}/paquetes/windows/instalador.nsi"
    BYPRODUCTS "${TOV_INSTALADOR}"
    VERBATIM)
  add_dependencies(instalador ${TOV_PROGRAMAS})
endif()

include(CPack)
