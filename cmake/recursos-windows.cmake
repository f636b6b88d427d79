# Windows: each .exe carries its version (Explorer's Properties, the installer's checks) and a
# manifest: common controls 6 for native-looking dialogs, system DPI awareness, and asInvoker
# so Windows never guesses that a program named like an installer needs elevation. With
# TOV_PAQUETE the program's icon goes in as well.
if(NOT WIN32)
  return()
endif()
enable_language(RC)

# Four numbers for VERSIONINFO, from PROJECT_VERSION.
foreach(parte MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${parte}}" STREQUAL "")
    set(TOV_VERSION_${parte} 0)
  else()
    set(TOV_VERSION_${parte} ${PROJECT_VERSION_${parte}})
  endif()
endforeach()
set(TOV_VERSION_WIN "${TOV_VERSION_MAJOR}.${TOV_VERSION_MINOR}.${TOV_VERSION_PATCH}.${TOV_VERSION_TWEAK}")

set(TOV_MANIFIESTO "${CMAKE_SOURCE_DIR}/paquetes/windows/transorvant.manifest")

# tov_recurso_windows(TARGET "Descripción"): the resource script of one program.
function(tov_recurso_windows destino descripcion)
  if(NOT TARGET ${destino})
    return()
  endif()
  set(TOV_RC_DESCRIPCION "${descripcion}")
  set(TOV_RC_NOMBRE "${destino}")
  set(dependencias "${TOV_MANIFIESTO}")
  set(TOV_RC_ICONO "")
  if(TOV_ICONO_ICO)
    # Qt's Windows plugin gives its windows the icon named IDI_ICON1.
    set(TOV_RC_ICONO "IDI_ICON1 ICON \"${TOV_ICONO_ICO}\"")
    list(APPEND dependencias "${TOV_ICONO_ICO}")
  endif()
  set(rc "${CMAKE_BINARY_DIR}/recursos/${destino}.rc")
  configure_file("${CMAKE_SOURCE_DIR}/paquetes/windows/version.rc.in" "${rc}" @ONLY)
  target_sources(${destino} PRIVATE "${rc}")
  # Source properties belong to a directory: set them where the program is defined.
  set_property(SOURCE "${rc}" TARGET_DIRECTORY ${destino} APPEND PROPERTY OBJECT_DEPENDS ${dependencias})
endfunction()

if(TOV_PAQUETE)
  include("${CMAKE_CURRENT_LIST_DIR}/iconos.cmake")
endif()
tov_recurso_windows(transorvant-cli "TransOrvantVeluna: conversor en la línea de órdenes")
tov_recurso_windows(transorvant "TransOrvantVeluna: conversor de datos del centro y horarios")
