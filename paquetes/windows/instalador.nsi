; The Windows installer of TransOrvantVeluna, made by the "instalador" target of
; cmake/paquetes.cmake (makensis -INPUTCHARSET UTF8), which defines:
;   TOV_VERSION      1.1               TOV_VERSION_WIN  1.1.0.0
;   TOV_ORIGEN       the installed tree (cmake --install), the same the zip holds
;   TOV_ICONO        the program's .ico (may be empty)
;   TOV_SALIDA       the setup .exe to write
;
; Per user and without administrator rights by default; the folder page also takes the
; timetabling program's own folder (host mode reads Orvantis.ini beside our .exe). There the
; host's files are never touched: the uninstaller removes our files by name only. The help F1
; opens, transorvant.chm, goes beside the programs; a ZETRA.chm there is the school system's and
; is neither shipped nor touched.
; Silent: setup.exe /S /D=C:\carpeta  (exit code 2 if the folder cannot be written).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCTO "TransOrvantVeluna"
!define CLAVE "Software\${PRODUCTO}"
!define CLAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCTO}"
!define DESINSTALADOR "desinstalar-transorvant.exe"
; Documents in a folder of their own: a host's folder may have a README.txt of its own.
!define DOCS "transorvant-doc"
!define MENU "$SMPROGRAMS\${PRODUCTO}"

!if /FileExists "${TOV_ORIGEN}/transorvant.exe"
  !define CON_VENTANA
!endif

Name "${PRODUCTO} ${TOV_VERSION}"
OutFile "${TOV_SALIDA}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCTO}"
InstallDirRegKey HKCU "${CLAVE}" "Carpeta"
BrandingText "${PRODUCTO} ${TOV_VERSION}"
ShowInstDetails show
ShowUninstDetails show

!if "${TOV_ICONO}" != ""
  !define MUI_ICON "${TOV_ICONO}"
  !define MUI_UNICON "${TOV_ICONO}"
!endif
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!define MUI_DIRECTORYPAGE_TEXT_TOP "${PRODUCTO} se instala solo para usted y no necesita permisos de administrador.$\r$\n$\r$\nPara que Orvantis abra el conversor dentro de su ventana (modo anfitrión), elija la carpeta donde está instalado Orvantis: el conversor deja el resultado en el Orvantis.ini de su propia carpeta. Sus archivos no se tocan y al desinstalar solo se quitan los de ${PRODUCTO}."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE SalirDeCarpeta
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!ifdef CON_VENTANA
  !define MUI_FINISHPAGE_RUN "$INSTDIR\transorvant.exe"
  !define MUI_FINISHPAGE_RUN_TEXT "Abrir ${PRODUCTO}"
!endif
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Spanish"

VIProductVersion "${TOV_VERSION_WIN}"
VIFileVersion "${TOV_VERSION_WIN}"
VIAddVersionKey /LANG=${LANG_SPANISH} "ProductName" "${PRODUCTO}"
VIAddVersionKey /LANG=${LANG_SPANISH} "CompanyName" "${PRODUCTO}"
VIAddVersionKey /LANG=${LANG_SPANISH} "FileDescription" "Instalador de ${PRODUCTO}"
VIAddVersionKey /LANG=${LANG_SPANISH} "FileVersion" "${TOV_VERSION}"
VIAddVersionKey /LANG=${LANG_SPANISH} "ProductVersion" "${TOV_VERSION}"
VIAddVersionKey /LANG=${LANG_SPANISH} "LegalCopyright" "Licencia GPL-3.0 o posterior"

; Push a folder; pops 1 if this user can create files in it, 0 otherwise. It tries, since
; permissions alone do not tell (ACLs, read-only shares, redirected folders); a folder that
; does not exist yet is made for the test and removed again, with those made above it.
Function PuedeEscribir
  Exch $0
  Push $1
  Push $2
  Push $3
  ; $3: the nearest folder that exists, the limit of what the test may remove.
  StrCpy $3 $0
  ${DoUntil} ${FileExists} "$3\*.*"
    ${GetParent} "$3" $2
    ${If} $2 == ""
    ${OrIf} $2 == $3
      StrCpy $3 ""
      ${Break}
    ${EndIf}
    StrCpy $3 $2
  ${Loop}
  StrCpy $1 0
  ClearErrors
  CreateDirectory "$0"
  ${IfNot} ${Errors}
    FileOpen $2 "$0\transorvant-prueba-escritura.tmp" w
    ${IfNot} ${Errors}
      FileClose $2
      Delete "$0\transorvant-prueba-escritura.tmp"
      StrCpy $1 1
    ${EndIf}
  ${EndIf}
  ${If} $3 != ""
    StrCpy $2 $0
    ${Do}
      ${If} $2 == $3
      ${OrIf} $2 == ""
        ${Break}
      ${EndIf}
      RMDir "$2"
      ${GetParent} "$2" $2
    ${Loop}
  ${EndIf}
  Pop $3
  Pop $2
  Exch
  Pop $0
  Exch $1
