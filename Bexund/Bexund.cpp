#include "BexundDlg.h"
#include "DialogApp.h"

class BexundApp : public DialogApp<BexundDlg> {};

BexundApp theApp;
