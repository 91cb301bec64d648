// Figure 8: the size of each release executable, for every architecture built.
#include <string>

#include "Driver.h"
#include "ExecutableFile.h"
#include "Figures.h"
#include "Table.h"

void ReleaseFileSize(const FigureRun& run) {
    for (const auto& [architecture, folder] : run.Options().releaseBuilds)
        for (const char* name : kProgramNames) {
            // A negative size marks a file with no size to show; its row is still printed, with
            // 1e300 as the number. A file of 1536 bytes shows as "1536 B" and "1.5 KiB".
            long long bytes = FileBytes(folder + "\\" + name + ".exe");
            std::string subject = std::string(name) + ", " + architecture;
            if (bytes < 0)
                run.Row(subject, "no file", "-", "-", 1e300);
            else
                run.Row(subject, Cell("%.0f B", double(bytes)), "-", Cell("%.1f KiB", bytes / 1024.0), bytes / 1024.0);
        }
}
