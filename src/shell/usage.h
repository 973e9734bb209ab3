// The short usage text that /?, -h and --help show after the banner: the
// modes, a board's batch line, the settings and where the manual is. Each
// line fits an 80-column screen.
#pragma once

#include <string_view>

namespace doortally {

// Holds the help text as one view per screen line, in a form ExitReportText can take as its notes.
// No entry ends in a line feed, since the report adds one to each. Descriptions start after 35
// columns, so a new continuation line needs 35 blanks and has 45 characters left on the screen.
// The array takes its size from its entries, so a line can be inserted without changing a count.
// Nothing ties the text to the code it describes: a change to the values settings.cc accepts for a
// setting listed here must be repeated by hand.
inline constexpr std::string_view kUsageLines[] = {
    "Usage:",
    "  doortally NODEDIR DOOR BULLETIN  count a play of door DOOR (1-999) by the",
    "                                   caller of NODEDIR/DOOR.SYS (or DOOR32.SYS),",
    "                                   or of NODEDIR itself when it is the drop",
    "                                   file, then rebuild the bulletin BULLETIN",
    "  doortally /B BULLETIN            rebuild the bulletin only, counting nothing",
    "  doortally /C                     clear the play statistics of every door",
    "  doortally /E                     edit the door list (a terminal of 80 x 25)",
    "  doortally /I FILE                put the board's door names from FILE",
    "                                   (xtrn.ini, chains.json, doors.ini or",
    "                                   doors.toml) into the free doors, showing",
    "                                   the door number each got",
    "  doortally /L [--json | --csv]    list the doors in use (named or played) in",
    "                                   door order: plays, last play, last caller",
    "                                   and, with a play history, the last 30 days'",
    "                                   plays, hours and top caller; a table, or",
    "                                   JSON or CSV (UTF-8) for scripts",
    "  doortally --check [NODEDIR DOOR BULLETIN]",
    "                                   check the board (and that play) as a play",
    "                                   meets it, changing nothing; a line per",
    "                                   finding with its fix; status 1 on a fault",
    "  doortally /? | -h | --help       this text",
    "  doortally --version              the program's name and version",
    "Run it in the folder of qtdrlist.dat and qtbull.ans, after the door:",
    "  cd /bbs/doors && doortally /bbs/node1 7 /bbs/text/doors.ans >/dev/null",
    "Settings:",
    "  DOORTALLY_CALLER=handle          store the caller's handle (DOOR.SYS line 36)",
    "  DOORTALLY_CALLER=real            store the caller's real name",
    "  (unset: DOOR.SYS line 10, or DOOR32.SYS line 7)",
    "  DOORTALLY_CHARSET=cp437|utf-8    the editor's terminal (unset: from TERM)",
    "Errors are also written to the system log.",
    "More: man doortally",
};

}  // namespace doortally