FunctionEnd

Function SalirDeCarpeta
  Push $INSTDIR
  Call PuedeEscribir
  Pop $0
  ${If} $0 != 1
    MessageBox MB_OK|MB_ICONEXCLAMATION "No puede escribir en la carpeta$\r$\n$INSTDIR$\r$\n$\r$\nElija otra carpeta, o pida a quien administra este equipo que le deje escribir en ella (el modo anfitrión también lo necesita, para dejar el resultado en Orvantis.ini)."
    Abort
  ${EndIf}
FunctionEnd

Section "${PRODUCTO}" SeccionPrograma
  SetShellVarContext current

  ; Silent installs skip the folder page: the same check, ending with exit code 2.
  Push $INSTDIR
  Call PuedeEscribir
  Pop $0
  ${If} $0 != 1
    MessageBox MB_OK|MB_ICONSTOP "No puede escribir en la carpeta$\r$\n$INSTDIR" /SD IDOK
    Abort "No se puede escribir en $INSTDIR"
  ${EndIf}

  ; A former installation, here or in another folder, goes first: an installation is in one
  ; place only, and files a newer version no longer has do not stay behind.
  ReadRegStr $1 HKCU "${CLAVE}" "Carpeta"
  ${If} $1 != ""
  ${AndIf} ${FileExists} "$1\${DESINSTALADOR}"
    DetailPrint "Quitando la instalación anterior de $1"
    ExecWait '"$1\${DESINSTALADOR}" /S _?=$1'
    Delete "$1\${DESINSTALADOR}"
    RMDir "$1"
  ${EndIf}

  SetOutPath "$INSTDIR"
  !ifdef CON_VENTANA
    File "${TOV_ORIGEN}/transorvant.exe"
  !endif
  File "${TOV_ORIGEN}/transorvant-cli.exe"
  File "${TOV_ORIGEN}/transorvant.chm"
  SetOutPath "$INSTDIR\${DOCS}"
  File "${TOV_ORIGEN}/LEAME.txt"
  File "${TOV_ORIGEN}/instalar.txt"
  File "${TOV_ORIGEN}/ayuda.html"
  File "${TOV_ORIGEN}/LICENSE.txt"
  SetOutPath "$INSTDIR\${DOCS}\licencias"
  File "${TOV_ORIGEN}/licencias/*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${DESINSTALADOR}"

  CreateDirectory "${MENU}"
  !ifdef CON_VENTANA
    CreateShortcut "${MENU}\${PRODUCTO}.lnk" "$INSTDIR\transorvant.exe"
  !endif
  CreateShortcut "${MENU}\Léame.lnk" "$INSTDIR\${DOCS}\LEAME.txt"

  WriteRegStr HKCU "${CLAVE}" "Carpeta" "$INSTDIR"
  WriteRegStr HKCU "${CLAVE}" "Version" "${TOV_VERSION}"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "DisplayName" "${PRODUCTO}"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "DisplayVersion" "${TOV_VERSION}"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "Publisher" "${PRODUCTO}"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\${DESINSTALADOR}"'
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\${DESINSTALADOR}" /S'
  !ifdef CON_VENTANA
    WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\transorvant.exe"
  !endif
  WriteRegDWORD HKCU "${CLAVE_DESINSTALAR}" "NoModify" 1
  WriteRegDWORD HKCU "${CLAVE_DESINSTALAR}" "NoRepair" 1
  ; Only our files count: in a host's folder the folder's size would count the host too.
  ${GetSize} "$INSTDIR\${DOCS}" "/S=0K" $0 $1 $2
  ${GetSize} "$INSTDIR" "/M=transorvant*.* /S=0K /G=0" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKCU "${CLAVE_DESINSTALAR}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; By name only: the folder may be the timetabling program's own.
  Delete "$INSTDIR\transorvant.exe"
  Delete "$INSTDIR\transorvant-cli.exe"
  Delete "$INSTDIR\transorvant.chm"
  RMDir /r "$INSTDIR\${DOCS}"
  Delete "$INSTDIR\${DESINSTALADOR}"
  RMDir "$INSTDIR"

  Delete "${MENU}\${PRODUCTO}.lnk"
  Delete "${MENU}\Léame.lnk"
  RMDir "${MENU}"

  DeleteRegKey HKCU "${CLAVE_DESINSTALAR}"
  DeleteRegKey HKCU "${CLAVE}"
SectionEnd
