// tovrik-extract: the extraction run from the command line, for scripts and batch work.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <clocale>
#endif

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/terminal_text.h"
#include "extract/extraction_run.h"
#include "extract/platform/large_buffers.h"
#include "extract/text/text_conversion.h"
#include "extract/platform/platform_files.h"
#include "extract/text/utf16.h"

namespace {

using Clock = std::chrono::steady_clock;
using tovrik::cli::Stream;

// Paths are shown by one rule, name by name: UTF-8 where valid, else CP932
// (names from Windows); on a terminal with their control characters spelt out.
std::string display(const std::string& path, bool onTerminal) {
    const std::string text = tovrik::display_path(path, tovrik::platform::kPathSeparator);
    return onTerminal ? tovrik::cli::show_controls(text) : text;
}

// Prints each status text as a line; shows progress on a terminal once a pass
// takes longer than half a second. A status that cannot be printed is noted
// and the run goes on: the list files still get their outputs.
class PrintingObserver : public tovrik::RunObserver {
public:
    PrintingObserver(bool showProgress, bool outputOnTerminal)
        : showProgress_(showProgress), outputOnTerminal_(outputOnTerminal) {}

    void report(const tovrik::RunMessage& message) override {
        const std::string text = tovrik::status_text(tovrik::cli::told_plainly(message), [this](const std::string& path) {
            return display(path, outputOnTerminal_);
        });
        clear_progress();
        tovrik::ErrorCause cause;
        if (!tovrik::cli::write_text(Stream::Out, text + "\n", cause) && !outputError_) outputError_ = cause;
    }

    void progress(const tovrik::RunProgress& p) override {
        if (!showProgress_) return;
        if (p.csvBytesRead == 0 || p.listPath != listPath_) {
            listPath_ = p.listPath;
            passStart_ = Clock::now();
        }
        if (Clock::now() - passStart_ < std::chrono::milliseconds(500)) return;
        const std::string message =
            tovrik::progress_text(p, [](const std::string& path) { return display(path, true); });
        if (shown_ && message == shownText_) return;
        shownText_ = message;
        tovrik::cli::show_in_place(message);
        shown_ = true;
    }

    // The cause of the first status that could not be printed, if any.
    const std::optional<tovrik::ErrorCause>& output_error() const { return outputError_; }

private:
    void clear_progress() {
        if (!shown_) return;
        tovrik::cli::clear_in_place();
        shown_ = false;
    }

    bool showProgress_;
    bool outputOnTerminal_;
    bool shown_ = false;
    std::string shownText_;
    std::string listPath_;
    Clock::time_point passStart_{};
    std::optional<tovrik::ErrorCause> outputError_;
};

// The status messages could not all be printed: that is a failure of the run.
int report_output_error(const tovrik::ErrorCause& cause) {
    const std::string text = "状態のメッセージを標準出力に書き込めませんでした（" + tovrik::reason_text(cause) +
                             "）。 Status messages could not be written to standard output.\n";
    tovrik::ErrorCause ignored;
    tovrik::cli::write_text(Stream::Err, text, ignored);
    return 1;
}

int run_tool(const std::vector<std::string>& args) {
    tovrik::cli::end_on_stop_signals();
    tovrik::cli::CommandLine commandLine = tovrik::cli::parse_command_line(args, tovrik::cli::current_folder());
    tovrik::ErrorCause cause;
    if (commandLine.help)
        return tovrik::cli::write_text(Stream::Out, tovrik::cli::usage_text(), cause) ? 0 : report_output_error(cause);
    if (!commandLine.error.empty()) {
        // The error may quote an argument, a file name a pattern matched, say.
        const std::string error =
            tovrik::cli::error_is_terminal() ? tovrik::cli::show_controls(commandLine.error) : commandLine.error;
        tovrik::cli::write_text(Stream::Err, error + "\n\n" + tovrik::cli::usage_text(), cause);
        return 2;
    }
    PrintingObserver observer(tovrik::cli::error_is_terminal(), tovrik::cli::output_is_terminal());
    const int exitStatus = tovrik::run_extraction(commandLine.run, observer) == tovrik::RunOutcome::Done ? 0 : 1;
    if (observer.output_error()) return report_output_error(*observer.output_error());
    return exitStatus;
}

}  // namespace

#ifdef _WIN32
// The arguments as Windows has them, UTF-16, made UTF-8 like every path inside.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(tovrik::utf8_of(std::wstring_view(argv[i])));
    return run_tool(args);
}
#else
int main(int argc, char** argv) {
    tovrik::platform::give_large_buffers_back();
    std::setlocale(LC_ALL, "");
    return run_tool(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
