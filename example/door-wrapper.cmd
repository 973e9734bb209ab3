@echo off
rem Runs a door for a caller, then counts the play with DoorTally: what a
rem Windows board's door entry calls instead of the door itself.
rem
rem   door-wrapper.cmd DROP DOOR BULLETIN DOOR-COMMAND [ARGUMENT...]
rem
rem   DROP       the node's drop-file folder (DoorTally reads DOOR.SYS there,
rem              else DOOR32.SYS), or the drop file itself, DOOR.SYS or
rem              DOOR32.SYS, which is then read whatever else the folder holds
rem   DOOR       the door's number in the door list, 1..999
rem   BULLETIN   the bulletin to rebuild, e.g. C:\BBS\TEXT\DOORS.ANS
rem
rem Relative paths are taken from the folder the board starts the wrapper in.
rem The first three are words without blanks, as DoorTally takes them. The
rem door's command is run as cmd reads a line: quote a path with blanks or
rem any of & | < > ( ), and keep ! out of it (cmd under Wine drops it).
rem
rem Settings, from the environment (or edit the defaults below):
rem   DOORTALLY_HOME    the folder of qtdrlist.dat and qtbull.ans
rem   DOORTALLY         the full path of doortally.exe, or of a batch file that
rem                     runs it; doortally.exe beside this file when unset
rem   DOORTALLY_CALLER  handle or real: which name the bulletin shows (see the
rem                     README); handle when unset, so that boards that write
rem                     real names show aliases. cmd cannot set a variable
rem                     empty: to leave the choice to doortally's own default,
rem                     make the default below set "dt_caller=".
rem
rem The wrapper times the door and tells DoorTally how many seconds the caller
rem spent in it (DOORTALLY_SECONDS). The clock is door-clock.js beside it, run
rem by cscript, since cmd's %TIME% cannot be counted on (door-clock.js says
rem why); where cscript gives no number (Windows Script Host turned off), the
rem wrapper says nothing and the play counts.
rem
rem The door keeps the caller's console and input. DoorTally's input and
rem output are nul: its exit report clears the screen when it sees a console.
rem A run that fails writes its error to doortally.log in DOORTALLY_HOME; so
rem does the wrapper when it finds no DOORTALLY, and when DOORTALLY_HOME is
rem missing it writes doortally.log beside itself. The play counts whatever
rem the door's status, and the wrapper ends with that status.
rem
rem The wrapper's own variables begin with dt_: the door inherits them, and
rem cmd's names ignore letter case (a variable home would be HOME).
setlocal DisableDelayedExpansion
set "dt_home=C:\BBS\DOORTALLY"
set "dt_program=%~dp0doortally.exe"
set "dt_caller=handle"
if defined DOORTALLY_HOME set "dt_home=%DOORTALLY_HOME%"
if defined DOORTALLY set "dt_program=%DOORTALLY%"
if defined DOORTALLY_CALLER set "dt_caller=%DOORTALLY_CALLER%"
set "dt_clock=%~dp0door-clock.js"
set "dt_log=%~dp0doortally.log"

rem The line as the board gave it, split into the three words and the door's
rem command with its quotes set aside ({q}), so that & | < > ( ) within quotes
rem stay text; the command gets its quotes back.
set "dt_args="
set dt_args=%*
if not defined dt_args goto usage
set "dt_flat=%dt_args:"={q}%"
set "dt_command="
for /f "tokens=1-3*" %%a in ("%dt_flat%") do (
  set "dt_drop=%%a"
  set "dt_door=%%b"
  set "dt_bulletin=%%c"
  set "dt_command=%%d"
)
if not defined dt_command goto usage
set "dt_drop=%dt_drop:{q}=%"
set "dt_door=%dt_door:{q}=%"
set "dt_bulletin=%dt_bulletin:{q}=%"
set dt_command=%dt_command:{q}="%
for %%p in ("%dt_drop%") do set "dt_drop=%%~fp"
for %%p in ("%dt_bulletin%") do set "dt_bulletin=%%~fp"

set "dt_started="
for /f %%s in ('cscript //nologo "%dt_clock%" 2^>nul') do set "dt_started=%%s"
if defined dt_started for /f "delims=0123456789" %%x in ("%dt_started%") do set "dt_started="

rem The door runs in a cmd of its own, which returns its status whether it is
rem a program or a batch file (/d: without the registry's AutoRun, as the board
rem would start it; /s: the outer quotes go, whatever the command holds).
setlocal EnableDelayedExpansion
"%ComSpec%" /d /s /c "!dt_command!"
endlocal & set "dt_status=%ERRORLEVEL%"

set "dt_seconds="
if defined dt_started for /f %%s in ('cscript //nologo "%dt_clock%" %dt_started% 2^>nul') do set "dt_seconds=%%s"
if defined dt_seconds for /f "delims=0123456789" %%x in ("%dt_seconds%") do set "dt_seconds="

rem The play counts whatever the door's status: the caller was in it.
if not exist "%dt_home%\*" goto no_home
cd /d "%dt_home%"
if not exist "%dt_program%" goto no_program
set "DOORTALLY_CALLER=%dt_caller%"
set "DOORTALLY_SECONDS=%dt_seconds%"
call "%dt_program%" "%dt_drop%" %dt_door% "%dt_bulletin%" <nul >nul 2>&1
exit /b %dt_status%

rem Outside any ( ) block, where a ) in a path would end it.
:usage
>&2 echo usage: door-wrapper.cmd DROP DOOR BULLETIN DOOR-COMMAND [ARGUMENT...]
exit /b 2
:no_home
call :log "%dt_log%" "no folder %dt_home% (DOORTALLY_HOME)" 2>nul
exit /b %dt_status%
:no_program
call :log doortally.log "no program %dt_program% (DOORTALLY)" 2>nul
exit /b %dt_status%

rem A line of the wrapper's own in log %1, dated as the locale writes it; a log
rem it cannot write is passed over (the caller's screen is no place for it).
:log
>>"%~1" echo %DATE% %TIME% door-wrapper: %~2
exit /b
