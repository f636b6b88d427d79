# Cross-compiling for 64-bit Windows with Debian's mingw-w64, posix thread model (std::thread,
# std::mutex and the Qt build need it). Programs link statically, so an .exe only imports
# Windows' own DLLs, and ctest runs them under Wine.
#
# The libraries (libxml2, GoogleTest, static Qt) come from scripts/windows, installed in
# TOV_WIN_PREFIX: -DTOV_WIN_PREFIX=..., or the environment variable of the same name, or
# build-win/win/prefix next to this file's folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOV_WIN_TRIPLETA x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TOV_WIN_TRIPLETA}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOV_WIN_TRIPLETA}-g++-posix)
set(CMAKE_RC_COMPILER ${TOV_WIN_TRIPLETA}-windres)
set(CMAKE_AR ${TOV_WIN_TRIPLETA}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TOV_WIN_TRIPLETA}-ranlib CACHE FILEPATH "")

if(NOT TOV_WIN_PREFIX)
  if(DEFINED ENV{TOV_WIN_PREFIX})
    set(TOV_WIN_PREFIX "$ENV{TOV_WIN_PREFIX}")
  else()
    get_filename_component(TOV_WIN_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build-win/win/prefix" ABSOLUTE)
  endif()
endif()
# try_compile projects read this file again; they must see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOV_WIN_PREFIX)

# Libraries, headers and CMake packages only from the Windows prefix and the mingw sysroot,
# never from the Linux /usr; programs (moc, pkg-config) from the host.
list(APPEND CMAKE_FIND_ROOT_PATH "${TOV_WIN_PREFIX}" /usr/${TOV_WIN_TRIPLETA})
list(APPEND CMAKE_PREFIX_PATH "${TOV_WIN_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# FindLibXml2 asks pkg-config; the Windows .pc files carry -DLIBXML_STATIC.
set(ENV{PKG_CONFIG_LIBDIR} "${TOV_WIN_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# A cross-built Qt takes moc, rcc and uic from a Linux Qt of the same version.
if(NOT QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "Host Qt for moc, rcc and uic")
endif()

# No libstdc++/libgcc/winpthread DLLs to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Debian's wine64 package keeps the 64-bit loader off PATH; the wine package's "wine" script
# is the fallback. The caller sets WINEPREFIX (scripts/windows: tov_win_prefijo).
if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
elseif(EXISTS /usr/lib64/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib64/wine/wine64)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
