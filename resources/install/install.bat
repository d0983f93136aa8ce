@echo off
rem Installs qz:Delay: copies the plug-ins where hosts look for them (VST 2, CLAP and, when the
rem release has it, VST 3), the help file and the factory presets into one shared folder, and
rem records that folder in the registry, where every plug-in finds its presets and help.
rem   install.bat [folder]
rem   install.bat [/x64 folder] [/x86 folder]
rem 64-bit Windows: the 64-bit plug-in goes where 64-bit hosts look (VSTPluginsPath of the
rem 64-bit registry, else "Program Files\VstPlugins"), the 32-bit one where 32-bit hosts look
rem (the 32-bit registry, else "Program Files (x86)\VstPlugins"); presets and help live beside
rem the 64-bit plug-in. A plain folder is the 64-bit one. 32-bit Windows: only the 32-bit
rem plug-in, into the folder given or VSTPluginsPath, else "Program Files\VstPlugins".
rem CLAP and VST 3 go where their hosts of each word size look, whatever the folders given:
rem "Common Files\CLAP" and "Common Files\VST3" of "Program Files" and of "Program Files (x86)".
setlocal
set "CLSIDKEY=HKLM\SOFTWARE\Classes\CLSID\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}"
set "SRC=%~dp0"
set "DEST64="
set "DEST32="
set "WIN64=0"
if defined ProgramW6432 set "WIN64=1"

:args
if "%~1"=="" goto :args_done
if /i "%~1"=="/x64" goto :arg_x64
if /i "%~1"=="/x86" goto :arg_x86
set "ARG=%~1"
if "%ARG:~0,1%"=="/" goto :usage
if "%WIN64%"=="1" (set "DEST64=%~1") else (set "DEST32=%~1")
shift
goto :args
:arg_x64
if "%~2"=="" goto :usage
if "%WIN64%"=="0" goto :no_x64
set "DEST64=%~2"
shift
shift
goto :args
:arg_x86
if "%~2"=="" goto :usage
set "DEST32=%~2"
shift
shift
goto :args
:args_done

if "%WIN64%"=="1" if "%DEST64%"=="" call :default_folder 64 DEST64 "%ProgramW6432%"
if "%WIN64%"=="1" if "%DEST32%"=="" call :default_folder 32 DEST32 "%ProgramFiles(x86)%"
if "%WIN64%"=="0" if "%DEST32%"=="" call :default_folder 32 DEST32 "%ProgramFiles%"
call :strip DEST64
call :strip DEST32
set "COMMON64="
set "COMMON32=%CommonProgramFiles%"
if "%WIN64%"=="1" set "COMMON64=%CommonProgramW6432%"
if "%WIN64%"=="1" set "COMMON32=%CommonProgramFiles(x86)%"
set "SHARED=%DEST32%"
if "%WIN64%"=="1" set "SHARED=%DEST64%"
if /i "%DEST64%"=="%DEST32%" goto :same_folder

rem Where the 32-bit plug-in kept its presets until now: its PluginPath, else its folder.
set "OLDSTORE="
for /f "tokens=2,*" %%a in ('reg query "%CLSIDKEY%" /v PluginPath /reg:32 2^>nul ^| find "PluginPath"') do set "OLDSTORE=%%b"
if "%OLDSTORE%"=="" set "OLDSTORE=%DEST32%"
call :strip OLDSTORE

if "%WIN64%"=="1" call :copy_plugin x64 "%DEST64%"
if errorlevel 1 goto :failed
call :copy_plugin x86 "%DEST32%"
if errorlevel 1 goto :failed
if "%WIN64%"=="1" call :copy_module x64\qzDelay.clap "%COMMON64%\CLAP"
if errorlevel 1 goto :failed
call :copy_module x86\qzDelay.clap "%COMMON32%\CLAP"
if errorlevel 1 goto :failed
rem The VST 3 bundle holds both word sizes; each kind of host looks in its own folder.
if "%WIN64%"=="1" call :copy_bundle "%COMMON64%\VST3"
if errorlevel 1 goto :failed
call :copy_bundle "%COMMON32%\VST3"
if errorlevel 1 goto :failed
copy /y "%SRC%x86\OrvaneqzDelay.chm" "%SHARED%\OrvaneqzDelay.chm" >nul
if errorlevel 1 goto :failed
rem The same help as plain pages, which the plug-in opens in the desktop's browser under Wine.
if not exist "%SHARED%\OrvaneqzDelay-help\" mkdir "%SHARED%\OrvaneqzDelay-help"
copy /y "%SRC%x86\OrvaneqzDelay-help\*.*" "%SHARED%\OrvaneqzDelay-help\" >nul
if errorlevel 1 goto :failed
rem An earlier 32-bit install kept its help beside that plug-in; the shared folder has it now.
if /i not "%DEST32%"=="%SHARED%" if exist "%DEST32%\OrvaneqzDelay.chm" del /f "%DEST32%\OrvaneqzDelay.chm"
if /i not "%DEST32%"=="%SHARED%" if exist "%DEST32%\OrvaneqzDelay-help\" rmdir /s /q "%DEST32%\OrvaneqzDelay-help"

call :presets
if errorlevel 1 goto :failed

