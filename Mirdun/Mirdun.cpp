#include "DialogApp.h"
#include "MirdunDlg.h"

class MirdunApp : public DialogApp<MirdunDlg> {};

MirdunApp theApp;
