@echo off
rem Removes what install.bat added: the plug-in, its help and its registry key. Your presets file
rem (and the backups of it the plug-in keeps beside it) stays unless you ask for it with /presets.
rem   uninstall.bat [folder] [/presets]
setlocal
set "CLSIDKEY=HKLM\SOFTWARE\Classes\CLSID\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}"
set "DEST="
set "PRESETS=0"
:args
if "%~1"=="" goto :args_done
if /i "%~1"=="/presets" (set "PRESETS=1") else (set "DEST=%~1")
shift
goto :args
:args_done
if "%DEST%"=="" for /f "tokens=2,*" %%a in ('reg query "%CLSIDKEY%" /v PluginPath /reg:32 2^>nul ^| find "PluginPath"') do set "DEST=%%b"
if "%DEST%"=="" goto :not_found
:strip_backslash
if not "%DEST:~-1%"=="\" goto :stripped
set "DEST=%DEST:~0,-1%"
goto :strip_backslash
:stripped

echo Removing qz:Delay from "%DEST%"
if exist "%DEST%\qzDelay.dll" del /f "%DEST%\qzDelay.dll"
if exist "%DEST%\OrvaneqzDelay.chm" del /f "%DEST%\OrvaneqzDelay.chm"
if exist "%DEST%\OrvaneqzDelay-help\" rmdir /s /q "%DEST%\OrvaneqzDelay-help"
if "%PRESETS%"=="1" if exist "%DEST%\qzDelayVST.ini" del /f "%DEST%\qzDelayVST.ini"
if "%PRESETS%"=="1" if exist "%DEST%\qzDelayVST.ini.bak*" del /f /q "%DEST%\qzDelayVST.ini.bak*"
if "%PRESETS%"=="0" if exist "%DEST%\qzDelayVST.ini" echo Your presets stay in "%DEST%\qzDelayVST.ini"
reg delete "%CLSIDKEY%" /f /reg:32 >nul 2>nul
echo qz:Delay is removed.
exit /b 0

:not_found
echo qz:Delay is not installed (no PluginPath in the registry). Give its folder: uninstall.bat "folder"
exit /b 1
