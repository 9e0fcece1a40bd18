#include "extract/block_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "extract/line_selector.h"

namespace tovrik {

namespace {

// Selects the lines of one block and appends their projections to out.
long project_selected(LineSelector& selector, std::string_view block, LineEnd lineEnd,
                      const Projection& projection, std::vector<std::string_view>& selected, std::string& out) {
    selected.clear();
    selector.select(block, lineEnd, selected);
    for (std::string_view line : selected) {
        projection.append(line, out);
        out += "\r\n";
    }
    return static_cast<long>(selected.size());
}

struct Job {
    std::vector<char> storage;  // holds the block, and beyond it data the reader no longer needs
    std::string_view input;
    LineEnd lineEnd = LineEnd::Unknown;
    std::string output;
    long count = 0;
    std::exception_ptr error;
    bool done = false;
};

class Workers {
public:
    Workers(unsigned count, const ConditionTable& table, const Projection& projection) : projection_(projection) {
        for (unsigned i = 0; i < count; ++i) selectors_.push_back(std::make_unique<LineSelector>(table));
        for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this, i] { work(*selectors_[i]); });
    }

    ~Workers() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    void submit(Job& job) {
        {
            std::lock_guard lock(mutex_);
            job.done = false;
            queue_.push_back(&job);
        }
        wake_.notify_one();
    }

    void wait_for(Job& job) {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return job.done; });
    }

private:
    void work(LineSelector& selector) {
        std::vector<std::string_view> selected;
        for (;;) {
            Job* job = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) return;
                job = queue_.front();
                queue_.pop_front();
            }
            try {
                job->output.clear();
                job->count = project_selected(selector, job->input, job->lineEnd, projection_, selected, job->output);
            } catch (...) {
                job->error = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                job->done = true;
            }
            finished_.notify_all();
        }
    }

    const Projection& projection_;
    std::vector<std::unique_ptr<LineSelector>> selectors_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<Job*> queue_;
    bool stopping_ = false;
};

}  // namespace

long select_and_project(LineReader& reader, const ConditionTable& table, const ColumnSelection& columns,
                        OutputFile& out, const std::function<void()>& afterBlock) {
    std::string_view block;
    const Projection projection(columns);
    // A few workers are as many as reading from disk can keep busy, and they keep memory small.
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    // Two blocks in hand per worker keep every core busy while the oldest is written.
    std::vector<Job> jobs(2 * cores);
    Workers workers(cores, table, projection);
    std::size_t next = 0, oldest = 0, inFlight = 0;
    long count = 0;
    auto write_oldest = [&] {
        Job& job = jobs[oldest];
        workers.wait_for(job);
        if (job.error) std::rethrow_exception(job.error);
        out.write(job.output);
        count += job.count;
        oldest = (oldest + 1) % jobs.size();
        --inFlight;
    };
    for (;;) {
        if (inFlight == jobs.size()) write_oldest();
        Job& job = jobs[next];
        if (!reader.take_block(job.storage, block)) break;
        job.input = block;
        job.lineEnd = reader.line_end();
        workers.submit(job);
        next = (next + 1) % jobs.size();
        ++inFlight;
        afterBlock();
    }
    while (inFlight > 0) write_oldest();
    return count;
}

}  // namespace tovrik
