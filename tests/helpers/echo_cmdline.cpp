// Reports the command line it was started with, then ends with code 0.
#include "Report.h"

int main() {
    ReportCommandLine();
    return 0;
}
