#include "DialogApp.h"
#include "VorlamDlg.h"

class VorlamApp : public DialogApp<VorlamDlg> {};

VorlamApp theApp;
