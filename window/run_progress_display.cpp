#include "window/run_progress_display.h"

#include <QCoreApplication>

#include <algorithm>

#include "extract/text_conversion.h"
#include "window/auto_size_label.h"

namespace tovrik {

QString progress_text(const RunProgress& progress) {
    std::uint64_t percent = 0;
    if (progress.csvBytesTotal > 0) {
        percent = std::min<std::uint64_t>(100, progress.csvBytesRead * 100 / progress.csvBytesTotal);
    }
    const std::string path = display_path(progress.listPath);
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())) + QStringLiteral(" を処理中… %1%").arg(percent);
}

RunProgressDisplay::RunProgressDisplay(AutoSizeLabel* statusLine, int delayMs)
    : statusLine_(statusLine), delayMs_(delayMs) {
    sinceStart_.start();
}

void RunProgressDisplay::report(const RunMessage& message) {
    if (!statusLine_) return;
    const std::string text = status_text(message, [](const std::string& path) { return display_path(path); });
    statusLine_->setAutoSizedText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (sinceStart_.elapsed() >= delayMs_) repaint();
}

void RunProgressDisplay::progress(const RunProgress& progress) {
    if (!statusLine_ || sinceStart_.elapsed() < delayMs_) return;
    statusLine_->setAutoSizedText(progress_text(progress));
    repaint();
}

void RunProgressDisplay::repaint() {
    // All events, input too: the input block drops input as it arrives. Input
    // held back here instead would be carried out after the run.
    QCoreApplication::processEvents();
}

}  // namespace tovrik
