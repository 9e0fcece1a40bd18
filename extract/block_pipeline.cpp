#include "extract/block_pipeline.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "extract/match/line_selector.h"

namespace tovrik {

namespace {

// Where a job is. The main thread fills a Free job and queues it; one worker
// takes it, selects and projects its block and marks it Done; the main thread
// writes Done jobs in the order they were queued and frees them again.
enum class JobState { Free, Queued, Working, Done };

struct Job {
    JobState state = JobState::Free;
    std::vector<char> storage;  // holds the block, and beyond it data the reader no longer needs
    std::string_view input;
    LineEnd lineEnd = LineEnd::Unknown;
    std::string output;
    std::int64_t count = 0;
    std::exception_ptr error;
};

// Owns the jobs and the worker threads of one pass. Every thread it started is
// stopped and joined when it goes, whatever path leads there: a failed block,
// a failed write. When the system has fewer threads to give than asked for,
// the pass goes on with those that started; with none, the calling thread
// does the work itself.
class BlockPipeline {
public:
    BlockPipeline(const ConditionMatcher& matcher, const Projection& projection, unsigned workers,
                  const ThreadStarter& startThread, std::size_t blockSize)
        : projection_(projection), blockSize_(blockSize) {
        for (unsigned i = 0; i < workers; ++i) selectors_.push_back(std::make_unique<LineSelector>(matcher));
        threads_.reserve(workers);
        try {
            for (unsigned i = 0; i < workers; ++i) {
                std::function<void()> work = [this, i] { work_loop(*selectors_[i]); };
                threads_.push_back(startThread ? startThread(std::move(work)) : std::thread(std::move(work)));
            }
        } catch (const std::system_error&) {
            // No threads left for now: the next start would fail as well.
        } catch (...) {
            stop_and_join();
            throw;
        }
        // Two blocks in hand per worker keep every core busy while the oldest
        // is written; without workers each block is done and written in turn.
        jobs_ = std::vector<Job>(std::max<std::size_t>(2 * threads_.size(), 1));
        assert(check_invariants());
    }

    ~BlockPipeline() { stop_and_join(); }

    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    // The first block has been taken from the reader already (it served as
    // the matcher's sample); firstStorage holds it.
    std::int64_t run(LineReader& reader, std::vector<char>&& firstStorage, std::string_view firstBlock, OutputFile& out,
             const std::function<void()>& afterBlock) {
        std::int64_t count = 0;
        std::string_view block = firstBlock;
        jobs_[next_].storage = std::move(firstStorage);
        for (bool haveBlock = true;;) {
            Job& job = jobs_[next_];
            assert(job.state == JobState::Free);
            if (!haveBlock && !reader.take_block(job.storage, block)) break;
            haveBlock = false;
            job.input = block;
            job.lineEnd = reader.line_end();
            submit(job);
            next_ = (next_ + 1) % jobs_.size();
            ++inFlight_;
            afterBlock();
            bytesInFlight_ += block.size();
            // Blocks of long lines are done one at a time: memory is held to
            // the longest line, not to as many of them as there are jobs.
            while (inFlight_ == jobs_.size() || (inFlight_ > 0 && bytesInFlight_ > jobs_.size() * blockSize_))
                count += write_oldest(out);
            assert(inFlight_ < jobs_.size() && bytesInFlight_ <= jobs_.size() * blockSize_);
            assert(check_invariants());
        }
        while (inFlight_ > 0) count += write_oldest(out);
        assert(check_invariants());
        return count;
    }

private:
    void submit(Job& job) {
        if (threads_.empty()) {
            do_job(job, *selectors_.front(), selected_);
            job.state = JobState::Done;
            return;
        }
        {
            std::lock_guard lock(mutex_);
            job.state = JobState::Queued;
            job.error = nullptr;
            queue_.push_back(&job);
        }
        wake_.notify_one();
    }

    // Waits for the oldest job in flight, writes its output and frees it.
    std::int64_t write_oldest(OutputFile& out) {
        Job& job = jobs_[oldest_];
        {
            std::unique_lock lock(mutex_);
            finished_.wait(lock, [&] { return job.state == JobState::Done; });
        }
        job.state = JobState::Free;
        oldest_ = (oldest_ + 1) % jobs_.size();
        --inFlight_;
        bytesInFlight_ -= job.input.size();
        if (job.error) std::rethrow_exception(job.error);
        out.write(job.output);
        // What a long line made room for goes back to the system once written.
        if (job.output.capacity() > 2 * blockSize_) std::string().swap(job.output);
        if (job.storage.capacity() > 2 * blockSize_) std::vector<char>().swap(job.storage);
        return job.count;
    }

