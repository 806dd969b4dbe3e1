; The installer of PelRavolt for Windows, made by tools/windows with makensis:
;   makensis -DVERSION=x.y.z -DSTAGE=<folder laid out by the install rules> -DICON=<.ico>
;            -DFILES=<nsh of the uninstaller's deletions> -DOUTFILE=<setup.exe> PelRavolt.nsi
; It installs into Program Files (the folder's name keeps "texlive", which the program
; looks for in its path), adds a Start menu entry, offers PelRavolt in Explorer's
; "Open with" for .tex files, and registers an uninstaller. /S installs silently.
Unicode true
; A 64-bit installer: a 64-bit program, and Wine without 32-bit support runs it too.
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "x64.nsh"

Name "PelRavolt"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\texlive-pelravolt"
InstallDirRegKey HKLM "Software\PelRavolt" "Install_Dir"
RequestExecutionLevel admin
BrandingText "PelRavolt ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Korean"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\PelRavolt"
!define APP_KEY "Software\Classes\Applications\PelRavolt.exe"
!define PROGID "PelRavolt.tex"

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "PelRavolt"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortcut "$SMPROGRAMS\PelRavolt.lnk" "$INSTDIR\PelRavolt.exe"

  ; "Open with" for .tex: the program's own entry and a ProgID the extension lists;
  ; the default program of .tex stays the user's choice.
  WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "PelRavolt"
  WriteRegStr HKLM "${APP_KEY}\DefaultIcon" "" "$INSTDIR\PelRavolt.exe,0"
  WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\PelRavolt.exe" "%1"'
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".tex" ""
  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "LaTeX document"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\PelRavolt.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\PelRavolt.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\.tex\OpenWithProgids" "${PROGID}" ""

  WriteRegStr HKLM "Software\PelRavolt" "Install_Dir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "PelRavolt"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The PelRavolt developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\PelRavolt.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Only what the installer put there: a folder the user chose may hold other files.
  !include "${FILES}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\PelRavolt.lnk"
  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegKey HKLM "Software\Classes\${PROGID}"
  DeleteRegValue HKLM "Software\Classes\.tex\OpenWithProgids" "${PROGID}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\PelRavolt"
SectionEnd
