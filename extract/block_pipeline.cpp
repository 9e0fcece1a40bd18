#include "extract/block_pipeline.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "extract/lines_at_offsets.h"
#include "extract/match/line_selector.h"
#include "extract/read_buffer.h"

namespace tovrik {

namespace {

// Where a job is. The main thread fills a Free job and queues it; one worker
// takes it, selects and projects its block and marks it Done; the main thread
// writes Done jobs in the order they were queued and frees them again.
enum class JobState { Free, Queued, Working, Done };

// A list file's share of a job's output: its bytes from begin to end.
struct Piece {
    std::size_t begin, end;
};

struct Job {
    JobState state = JobState::Free;
    std::vector<char> storage;  // holds a block the reader read, and beyond it data the reader no longer needs
    // A block read at the file's offsets: the lines that start in [from, to),
    // read by the worker into offsetStorage.
    bool atOffsets = false;
    std::uint64_t from = 0, to = 0;
    ReadBuffer offsetStorage;
    std::string_view input;
    std::uint64_t inputBegin = 0;  // where input starts in the file, for a block read at its offsets
    LineEnd lineEnd = LineEnd::Unknown;
    // What the job counts in the bytes in flight: the block the reader read,
    // or the range a worker reads.
    std::size_t weight = 0;
    // The projection of each selected line with its CR LF, once however many
    // list files take the line.
    std::string output;
    // For each list file of the pass, the pieces of output that are its, in
    // order, neighbours joined (one piece when it takes every line the block
    // selects); and how many lines it takes.
    std::vector<std::vector<Piece>> pieces;
    std::vector<std::int64_t> counts;
    std::exception_ptr error;
};

// The list files of one encoding, compiled together, and the number in the
// pass of each of the matcher's lists.
struct MatcherGroup {
    std::unique_ptr<ConditionMatcher> matcher;
    std::vector<std::uint32_t> passList;
};

// What one worker (or the calling thread without workers) selects with: a
// selector and its selection for each group.
struct WorkerRoom {
    WorkerRoom(const std::vector<MatcherGroup>& groups) : selections(groups.size()) {
        for (const MatcherGroup& group : groups) selectors.push_back(std::make_unique<LineSelector>(*group.matcher));
    }
    std::vector<std::unique_ptr<LineSelector>> selectors;
    std::vector<BlockSelection> selections;
    std::vector<std::size_t> next;  // for each group, its next selected line while a block's lines are merged
};

// Owns the jobs and the worker threads of one pass. Every thread it started is
// stopped and joined when it goes, whatever path leads there: a failed block,
// a failed write. When the system has fewer threads to give than asked for,
// the pass goes on with those that started; with none, the calling thread
// does the work itself.
class BlockPipeline {
public:
    // offsets: where the blocks after the first are read, by the workers
    // themselves, in ranges of rangeSize bytes; null when the calling thread
    // takes them from the reader.
    BlockPipeline(const std::vector<MatcherGroup>& groups, std::size_t listCount, const Projection& projection,
                  unsigned workers, const ThreadStarter& startThread, std::size_t blockSize,
                  const LinesAtOffsets* offsets, std::size_t rangeSize)
        : groups_(groups), listCount_(listCount), projection_(projection), blockSize_(blockSize), offsets_(offsets),
          rangeSize_(rangeSize) {
        // With blocks read at offsets the calling thread has no reading to do:
        // a room of its own lets it take queued blocks while it waits.
        const unsigned rooms = offsets_ && workers > 0 ? workers + 1 : std::max(workers, 1u);
        for (unsigned i = 0; i < rooms; ++i) rooms_.push_back(std::make_unique<WorkerRoom>(groups));
        threads_.reserve(workers);
        try {
            for (unsigned i = 0; i < workers; ++i) {
                std::function<void()> work = [this, i] { work_loop(*rooms_[i]); };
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
        for (Job& job : jobs_) {
            job.pieces.resize(listCount_);
            job.counts.resize(listCount_);
        }
        assert(check_invariants());
    }

    ~BlockPipeline() { stop_and_join(); }

    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    // The first block has been taken from the reader already (it served as
    // the matchers' sample); firstStorage holds it. The blocks after it come
    // from the reader, or with offsets_ from the workers' own reads of the
    // file, which is checked once they are all read. Adds each list file's
    // lines to counts; ends early once no list file is served.
    void run(LineReader& reader, std::vector<char>&& firstStorage, std::string_view firstBlock, PassOutputs& outputs,
             const std::function<void(std::uint64_t)>& afterBlock, std::vector<std::int64_t>& counts) {
        Job& first = jobs_[next_];
        first.storage = std::move(firstStorage);
        first.atOffsets = false;
        first.input = firstBlock;
        first.lineEnd = reader.line_end();
        first.weight = firstBlock.size();
        if (!hand_out(first, reader.bytes_consumed(), outputs, afterBlock, counts)) return;
        if (offsets_) {
            // Each worker reads a range of its own. The system reads ahead of
            // them from the disk by itself, the file being opened for reading
            // in order (platform::InputFile::open_regular); asking it to read
            // further ahead (POSIX_FADV_WILLNEED) made a run from the disk
            // slower: the call waits while the reads are queued, and the
            // ranges wait for it.
            for (std::uint64_t from = offsets_->begin(); from < offsets_->end();) {
                const std::uint64_t to = from + std::min<std::uint64_t>(rangeSize_, offsets_->end() - from);
                Job& job = jobs_[next_];
                job.atOffsets = true;
                job.from = from;
                job.to = to;
                job.input = {};
                job.lineEnd = reader.line_end();
                job.weight = static_cast<std::size_t>(to - from);
                if (!hand_out(job, to, outputs, afterBlock, counts)) return;
                from = to;
            }
        } else {
            for (;;) {
                Job& job = jobs_[next_];
                std::string_view block;
                if (!reader.take_block(job.storage, block)) break;
                job.atOffsets = false;
                job.input = block;
                job.lineEnd = reader.line_end();
                job.weight = block.size();
                if (!hand_out(job, reader.bytes_consumed(), outputs, afterBlock, counts)) return;
            }
        }
        while (inFlight_ > 0) write_oldest(outputs, counts);
        if (offsets_) {
            assert(nextLineAt_ == offsets_->end());
            offsets_->file().check_unchanged();
        }
        assert(check_invariants());
    }

    // Adds what each worker's selectors counted of each row to rowLines (a
    // count per row of each list file of the pass), once the pass is over.
    void add_row_hits(std::vector<std::vector<std::int64_t>>& rowLines) const {
        for (const auto& room : rooms_) {
            for (std::size_t g = 0; g < groups_.size(); ++g) {
                const ConditionMatcher& matcher = *groups_[g].matcher;
                const std::vector<std::int64_t>& hits = room->selectors[g]->row_hits();
                for (std::uint32_t list = 0; list < matcher.list_count(); ++list) {
                    std::vector<std::int64_t>& lines = rowLines[groups_[g].passList[list]];
                    for (std::size_t r = 0; r < lines.size(); ++r) lines[r] += hits[matcher.row_base(list) + r];
                }
            }
        }
    }

private:
    // Queues a job filled with its block or range, says how far the CSV has
    // been read, and writes what is done until there is room for the next
    // job; false once no list file is served.
    bool hand_out(Job& job, std::uint64_t bytesRead, PassOutputs& outputs,
                  const std::function<void(std::uint64_t)>& afterBlock, std::vector<std::int64_t>& counts) {
        assert(job.state == JobState::Free && &job == &jobs_[next_]);
        submit(job);
        next_ = (next_ + 1) % jobs_.size();
        ++inFlight_;
        afterBlock(bytesRead);
        bytesInFlight_ += job.weight;
        // Blocks of long lines are done one at a time: memory is held to
        // the longest line, not to as many of them as there are jobs.
        while (inFlight_ == jobs_.size() || (inFlight_ > 0 && bytesInFlight_ > jobs_.size() * blockSize_))
            write_oldest(outputs, counts);
        assert(inFlight_ < jobs_.size() && bytesInFlight_ <= jobs_.size() * blockSize_);
        assert(check_invariants());
        return outputs.served() > 0;  // else nothing is left to write to
    }

    void submit(Job& job) {
        if (threads_.empty()) {
            do_job(job, *rooms_.front());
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

    // Waits for the oldest job in flight, writes each list file's share of
    // its output to that list file's output, and frees it.
    void write_oldest(PassOutputs& outputs, std::vector<std::int64_t>& counts) {
        Job& job = jobs_[oldest_];
        {
            std::unique_lock lock(mutex_);
            while (job.state != JobState::Done) {
                // Blocks read at offsets: rather than wait, this thread does a queued one itself.
                if (offsets_ && !queue_.empty() && rooms_.size() > threads_.size()) {
                    Job* queued = queue_.front();
                    queue_.pop_front();
                    queued->state = JobState::Working;
                    lock.unlock();
                    do_job(*queued, *rooms_.back());
                    lock.lock();
                    queued->state = JobState::Done;
                    continue;
                }
                finished_.wait(lock);
            }
        }
        job.state = JobState::Free;
        oldest_ = (oldest_ + 1) % jobs_.size();
        --inFlight_;
        bytesInFlight_ -= job.weight;
        if (job.error) std::rethrow_exception(job.error);
        // The blocks read at offsets follow one another, each line in one of them.
        assert(!job.atOffsets || job.input.empty() || job.inputBegin == nextLineAt_);
        if (job.atOffsets && !job.input.empty()) nextLineAt_ = job.inputBegin + job.input.size();
        const std::string_view output = job.output;
        // A list file dropped on the way drops those after it: served() shrinks.
        for (std::size_t list = 0; list < outputs.served(); ++list) {
            for (const Piece& piece : job.pieces[list])
                outputs.write(list, output.substr(piece.begin, piece.end - piece.begin));
            counts[list] += job.counts[list];
        }
        // What a long line or a block of many selected lines made room for
        // goes back to the system once written.
        if (job.output.capacity() > 2 * blockSize_) std::string().swap(job.output);
        if (job.storage.capacity() > 2 * blockSize_) std::vector<char>().swap(job.storage);
        if (job.offsetStorage.capacity() > 2 * blockSize_) job.offsetStorage.release();
        for (std::vector<Piece>& pieces : job.pieces)
            if (pieces.capacity() > kPiecesKept) std::vector<Piece>().swap(pieces);
    }

    // Selects and projects the job's block; what fails is kept for the writer.
    void do_job(Job& job, WorkerRoom& room) {
        try {
            job.error = nullptr;
            job.output.clear();
            for (std::vector<Piece>& pieces : job.pieces) pieces.clear();
            std::fill(job.counts.begin(), job.counts.end(), 0);
            if (job.atOffsets) {
                const OffsetBlock block = offsets_->lines_starting_in(job.from, job.to, job.offsetStorage);
                job.input = block.lines;
                job.inputBegin = block.begin;
                if (job.input.empty()) return;  // no line starts in the range
            }
            for (std::size_t g = 0; g < groups_.size(); ++g)
                room.selectors[g]->select(job.input, job.lineEnd, room.selections[g]);
            if (groups_.size() == 1) project_lines_of_one_group(job, room.selections.front(), groups_.front());
            else project_lines_of_groups(job, room);
        } catch (...) {
            job.error = std::current_exception();
        }
    }

    // Appends a line's projection and its CR LF to the job's output; returns
    // the piece it takes there.
    Piece project(Job& job, std::string_view line) const {
        const std::size_t begin = job.output.size();
        // Room for the line end too: a long line appended alone would
        // otherwise be copied again into twice the room to add it.
        job.output.reserve(begin + line.size() + 2);
        projection_.append(line, job.output);
        job.output += "\r\n";
        return {begin, job.output.size()};
    }

    // The lines of one matcher, in order. With one list file in the pass,
    // the whole output is its own.
    void project_lines_of_one_group(Job& job, const BlockSelection& selection, const MatcherGroup& group) const {
        if (listCount_ == 1) {
            for (const BlockSelection::Line& line : selection.lines) project(job, line.text);
            if (!job.output.empty()) job.pieces[0].push_back({0, job.output.size()});
            job.counts[0] = static_cast<std::int64_t>(selection.lines.size());
            return;
        }
        for (std::size_t i = 0; i < selection.lines.size(); ++i) {
            const Piece piece = project(job, selection.lines[i].text);
            for (std::uint32_t k = selection.lists_begin(i); k < selection.lines[i].listsEnd; ++k)
                take_piece(job, group.passList[selection.lists[k]], piece);
        }
    }

    // The lines of the matchers of both encodings merged in the block's
    // order: a line that list files of both take is projected once.
    void project_lines_of_groups(Job& job, WorkerRoom& room) const {
        room.next.assign(groups_.size(), 0);
        for (;;) {
            const char* line = nullptr;
            std::size_t length = 0;
            for (std::size_t g = 0; g < groups_.size(); ++g) {
                const BlockSelection& selection = room.selections[g];
                if (room.next[g] == selection.lines.size()) continue;
                const std::string_view text = selection.lines[room.next[g]].text;
                if (!line || text.data() < line) {
                    line = text.data();
                    length = text.size();
                }
            }
            if (!line) return;
            const Piece piece = project(job, std::string_view(line, length));
            for (std::size_t g = 0; g < groups_.size(); ++g) {
                const BlockSelection& selection = room.selections[g];
                const std::size_t i = room.next[g];
                if (i == selection.lines.size() || selection.lines[i].text.data() != line) continue;
                for (std::uint32_t k = selection.lists_begin(i); k < selection.lines[i].listsEnd; ++k)
                    take_piece(job, groups_[g].passList[selection.lists[k]], piece);
                ++room.next[g];
            }
        }
    }

    static void take_piece(Job& job, std::uint32_t list, const Piece& piece) {
        std::vector<Piece>& pieces = job.pieces[list];
        if (!pieces.empty() && pieces.back().end == piece.begin) pieces.back().end = piece.end;
        else pieces.push_back(piece);
        ++job.counts[list];
    }

    void work_loop(WorkerRoom& room) {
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
            do_job(*job, room);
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
        assert(!rooms_.empty() && threads_.size() <= rooms_.size());
        assert(jobs_.size() == std::max<std::size_t>(2 * threads_.size(), 1));
        assert(next_ < jobs_.size() && oldest_ < jobs_.size() && inFlight_ <= jobs_.size());
        assert(next_ == (oldest_ + inFlight_) % jobs_.size());
        std::lock_guard lock(mutex_);
        assert(!stopping_);
        std::size_t bytes = 0, queued = 0;
        for (std::size_t age = 0; age < jobs_.size(); ++age) {
            const Job& job = jobs_[(oldest_ + age) % jobs_.size()];
            assert((age < inFlight_) == (job.state != JobState::Free));
            if (age < inFlight_) bytes += job.weight;
            if (job.state == JobState::Queued) ++queued;
            assert(job.pieces.size() == listCount_ && job.counts.size() == listCount_);
        }
        assert(bytes == bytesInFlight_);
        assert(queued == queue_.size());
        for (const Job* job : queue_) assert(job->state == JobState::Queued);
        return true;
    }
#endif

    // Pieces a job keeps room for between blocks, for each list file; more
    // are given back once written.
    static constexpr std::size_t kPiecesKept = 4096;

    const std::vector<MatcherGroup>& groups_;
    std::size_t listCount_;  // of the pass
    const Projection& projection_;
    // The ring of jobs, oldest_ to next_: one per block read and not yet
    // written. Its size (twice the workers started, or 1 without workers) is
    // fixed once the workers are started.
    std::vector<Job> jobs_;
    // One per worker asked for, never empty: without workers the calling
    // thread uses the first. With blocks read at offsets and workers, one
    // more, the last, for the calling thread's own share.
    std::vector<std::unique_ptr<WorkerRoom>> rooms_;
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
    // Where the workers read the blocks after the first, or null when the
    // reader reads them; in ranges of rangeSize_ bytes.
    const LinesAtOffsets* offsets_;
    std::size_t rangeSize_;
    // Where the next block read at offsets must start: the first one at
    // offsets_->begin(), each one where the one before ended.
    std::uint64_t nextLineAt_ = offsets_ ? offsets_->begin() : 0;
    // The workers that started: at most one per room.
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

PassCounts select_and_project(LineReader& reader, const std::vector<const ConditionList*>& lists,
                              const PassShape& shape, PassOutputs& outputs,
                              const std::function<void(std::uint64_t)>& afterBlock, const RunTuning& tuning) {
    PassCounts counts;
    counts.lines.assign(lists.size(), 0);
    if (shape.countRows)
        for (const ConditionList* list : lists) counts.rowLines.emplace_back(list->rows.size(), 0);
    const Projection projection(shape.columns, shape.quoted);
    const unsigned workers = tuning.workers ? tuning.workers : default_worker_count();
    std::vector<char> firstStorage;
    std::string_view firstBlock;
    if (!reader.take_block(firstStorage, firstBlock)) return counts;
    // The lists of one encoding in one matcher; lists in both come only from
    // a CSV whose start tells nothing of its encoding.
    std::vector<MatcherGroup> groups;
    for (const Encoding encoding : {Encoding::Cp932, Encoding::Utf8}) {
        std::vector<const ConditionList*> ofEncoding;
        std::vector<std::uint32_t> passList;
        for (std::uint32_t list = 0; list < lists.size(); ++list) {
            if (lists[list]->encoding != encoding) continue;
            ofEncoding.push_back(lists[list]);
            passList.push_back(list);
        }
        if (ofEncoding.empty()) continue;
        groups.push_back({std::make_unique<ConditionMatcher>(std::move(ofEncoding), firstBlock, shape.countRows),
                          std::move(passList)});
    }
    // The lines after the first block of a file are read by the workers at
    // its offsets: reading is then no one thread's work. Lines that end
    // nowhere in the first block are the file's last one, read whole already.
    std::optional<LinesAtOffsets> offsets;
    const platform::InputFile* file = reader.file_at_offsets();
    if (file && reader.line_end() != LineEnd::Unknown && reader.bytes_consumed() < file->size_left())
        offsets.emplace(*file, reader.bytes_consumed(), reader.line_end());
    {
        BlockPipeline pipeline(groups, lists.size(), projection, workers, tuning.startThread,
                               std::max<std::size_t>(tuning.blockSize, LineReader::kDefaultBlockSize),
                               offsets ? &*offsets : nullptr, std::max<std::size_t>(tuning.blockSize, 2));
        pipeline.run(reader, std::move(firstStorage), firstBlock, outputs, afterBlock, counts.lines);
        if (shape.countRows) pipeline.add_row_hits(counts.rowLines);
    }
    return counts;
}

}  // namespace tovrik