rem Each plug-in reads the registry view of its word size: both name the shared folder.
if "%WIN64%"=="1" call :register 64 "%DEST64%"
if errorlevel 1 goto :failed
call :register 32 "%DEST32%"
if errorlevel 1 goto :failed
if "%WIN64%"=="1" echo 64-bit plug-in: "%DEST64%\qzDelay.dll"
echo 32-bit plug-in: "%DEST32%\qzDelay.dll"
if "%WIN64%"=="1" echo 64-bit CLAP plug-in: "%COMMON64%\CLAP\qzDelay.clap"
echo 32-bit CLAP plug-in: "%COMMON32%\CLAP\qzDelay.clap"
if exist "%SRC%qzDelay.vst3\" if "%WIN64%"=="1" echo VST 3 plug-in: "%COMMON64%\VST3\qzDelay.vst3"
if exist "%SRC%qzDelay.vst3\" echo VST 3 plug-in: "%COMMON32%\VST3\qzDelay.vst3"
echo Presets and help: "%SHARED%"
echo qz:Delay is installed. Let your hosts rescan their plug-in folders.
exit /b 0

rem The store: kept where it is, moved from the 32-bit plug-in's old place, or merged with the
rem one there (after a backup of both), or the factory presets when there is none at all.
:presets
set "STORE=%SHARED%\qzDelayVST.ini"
set "OTHER=%OLDSTORE%\qzDelayVST.ini"
if /i "%OLDSTORE%"=="%SHARED%" goto :presets_here
if not exist "%OTHER%" goto :presets_here
if exist "%STORE%" goto :presets_merge
move /y "%OTHER%" "%STORE%" >nul
if errorlevel 1 exit /b 1
echo Moved your presets from "%OTHER%" to "%STORE%"
exit /b 0
:presets_merge
call :backup "%STORE%" STOREBAK
if errorlevel 1 exit /b 1
call :backup "%OTHER%" OTHERBAK
if errorlevel 1 exit /b 1
"%SRC%qzpresetmerge.exe" "%STORE%" "%OTHER%"
if errorlevel 1 goto :presets_merge_failed
del /f "%OTHER%"
echo Backups of both: "%STOREBAK%" and "%OTHERBAK%"
exit /b 0
:presets_merge_failed
echo Your presets in "%OTHER%" could not be merged; both files are kept as they were.
exit /b 0
:presets_here
if exist "%STORE%" echo Keeping your presets in "%STORE%"
if exist "%STORE%" exit /b 0
copy "%SRC%x86\qzDelayVST.ini" "%STORE%" >nul
exit /b %errorlevel%

rem backup file variable: a copy beside the file under the first free name of
rem file.bak, file.bak2 ... file.bak99 (the plug-in's own backups of a damaged store are kept too).
:backup
set "CANDIDATE=%~1.bak"
set "BACKUP_NUMBER=1"
:backup_next
if not exist "%CANDIDATE%" goto :backup_copy
set /a BACKUP_NUMBER+=1
if %BACKUP_NUMBER% gtr 99 exit /b 1
set "CANDIDATE=%~1.bak%BACKUP_NUMBER%"
goto :backup_next
:backup_copy
set "%2=%CANDIDATE%"
copy /y "%~1" "%CANDIDATE%" >nul
exit /b %errorlevel%

rem copy_plugin x64|x86 folder
:copy_plugin
if not exist "%~2\" mkdir "%~2"
if not exist "%~2\" exit /b 1
copy /y "%SRC%%1\qzDelay.dll" "%~2\qzDelay.dll" >nul
exit /b %errorlevel%

rem copy_module file folder: a module of the release into a folder that hosts search.
:copy_module
if not exist "%~2\" mkdir "%~2"
if not exist "%~2\" exit /b 1
copy /y "%SRC%%~1" "%~2\%~nx1" >nul
exit /b %errorlevel%

rem copy_bundle folder: the release's VST 3 bundle, when it has one, afresh into the folder.
:copy_bundle
if not exist "%SRC%qzDelay.vst3\" exit /b 0
if not exist "%~1\" mkdir "%~1"
if exist "%~1\qzDelay.vst3\" rmdir /s /q "%~1\qzDelay.vst3"
xcopy "%SRC%qzDelay.vst3" "%~1\qzDelay.vst3\" /e /i /q /y >nul
exit /b %errorlevel%

rem register 64|32 folder: the values in that word size's registry view.
:register
reg add "%CLSIDKEY%" /v PluginPath /t REG_SZ /d "%SHARED%" /f /reg:%1 >nul
if errorlevel 1 exit /b 1
reg add "%CLSIDKEY%\InProcServer32" /ve /t REG_SZ /d "%~2\qzDelay.dll" /f /reg:%1 >nul
exit /b %errorlevel%

rem default_folder 64|32 variable program-files-folder
:default_folder
set "%2="
for /f "tokens=2,*" %%a in ('reg query "HKLM\SOFTWARE\VST" /v VSTPluginsPath /reg:%1 2^>nul ^| find "VSTPluginsPath"') do set "%2=%%b"
if not defined %2 set "%2=%~3\VstPlugins"
exit /b 0

rem strip variable: no trailing backslashes
:strip
call set "VALUE=%%%1%%"
if "%VALUE%"=="" exit /b 0
:strip_again
if not "%VALUE:~-1%"=="\" goto :strip_done
set "VALUE=%VALUE:~0,-1%"
goto :strip_again
:strip_done
set "%1=%VALUE%"
exit /b 0

:usage
echo usage: install.bat [folder]
echo        install.bat [/x64 folder] [/x86 folder]
exit /b 2

:no_x64
echo This is 32-bit Windows: only the 32-bit plug-in can be installed (/x86 or a plain folder).
exit /b 2

:same_folder
echo The 64-bit and the 32-bit plug-in need folders of their own: "%DEST64%" is given for both.
exit /b 2

:failed
echo Installation failed: run this as an administrator, or give folders you can write to.
exit /b 1
