# The program's icon, drawn in paquetes/transorvant.svg, rendered while configuring: PNGs for
# the desktop's hicolor theme and, for Windows, an .ico made of them. Rendered into a scratch
# folder and copied only when different, so that configuring again relinks nothing.
set(TOV_ICONO_SVG "${CMAKE_SOURCE_DIR}/paquetes/transorvant.svg")
set(TOV_ICONO_TAMANOS 16 32 48 64 128 256)
set(TOV_ICONOS_DIR "${CMAKE_BINARY_DIR}/iconos")
set(borrador "${CMAKE_BINARY_DIR}/iconos-borrador")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TOV_ICONO_SVG}")

find_program(TOV_RSVG_CONVERT rsvg-convert REQUIRED)
file(MAKE_DIRECTORY "${TOV_ICONOS_DIR}" "${borrador}")
foreach(tamano IN LISTS TOV_ICONO_TAMANOS)
  execute_process(
    COMMAND "${TOV_RSVG_CONVERT}" -w ${tamano} -h ${tamano} "${TOV_ICONO_SVG}"
            -o "${borrador}/transorvant-${tamano}.png"
    RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "rsvg-convert could not render ${TOV_ICONO_SVG} at ${tamano} px")
  endif()
endforeach()

if(WIN32)
  find_program(TOV_ICOTOOL icotool REQUIRED)
  # Small sizes as bitmaps for older Windows; 256 px kept as PNG, as Windows expects.
  execute_process(
    COMMAND "${TOV_ICOTOOL}" -c -o "${borrador}/transorvant.ico"
            "${borrador}/transorvant-16.png" "${borrador}/transorvant-32.png"
            "${borrador}/transorvant-48.png" "${borrador}/transorvant-64.png"
            "${borrador}/transorvant-128.png" -r "${borrador}/transorvant-256.png"
    RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "icotool could not make transorvant.ico")
  endif()
  set(TOV_ICONO_ICO "${TOV_ICONOS_DIR}/transorvant.ico")
endif()

file(GLOB hechos "${borrador}/*")
foreach(hecho IN LISTS hechos)
  get_filename_component(nombre "${hecho}" NAME)
  file(COPY_FILE "${hecho}" "${TOV_ICONOS_DIR}/${nombre}" ONLY_IF_DIFFERENT)
endforeach()
