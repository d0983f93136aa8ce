@echo off
rem Removes what install.bat added: both plug-ins, the help file and their registry entries
rem (each found through its own registry view), the CLAP and VST 3 plug-ins from the folders
rem their hosts search, and each plug-in folder that is left empty.
rem Your presets file stays unless you ask for it with /presets.
rem   uninstall.bat [/presets]
rem   uninstall.bat folder [/presets]      a folder installed by hand, without registry entries
setlocal
set "CLSIDKEY=HKLM\SOFTWARE\Classes\CLSID\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}"
set "SCRIPT=%QZ_UNINSTALL_COMMAND%"
if "%SCRIPT%"=="" set "SCRIPT=uninstall.bat"
set "PRESETS_OPTION=%QZ_UNINSTALL_PRESETS_OPTION%"
if "%PRESETS_OPTION%"=="" set "PRESETS_OPTION=/presets"
set "FOLDER="
set "PRESETS=0"
set "FOUND=0"
set "CLEARED="
set "WIN64=0"
if defined ProgramW6432 set "WIN64=1"
:args
if "%~1"=="" goto :args_done
if /i "%~1"=="/presets" (set "PRESETS=1") else (set "FOLDER=%~1")
shift
goto :args
:args_done
set "COMMON64="
set "COMMON32=%CommonProgramFiles%"
if "%WIN64%"=="1" set "COMMON64=%CommonProgramW6432%"
if "%WIN64%"=="1" set "COMMON32=%CommonProgramFiles(x86)%"
if "%WIN64%"=="1" call :remove_modules "%COMMON64%"
call :remove_modules "%COMMON32%"
if not "%FOLDER%"=="" goto :by_hand

if "%WIN64%"=="1" call :remove_view 64
call :remove_view 32
if "%FOUND%"=="0" goto :not_found
echo qz:Delay is removed.
exit /b 0

rem remove_modules common-files-folder: the CLAP plug-in and the VST 3 bundle there, and the
rem CLAP and VST3 folders when nothing else is left in them.
:remove_modules
if "%~1"=="" exit /b 0
if exist "%~1\CLAP\qzDelay.clap" set "FOUND=1"
if exist "%~1\CLAP\qzDelay.clap" echo Removing "%~1\CLAP\qzDelay.clap"
if exist "%~1\CLAP\qzDelay.clap" del /f "%~1\CLAP\qzDelay.clap"
if exist "%~1\VST3\qzDelay.vst3\" echo Removing "%~1\VST3\qzDelay.vst3"
if exist "%~1\VST3\qzDelay.vst3\" rmdir /s /q "%~1\VST3\qzDelay.vst3"
rd "%~1\CLAP" >nul 2>nul
rd "%~1\VST3" >nul 2>nul
exit /b 0

rem remove_view 64|32: the plug-in and shared folder named in that registry view, then its key.
:remove_view
set "DLL="
set "SHARED="
for /f "tokens=2,*" %%a in ('reg query "%CLSIDKEY%\InProcServer32" /ve /reg:%1 2^>nul ^| find "REG_SZ"') do set "DLL=%%b"
for /f "tokens=2,*" %%a in ('reg query "%CLSIDKEY%" /v PluginPath /reg:%1 2^>nul ^| find "PluginPath"') do set "SHARED=%%b"
if "%DLL%%SHARED%"=="" exit /b 0
set "FOUND=1"
if not "%DLL%"=="" call :remove_dll "%DLL%"
rem Both views name the same shared folder: it is cleared once.
if "%SHARED%"=="" goto :remove_view_key
if /i "%SHARED%"=="%CLEARED%" goto :remove_view_key
call :remove_shared "%SHARED%"
set "CLEARED=%SHARED%"
:remove_view_key
reg delete "%CLSIDKEY%" /f /reg:%1 >nul 2>nul
exit /b 0

:remove_dll
if exist "%~1" echo Removing "%~1"
if exist "%~1" del /f "%~1"
rem A merge at install time left a backup of this folder's old store here.
if "%PRESETS%"=="1" call :remove_matching "%~dp1" qzDelayVST.ini.bak*
rd "%~dp1" >nul 2>nul
exit /b 0

:remove_shared
set "DIR=%~1"
if "%DIR:~-1%"=="\" set "DIR=%DIR:~0,-1%"
if exist "%DIR%\OrvaneqzDelay.chm" del /f "%DIR%\OrvaneqzDelay.chm"
if exist "%DIR%\OrvaneqzDelay-help\" rmdir /s /q "%DIR%\OrvaneqzDelay-help"
if "%PRESETS%"=="1" call :remove_matching "%DIR%" qzDelayVST.ini
if "%PRESETS%"=="1" call :remove_matching "%DIR%" qzDelayVST.ini.bak*
rem The lock file the plug-in takes beside its store, and a new store a killed save left.
if "%PRESETS%"=="1" call :remove_matching "%DIR%" qzDelayVST.ini.lock
if "%PRESETS%"=="1" call :remove_matching "%DIR%" qzDelayVST.ini.*.new
if not exist "%DIR%\qzDelayVST.ini" goto :remove_shared_folder
rem The registry entries are gone by the time the hint is followed: it names the folder.
echo Your presets stay in "%DIR%\qzDelayVST.ini". To remove them too: %SCRIPT% %PRESETS_OPTION% "%DIR%"
:remove_shared_folder
rd "%DIR%" >nul 2>nul
exit /b 0

rem remove_matching "folder" pattern: each file of the folder that matches, named as it goes.
rem (A wildcard is matched in the folder itself: cmd matches none inside quotes.)
:remove_matching
set "MATCHDIR=%~1"
if "%MATCHDIR:~-1%"=="\" set "MATCHDIR=%MATCHDIR:~0,-1%"
pushd "%MATCHDIR%" 2>nul
if errorlevel 1 exit /b 0
for %%f in (%~2) do call :remove_file "%MATCHDIR%\%%f"
popd
exit /b 0

:remove_file
if not exist "%~1" exit /b 0
echo Removing "%~1"
del /f "%~1"
exit /b 0

:by_hand
if "%FOLDER:~-1%"=="\" set "FOLDER=%FOLDER:~0,-1%"
echo Removing qz:Delay from "%FOLDER%"
call :remove_dll "%FOLDER%\qzDelay.dll"
call :remove_shared "%FOLDER%"
echo qz:Delay is removed.
exit /b 0

:not_found
echo qz:Delay is not installed (no entries in the registry). Give its folder: %SCRIPT% "folder"
exit /b 1
