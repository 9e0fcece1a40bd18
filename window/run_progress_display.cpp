/*
 * Turns the UTF-8 text from form::progress_text into a QString for the status line.
 */
#include "window/run_progress_display.h"

#include "form/status_texts.h"

namespace tovrik {

QString progress_text(const RunProgress& progress) {
    const std::string text = form::progress_text(progress);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tovrik
