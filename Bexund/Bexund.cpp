/*
 * Constructs the one DialogApp for BexundDlg during static initialization.
 */
#include "BexundDlg.h"
#include "DialogApp.h"

namespace {

class BexundApp : public DialogApp<BexundDlg> {};

BexundApp theApp;

}  // namespace
