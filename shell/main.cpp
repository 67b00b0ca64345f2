/*
 * Starts the program: wxWidgets' macro defines the entry point, which creates CPendrikApp.
 */
#include "app.h"

wxIMPLEMENT_APP(CPendrikApp);
