; The Tessivane setup program, tessivane-setup-x64.exe. It installs what the Windows zip holds
; into "Program Files\Tessivane" for all users when run by an administrator, or into
; "%LOCALAPPDATA%\Programs\Tessivane" for the current user alone otherwise (or with /CurrentUser),
; with a Start-menu entry and "Open with" for RINEX observation files (.obs, .rnx and .YYo) when
; the window is among the files, and an uninstaller listed under the installed apps. An
; installation of the other kind (for all users, or for the current user alone) is found and,
; once the user agrees (at once with /S), removed, so that the Start menu and the installed apps
; list one Tessivane. /S installs and uninstalls silently, /D=FOLDER (last on the command line)
; chooses the folder.
;
; Made by the `setup` target of packaging/windows_setup.cmake:
;   makensis -DVERSION=X.Y.Z -DFILES=setup-files.nsh -DICON=tessivane.ico
;            -DOUTFILE=tessivane-setup-x64.exe tessivane.nsi
; FILES, written by setup_files.cmake, holds the macros that install and remove the files and
; their folders, ESTIMATED_SIZE and, when tessivane.exe is among them, WINDOW.

!macro NEEDS define
  !ifndef ${define}
    !error "tessivane.nsi needs -D${define}=..."
  !endif
!macroend
!insertmacro NEEDS VERSION
!insertmacro NEEDS FILES
!insertmacro NEEDS ICON
!insertmacro NEEDS OUTFILE

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
AllowSkipFiles off

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessivane"
!define APPLICATION_KEY "Software\Classes\Applications\tessivane.exe"
!define PROGID "Tessivane.obs"
!define CLASSES_KEY "Software\Classes"

; Administrators install for everyone, other users for themselves; an update goes where the
; installed copy is, in its mode.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR Tessivane
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME InstallLocation
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME InstallLocation
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include "${FILES}"

Name "Tessivane"
Caption "Tessivane ${VERSION} Setup"
OutFile "${OUTFILE}"
BrandingText "Tessivane ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "Tessivane"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey FileDescription "Tessivane ${VERSION} Setup"
VIAddVersionKey CompanyName "Tessivane developers"
VIAddVersionKey LegalCopyright "Tessivane developers"

!define MUI_ABORTWARNING
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!ifdef WINDOW
  !define MUI_FINISHPAGE_RUN
  !define MUI_FINISHPAGE_RUN_TEXT "Start Tessivane"
  !define MUI_FINISHPAGE_RUN_FUNCTION StartWindow
!endif
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE English

; Fails the setup (exit status 2 when silent) if an instruction since the last ClearErrors failed.
!macro ABORT_ON_ERRORS what
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "Tessivane cannot ${what}." /SD IDOK
    DetailPrint "Tessivane cannot ${what}."
    SetErrorLevel 2
    Abort "Tessivane cannot ${what}."
  ${EndIf}
!macroend

; Calls macro with each ending that "Open with" offers Tessivane for: .obs, .rnx, and the short
; RINEX names' .00o to .99o (Windows takes endings in any case).
!macro FOR_EACH_ENDING macro
  !insertmacro ${macro} ".obs"
  !insertmacro ${macro} ".rnx"
  StrCpy $R0 0
  ${Do}
    IntFmt $R1 "%02d" $R0
    !insertmacro ${macro} ".$R1o"
    IntOp $R0 $R0 + 1
  ${LoopUntil} $R0 > 99
!macroend

; "Open with" for one ending, beside whatever program opens such files by default: the ending
; key's own value is never written.
!macro ADD_OPEN_WITH ending
  WriteRegStr SHCTX "${APPLICATION_KEY}\SupportedTypes" "${ending}" ""
  WriteRegNone SHCTX "${CLASSES_KEY}\${ending}\OpenWithProgids" "${PROGID}"
  WriteRegStr SHCTX "${CLASSES_KEY}\${ending}\OpenWithList\tessivane.exe" "" ""
!macroend

; Removes what ADD_OPEN_WITH wrote; keys that were made for Tessivane alone go too, any with
; another's value or key stays.
!macro REMOVE_OPEN_WITH ending
  DeleteRegValue SHCTX "${CLASSES_KEY}\${ending}\OpenWithProgids" "${PROGID}"
  DeleteRegKey SHCTX "${CLASSES_KEY}\${ending}\OpenWithList\tessivane.exe"
  DeleteRegKey /ifempty SHCTX "${CLASSES_KEY}\${ending}\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "${CLASSES_KEY}\${ending}\OpenWithList"
  DeleteRegKey /ifempty SHCTX "${CLASSES_KEY}\${ending}"
!macroend

