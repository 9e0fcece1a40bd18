// tovrik-extract: the extraction run from the command line, for scripts and batch work.

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string_view>
#include <unistd.h>

#include "cli/command_line.h"
#include "cli/locale_text.h"
#include "extract/extraction_run.h"
#include "extract/file_error.h"
#include "extract/signal_cleanup.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes all of text to a descriptor; 0, or the errno of the write that failed.
int write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t done = ::write(fd, text.data(), text.size());
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(done));
    }
    return 0;
}

// Prints each status text as a line; shows progress on a terminal once a pass
// takes longer than half a second. A status that cannot be printed is noted
// and the run goes on: the list files still get their outputs.
class PrintingObserver : public tovrik::RunObserver {
public:
    explicit PrintingObserver(bool showProgress) : showProgress_(showProgress) {}

    void status(const std::string& text) override {
        clear_progress();
        const int err = write_all(STDOUT_FILENO, tovrik::cli::to_locale(text) + "\n");
        if (err != 0 && outputError_ == 0) outputError_ = err;
    }

    void progress(const tovrik::RunProgress& p) override {
        if (!showProgress_) return;
        if (p.csvBytesRead == 0 || p.listPath != listPath_) {
            listPath_ = p.listPath;
            passStart_ = Clock::now();
        }
        if (Clock::now() - passStart_ < std::chrono::milliseconds(500)) return;
        // A pipe has no size: the megabytes read so far stand in for the percentage.
        const bool sized = p.csvBytesTotal != 0;
        const long shown = sized ? static_cast<long>(p.csvBytesRead * 100 / p.csvBytesTotal)
                                 : static_cast<long>(p.csvBytesRead >> 20);
        if (shown_ && shown == shownValue_) return;
        shownValue_ = shown;
        std::string message = p.listPath + " を処理中… ";
        message += std::to_string(shown);
        message += sized ? "%" : " MB";
        std::string text = "\r";
        text += tovrik::cli::to_locale(message);
        text += "\x1b[K";  // clear what a longer earlier text left
        write_all(STDERR_FILENO, text);
        shown_ = true;
    }

    // 0, or the errno of the first status that could not be printed.
    int output_error() const { return outputError_; }

private:
    void clear_progress() {
        if (!shown_) return;
        write_all(STDERR_FILENO, "\r\x1b[K");
        shown_ = false;
    }

    bool showProgress_;
    bool shown_ = false;
    long shownValue_ = -1;
    std::string listPath_;
    Clock::time_point passStart_{};
    int outputError_ = 0;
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

// Ctrl-C, SIGTERM or SIGHUP in the middle of a run: the temporary output file
// goes with the process; earlier outputs and the one being replaced stay.
extern "C" void end_on_signal(int sig) {
    tovrik::signal_cleanup::remove_registered_file();
    ::_exit(128 + sig);
}

void handle_stop_signals() {
    struct sigaction action {};
    action.sa_handler = end_on_signal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, sig);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        // A signal ignored on entry (nohup, a background job) stays ignored.
        if (::sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
    // A reader that has gone makes the status write fail instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
}

// The status messages could not all be printed: that is a failure of the run.
int report_output_error(int err) {
    const std::string text = "状態のメッセージを標準出力に書き込めませんでした（" + tovrik::reason_text(err) +
                             "）。 Status messages could not be written to standard output.\n";
    write_all(STDERR_FILENO, tovrik::cli::to_locale(text));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    handle_stop_signals();
    std::vector<std::string> args(argv + 1, argv + argc);
    tovrik::cli::CommandLine commandLine = tovrik::cli::parse_command_line(args, current_folder());
    if (commandLine.help) {
        const int err = write_all(STDOUT_FILENO, tovrik::cli::to_locale(tovrik::cli::kUsage));
        return err == 0 ? 0 : report_output_error(err);
    }
    if (!commandLine.error.empty()) {
        std::cerr << tovrik::cli::to_locale(commandLine.error) << "\n\n"
                  << tovrik::cli::to_locale(tovrik::cli::kUsage);
        return 2;
    }
    PrintingObserver observer(::isatty(STDERR_FILENO) == 1);
    int exitStatus = 0;
    for (const tovrik::RunInputs& run : commandLine.runs) {
        if (tovrik::run_extraction(run, observer) != tovrik::RunOutcome::Done) {
            exitStatus = 1;
            break;
        }
    }
    if (observer.output_error() != 0) return report_output_error(observer.output_error());
    return exitStatus;
}
