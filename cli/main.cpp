// tovrik-extract: the extraction run from the command line, for scripts and batch work.

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <unistd.h>

#include "cli/command_line.h"
#include "cli/locale_text.h"
#include "extract/extraction_run.h"

namespace {

using Clock = std::chrono::steady_clock;

// Prints each status text as a line; shows progress on a terminal once a pass
// takes longer than half a second.
class PrintingObserver : public tovrik::RunObserver {
public:
    explicit PrintingObserver(bool showProgress) : showProgress_(showProgress) {}

    void status(const std::string& text) override {
        clear_progress();
        std::string line = tovrik::cli::to_locale(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }

    void progress(const tovrik::RunProgress& p) override {
        if (!showProgress_) return;
        if (p.csvBytesRead == 0 || p.listPath != listPath_) {
            listPath_ = p.listPath;
            passStart_ = Clock::now();
        }
        if (Clock::now() - passStart_ < std::chrono::milliseconds(500)) return;
        int percent = p.csvBytesTotal ? static_cast<int>(p.csvBytesRead * 100 / p.csvBytesTotal) : 0;
        if (shown_ && percent == shownPercent_) return;
        shownPercent_ = percent;
        std::string message = p.listPath + " を処理中… ";
        message += std::to_string(percent);
        message += "%";
        std::string text = "\r";
        text += tovrik::cli::to_locale(message);
        text += "\x1b[K";  // clear what a longer earlier text left
        std::fwrite(text.data(), 1, text.size(), stderr);
        shown_ = true;
    }

private:
    void clear_progress() {
        if (!shown_) return;
        std::fputs("\r\x1b[K", stderr);
        shown_ = false;
    }

    bool showProgress_;
    bool shown_ = false;
    int shownPercent_ = -1;
    std::string listPath_;
    Clock::time_point passStart_{};
};

// Empty when the current folder cannot be told (it was removed, say).
std::string current_folder() {
    std::string cwd(4096, '\0');
    while (!::getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE) return {};
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(cwd.find('\0'));
    return cwd;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    tovrik::cli::CommandLine commandLine = tovrik::cli::parse_command_line(args, current_folder());
    if (commandLine.help) {
        std::cout << tovrik::cli::to_locale(tovrik::cli::kUsage);
        return 0;
    }
    if (!commandLine.error.empty()) {
        std::cerr << tovrik::cli::to_locale(commandLine.error) << "\n\n"
                  << tovrik::cli::to_locale(tovrik::cli::kUsage);
        return 2;
    }
    PrintingObserver observer(::isatty(STDERR_FILENO) == 1);
    for (const tovrik::RunInputs& run : commandLine.runs) {
        if (tovrik::run_extraction(run, observer) != tovrik::RunOutcome::Done) return 1;
    }
    return 0;
}
