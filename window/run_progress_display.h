#pragma once
// Shows what a run has to say in the status line: each message as it comes,
// and, once the run has gone on for a while, how far it has come. Paths are
// shown by the rule of the file lists: UTF-8 where valid, else CP932.

#include <QElapsedTimer>
#include <QPointer>

#include "extract/extraction_run.h"

namespace tovrik {

class AutoSizeLabel;

// "<list path> を処理中… 42%": the list file being handled and the share of the CSV read.
QString progress_text(const RunProgress& progress);

class RunProgressDisplay : public RunObserver {
public:
    // Progress shows only once the run is older than delayMs, so short runs do not flicker.
    RunProgressDisplay(AutoSizeLabel* statusLine, int delayMs);

    void report(const RunMessage& message) override;
    void progress(const RunProgress& progress) override;

private:
    // Lets the window repaint; the user's input goes to the input block, which drops it.
    void repaint();

    QPointer<AutoSizeLabel> statusLine_;
    int delayMs_;
    QElapsedTimer sinceStart_;
};

}  // namespace tovrik
