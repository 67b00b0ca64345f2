// The test build of the reader (pendrik_testable): the reader itself plus a
// driver that runs a test's script on the UI thread. When PENDRIK_TEST_SCRIPT
// names a file, its lines are run one after the other:
//   tree TABLE RECORD    a scene: the record chosen in the tree of the table (1-4)
//   wait-title TEXT      until the active page window's title contains TEXT
//   wait-loads N         until the active page view has completed N loads
//   wait-pane ID         until the pane's window exists
//   settle N             let N ticks of the driver (0.1 s each) pass
//   dump FILE            write the frame's state to FILE (UTF-8 key=value lines)
//   processes FILE       write the web process ids of the views to FILE
//   shot FILE            save a screenshot of the screen to FILE
//   js SCRIPT            run a script in the active page view
//   wait-address TEXT    until the active view's address contains TEXT
//   wait-filedialog open|closed  until a file dialog is shown (or none is);
//                        the test's input answers it
//   wait-message open|closed  until a message box is shown, or until the box
//                        seen open is gone (another may follow it at once);
//                        the test's input answers it, the dump shows its
//                        text and buttons
//   wait-pane-script ID TEXT  until a script run in the pane's view contains TEXT
//   focus-page           give the focus to the active page window
//   wait-settings on|off until the settings pane holds (or has lost) the activation
//   wait-script TEXT     until a script run in the active page view contains TEXT
//   wait-count N TEXT    until N scripts run in the active page view contain TEXT
//   reveal TABLE RECORD  show the record's tree with the item in view (not chosen)
//   wait-menuitem ID open|closed [TICKS]  until the command's item shows in
//                        an open menu of the bar (or no longer does); with
//                        TICKS, at most that many ticks
//   wait-file FILE       until the file exists (the test has sent its input)
//   watch FILE           write the state to FILE at every tick until the file
//                        "go-" + its name exists beside it (the test reads it
//                        as often as its input needs, then says Go)
//   wait-customize open|closed  until the customize dialog is shown (or not)
//   wait-textdialog open|closed  until a dialog asking for a line of text is
//                        shown and holds the keys (or is gone)
//   wait-menu open|closed  until a pane's menu is open (or none is)
//   shot-screen FILE     save a screenshot of the whole screen to FILE
//   wait-still           until a dump shows the same at two ticks running
//   wait-dump KEY=VALUE  until the dump's value of the key is VALUE (also
//                        KEY!=VALUE, KEY~TEXT, and KEY: not empty)
//   wait-any-menu open|closed  until any menu is open (or none is)
//   close                close the main frame
// Blank lines and lines starting with "#" are skipped. A step the driver
// does not know, or whose arguments are not of its form (script_steps.h),
// ends the program with exit status 5 before anything runs; a wait that
// lasts longer than PENDRIK_TEST_TIMEOUT seconds (default 60) ends it with
// exit status 3. Either way the driver names the step in the file beside
// the script (its name and ".failed"). A failed check of the toolkit (a wx
// assertion) is written on standard error and makes the exit status 4.
// While it runs, the driver answers the test's pings once the input sent
// before them is dispatched (input_echo.h).
#pragma once

class CMainFrame;

namespace testhook {

// Before the frame is made: the message boxes shown and the scripts the
// views run are recorded for the driver (when a script runs).
void InstallHandlers();
// Once the frame is shown: runs the script.
void StartDriver(CMainFrame* frame);

}  // namespace testhook
