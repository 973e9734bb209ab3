// The clock of door-wrapper.cmd, run by cscript (Windows Script Host): cmd
// has none it can count on, as its %TIME% is the local time in the locale's
// format, goes back at midnight and under Wine has no seconds. With no
// argument it prints the seconds since 1970-01-01 UTC; given such a number, the
// whole seconds since then. A number or nothing, and the wrapper takes nothing
// else: cmd's own arithmetic is 32 bits, which these seconds outgrow in 2038.
var now = Math.floor(new Date().getTime() / 1000);
var args = WScript.Arguments;
WScript.Echo(args.length > 0 ? now - Number(args.Item(0)) : now);
