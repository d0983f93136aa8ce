@echo off
rem Installs qz:Delay: copies the plug-in, its help (the help file and its pages as plain HTML,
rem which the plug-in shows under Wine) and the factory presets into a VST
rem folder and records that folder in the registry, where the plug-in finds its presets and help.
rem   install.bat [folder]
rem Without a folder: the VSTPluginsPath that hosts scan, else "Program Files\VstPlugins".
setlocal
set "CLSIDKEY=HKLM\SOFTWARE\Classes\CLSID\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}"
set "SRC=%~dp0"
set "DEST=%~1"
if "%DEST%"=="" call :default_folder
:strip_backslash
if not "%DEST:~-1%"=="\" goto :stripped
set "DEST=%DEST:~0,-1%"
goto :strip_backslash
:stripped

echo Installing qz:Delay into "%DEST%"
if not exist "%DEST%\" mkdir "%DEST%"
if not exist "%DEST%\" goto :failed
copy /y "%SRC%qzDelay.dll" "%DEST%\qzDelay.dll" >nul
if errorlevel 1 goto :failed
copy /y "%SRC%OrvaneqzDelay.chm" "%DEST%\OrvaneqzDelay.chm" >nul
if errorlevel 1 goto :failed
if not exist "%DEST%\OrvaneqzDelay-help\" mkdir "%DEST%\OrvaneqzDelay-help"
copy /y "%SRC%OrvaneqzDelay-help\*.*" "%DEST%\OrvaneqzDelay-help\" >nul
if errorlevel 1 goto :failed
if exist "%DEST%\qzDelayVST.ini" goto :keep_presets
copy "%SRC%qzDelayVST.ini" "%DEST%\qzDelayVST.ini" >nul
if errorlevel 1 goto :failed
goto :registry
:keep_presets
echo Keeping your presets in "%DEST%\qzDelayVST.ini"

:registry
rem The 32-bit view of the registry: the one a 32-bit plug-in reads on 64-bit Windows too.
reg add "%CLSIDKEY%" /v PluginPath /t REG_SZ /d "%DEST%" /f /reg:32 >nul
if errorlevel 1 goto :failed
reg add "%CLSIDKEY%\InProcServer32" /ve /t REG_SZ /d "%DEST%\qzDelay.dll" /f /reg:32 >nul
if errorlevel 1 goto :failed
echo qz:Delay is installed. Let your host scan "%DEST%" for plug-ins.
exit /b 0

:failed
echo Installation failed: run this as an administrator, or give a folder you can write to.
exit /b 1

:default_folder
for /f "tokens=2,*" %%a in ('reg query "HKLM\SOFTWARE\VST" /v VSTPluginsPath /reg:32 2^>nul ^| find "VSTPluginsPath"') do set "DEST=%%b"
if not "%DEST%"=="" exit /b 0
set "DEST=%ProgramFiles%\VstPlugins"
if not "%ProgramFiles(x86)%"=="" set "DEST=%ProgramFiles(x86)%\VstPlugins"
exit /b 0
