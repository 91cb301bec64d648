/*
 * Constructs the one DialogApp for MirdunDlg during static initialization.
 */
#include "DialogApp.h"
#include "MirdunDlg.h"

namespace {

class MirdunApp : public DialogApp<MirdunDlg> {};

MirdunApp theApp;

}  // namespace
