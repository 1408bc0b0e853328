/* Identifiers of the controls of the progress dialog IDD_CONVERT, which is
   itself addressed by name, and of the start-up failure texts. Shared by the
   resource script and the shell. */
#ifndef QUENTARO_DIALOGS_H
#define QUENTARO_DIALOGS_H

#define IDC_FROM 101
#define IDC_TO   102

#define IDS_REGISTER_FAILED 1 /* the window class cannot be registered */
#define IDS_CREATE_FAILED   2 /* the main window cannot be created */

#endif
