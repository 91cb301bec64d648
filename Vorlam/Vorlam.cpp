/*
 * Defines the launcher's application object around VorlamDlg, a global with static lifetime.
 */
#include "DialogApp.h"
#include "VorlamDlg.h"

namespace {

class VorlamApp : public DialogApp<VorlamDlg> {};

VorlamApp theApp;

}  // namespace