; Removes an installation of the other kind (root: HKLM or HKCU, kind: how the user knows it)
; once the user agrees; /S agrees. Its uninstaller runs in place (_?=) so that it can be waited
; for; it cannot remove itself then, which is done here.
!macro REMOVE_OTHER_INSTALLATION root kind
  ReadRegStr $1 ${root} "${UNINSTALL_KEY}" InstallLocation
  ${If} $1 != ""
  ${AndIf} $1 != $INSTDIR
  ${AndIf} ${FileExists} "$1\uninstall.exe"
    MessageBox MB_YESNO|MB_ICONQUESTION \
      "Tessivane is also installed ${kind}, in $1.$\r$\n$\r$\nRemove that installation, so that the Start menu and the installed apps list only this one?" \
      /SD IDYES IDNO other_stays_${root}
    DetailPrint "Removing the installation ${kind} in $1"
    ClearErrors
    ExecWait '"$1\uninstall.exe" /S _?=$1' $2
    ${If} ${Errors}
    ${OrIf} $2 != 0
      MessageBox MB_OK|MB_ICONEXCLAMATION \
        "Tessivane could not remove the installation ${kind} in $1; remove it under Settings > Apps." \
        /SD IDOK
      DetailPrint "Tessivane could not remove the installation ${kind} in $1."
    ${Else}
      Delete "$1\uninstall.exe"
      RMDir "$1"
    ${EndIf}
    other_stays_${root}:
  ${EndIf}
!macroend

Function RemoveOtherInstallation
  ${If} $MultiUser.InstallMode == AllUsers
    !insertmacro REMOVE_OTHER_INSTALLATION HKCU "for you alone"
  ${Else}
    !insertmacro REMOVE_OTHER_INSTALLATION HKLM "for all users"
  ${EndIf}
FunctionEnd

Function .onInit
  ; MultiUser chooses the folder of the mode; one given with /D= stays.
  StrCpy $0 $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Function un.onInit
  ; The uninstaller's own folder is the one to empty, whatever folder MultiUser reads from the
  ; entry of its mode; and as an administrator may have installed this copy for himself alone,
  ; the entry that names this folder decides the mode, not who runs the uninstaller.
  StrCpy $0 $INSTDIR
  !insertmacro MULTIUSER_UNINIT
  StrCpy $INSTDIR $0
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" InstallLocation
  ${If} $1 == $INSTDIR
    Call un.MultiUser.InstallMode.CurrentUser
  ${EndIf}
FunctionEnd

!ifdef WINDOW
Function StartWindow
  ; Through the desktop shell, so that the window does not run with the setup's administrator
  ; rights (Windows would then refuse files dropped on it from Explorer).
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\tessivane.exe"'
FunctionEnd
!endif

Section "Tessivane"
  Call RemoveOtherInstallation
  SetOutPath "$INSTDIR"
  ClearErrors
  !insertmacro TESSIVANE_INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"
  !insertmacro ABORT_ON_ERRORS "write its files into $INSTDIR"

  ClearErrors
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayName "Tessivane"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" Publisher "Tessivane developers"
  !ifdef WINDOW
    WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\tessivane.exe,0"
  !else
    WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\uninstall.exe,0"
  !endif
  WriteRegStr SHCTX "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" EstimatedSize ${ESTIMATED_SIZE}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoRepair 1
  !insertmacro ABORT_ON_ERRORS "write its uninstall entry into the registry"

  !ifdef WINDOW
    ClearErrors
    CreateShortcut "$SMPROGRAMS\Tessivane.lnk" "$INSTDIR\tessivane.exe"
    WriteRegStr SHCTX "${APPLICATION_KEY}" FriendlyAppName "Tessivane"
    WriteRegStr SHCTX "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\tessivane.exe" "%1"'
    WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "RINEX observation file"
    WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\tessivane.exe,0"
    WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" \
      '"$INSTDIR\tessivane.exe" "%1"'
    !insertmacro FOR_EACH_ENDING ADD_OPEN_WITH
    !insertmacro ABORT_ON_ERRORS "add its Start-menu entry and Open with for RINEX files"
    ; SHCNE_ASSOCCHANGED: Explorer reads the associations again.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  !endif
SectionEnd

Section "Uninstall"
  ; The files first: one in use (a running window) stops the uninstaller with the entry still
  ; listed, so that it can be run again once the window is closed.
  ClearErrors
  !insertmacro TESSIVANE_REMOVE_FILES
  !insertmacro ABORT_ON_ERRORS "remove every file from $INSTDIR (is it still running?)"
  ; Run as "uninstall.exe _?=FOLDER" it runs in place and cannot remove itself: that is then the
  ; caller's to do, with the folder.
  Delete "$INSTDIR\uninstall.exe"
  ; Folders go only once empty: files of the user's own (outputs of the examples) stay.
  !insertmacro TESSIVANE_REMOVE_FOLDERS
  RMDir "$INSTDIR"

  !ifdef WINDOW
    Delete "$SMPROGRAMS\Tessivane.lnk"
    DeleteRegKey SHCTX "${APPLICATION_KEY}"
    DeleteRegKey SHCTX "Software\Classes\${PROGID}"
    !insertmacro FOR_EACH_ENDING REMOVE_OPEN_WITH
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  !endif
  ClearErrors
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  !insertmacro ABORT_ON_ERRORS "remove its uninstall entry from the registry"
SectionEnd