    // Selects and projects the job's block; what fails is kept for the writer.
    void do_job(Job& job, LineSelector& selector, std::vector<std::string_view>& selected) {
        try {
            job.error = nullptr;
            job.output.clear();
            selected.clear();
            selector.select(job.input, job.lineEnd, selected);
            for (std::string_view line : selected) {
                // Room for the line end too: a long line appended alone would
                // otherwise be copied again into twice the room to add it.
                job.output.reserve(job.output.size() + line.size() + 2);
                projection_.append(line, job.output);
                job.output += "\r\n";
            }
            job.count = static_cast<std::int64_t>(selected.size());
        } catch (...) {
            job.error = std::current_exception();
        }
    }

    void work_loop(LineSelector& selector) {
        std::vector<std::string_view> selected;
        for (;;) {
            Job* job = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;  // queued jobs are dropped: the pass is over or failed
                job = queue_.front();
                queue_.pop_front();
                assert(job->state == JobState::Queued);
                job->state = JobState::Working;
            }
            do_job(*job, selector, selected);
            {
                std::lock_guard lock(mutex_);
                job->state = JobState::Done;
            }
            finished_.notify_all();
        }
    }

    // Once stopping, a worker takes no further job; a job being worked on is
    // finished first, since its block lives in jobs_, which outlives the threads.
    void stop_and_join() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
        threads_.clear();
    }

#ifndef NDEBUG
    // The relations the fields below state; true, or an assert fails. For
    // assert() only, on the calling thread.
    bool check_invariants() const {
        assert(!selectors_.empty() && threads_.size() <= selectors_.size());
        assert(jobs_.size() == std::max<std::size_t>(2 * threads_.size(), 1));
        assert(next_ < jobs_.size() && oldest_ < jobs_.size() && inFlight_ <= jobs_.size());
        assert(next_ == (oldest_ + inFlight_) % jobs_.size());
        std::lock_guard lock(mutex_);
        assert(!stopping_);
        std::size_t bytes = 0, queued = 0;
        for (std::size_t age = 0; age < jobs_.size(); ++age) {
            const Job& job = jobs_[(oldest_ + age) % jobs_.size()];
            assert((age < inFlight_) == (job.state != JobState::Free));
            if (age < inFlight_) bytes += job.input.size();
            if (job.state == JobState::Queued) ++queued;
        }
        assert(bytes == bytesInFlight_);
        assert(queued == queue_.size());
        for (const Job* job : queue_) assert(job->state == JobState::Queued);
        return true;
    }
#endif

    const Projection& projection_;
    // The ring of jobs, oldest_ to next_: one per block read and not yet
    // written. Its size (twice the workers started, or 1 without workers) is
    // fixed once the workers are started.
    std::vector<Job> jobs_;
    // One per worker asked for, never empty: without workers the calling
    // thread uses the first.
    std::vector<std::unique_ptr<LineSelector>> selectors_;
    std::vector<std::string_view> selected_;  // the calling thread's, when it has no workers
    // The ring, touched by the calling thread only. The inFlight_ jobs from
    // oldest_ on (wrapping round) hold blocks read and not yet written, in
    // the order read, and are the only ones not Free; next_ is the one after
    // them: next_ == (oldest_ + inFlight_) % jobs_.size(), so next_ == oldest_
    // both when none is in flight and when all are.
    std::size_t next_ = 0;
    std::size_t oldest_ = 0;
    std::size_t inFlight_ = 0;
    // The bytes of the blocks in flight: the sum of their input sizes.
    std::size_t bytesInFlight_ = 0;
    // The reader's block size, at least the default one. Between blocks, the
    // blocks in flight are no more than jobs_.size() times it (a longer line
    // is written before the next block is read); more than twice it held by
    // a job's buffers is given back once the job is written.
    std::size_t blockSize_;
    // The workers that started: at most one per selector.
    std::vector<std::thread> threads_;
    // Guards each job's state, queue_ and stopping_, which the workers share.
    mutable std::mutex mutex_;
    std::condition_variable wake_, finished_;
    // The Queued jobs, oldest first; a worker takes the front one.
    std::deque<Job*> queue_;
    // Set once, when the pass ends or fails: the workers then stop.
    bool stopping_ = false;
};

}  // namespace

unsigned default_worker_count() {
    // A few workers are as many as reading from disk can keep busy, and they keep memory small.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

std::int64_t select_and_project(LineReader& reader, const ConditionTable& table, const ColumnSelection& columns,
                                OutputFile& out, const std::function<void()>& afterBlock, const RunTuning& tuning) {
    const Projection projection(columns);
    const unsigned workers = tuning.workers ? tuning.workers : default_worker_count();
    std::vector<char> firstStorage;
    std::string_view firstBlock;
    if (!reader.take_block(firstStorage, firstBlock)) return 0;
    const ConditionMatcher matcher(table, firstBlock);
    BlockPipeline pipeline(matcher, projection, workers, tuning.startThread,
                           std::max<std::size_t>(tuning.blockSize, LineReader::kDefaultBlockSize));
    return pipeline.run(reader, std::move(firstStorage), firstBlock, out, afterBlock);
}

}  // namespace tovrik
