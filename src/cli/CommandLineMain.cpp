/*
 * Turns the program's arguments into one command, runs it and gives back the exit code. A usage
 * error ends here with 2, while list, report and update checks return the result of the function
 * they call. The list and report branches create the store services, which live until their
 * command returns.
 */
#include "cli/CommandLineMain.h"

#include "artwork/BannerSource.h"
#include "certstore/PlatformStoreServices.h"
#include "cli/CheckUpdateCommand.h"
#include "cli/CommandLine.h"
#include "cli/ListCommand.h"
#include "cli/ReportCommand.h"

#include <iostream>

namespace brackenfold {

int RunCommandLine(int argc, char** argv) {
    // Drops argv[0], so argc must be at least 1: with argc 3 the parser gets two strings.
    const ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.commandLine) {
        std::cerr << "brackenfold: " << parsed.error << '\n' << kUsage;
        return 2;
    }
    const CommandLine& line = *parsed.commandLine;
    switch (line.action) {
    case CommandLine::Action::Help:
        std::cout << kUsage;
        return 0;
    case CommandLine::Action::Version:
        std::cout << "Brackenfold 4.0\n";
        return 0;
    case CommandLine::Action::List: {
        const auto services = NewPlatformStoreServices();
        return RunListCommand(*services, std::cout, std::cerr, CurrentFileTime(),
                              line.expiringWithinDays, line.listFormat);
    }
    case CommandLine::Action::Report: {
        const auto services = NewPlatformStoreServices();
        ReportCommandOptions options;
        const BannerImage banner = LoadBannerImage();
        // The options borrow the banner, so it must stay in scope until the report is written.
        options.banner = &banner;
        options.expiringWithinDays = line.expiringWithinDays;
        return RunReportCommand(*services, line.reportPath, line.reportFormat, std::cout, std::cerr,
                                options);
    }
    case CommandLine::Action::CheckUpdate:
        return RunCheckUpdateCommand(line.versionHost, std::cout, std::cerr);
    case CommandLine::Action::Window:
        break;
    }
    // The Window action ends up here: it names no command to run, so it is answered like a usage
    // error.
    std::cerr << kUsage;
    return 2;
}

} // namespace brackenfold
