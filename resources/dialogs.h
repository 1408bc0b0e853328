/* Identifiers of the controls of the progress dialog IDD_CONVERT, which is
   itself addressed by name. Shared by the resource script and the shell. */
#ifndef QUENTARO_DIALOGS_H
#define QUENTARO_DIALOGS_H

#define IDC_FROM 101
#define IDC_TO   102

#endif
